// Light images and land textures from the input through the light passes and the textured
// triangle fillers, into a target inside a canary border; a canary that changes aborts.
//
// Input: byte 0 the light level (bits 0-5) and coloured light (bit 6) and the texture size
// (bit 7: 128); byte 1 the number of sources (low 3 bits); then 4 bytes per source (graphic
// choice, light id, cell offsets x and y as nibbles, z); then 12 bytes of triangle vertices and
// 4 of light levels; then two 16-bit lengths cut the rest into lightidx.mul, light.mul and the
// texture.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "scene/light_manager.h"
#include "scene/tile_rasteriser.h"
#include "scene/view_buffer.h"
#include "world/draw_item.h"
#include "world/obj.h"

namespace {

constexpr int32_t kW = 100, kH = 80, kBorder = 8, kPitch = kW + 2 * kBorder;
constexpr uint16_t kCanary = 0x5A5A;
// Graphics whose light the world lists by graphic alone, then the one the source is given
// afterwards (so that every blend variant is reached).
constexpr uint16_t kListed = 14612;
constexpr uint16_t kGraphics[] = {14612, 15874, 2560, 4012, 4017, 5703, 6587, 3553,
                                  7885,  8148,  3629, 3676, 4846, 2581, 100,  14662};

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t u8() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
    std::vector<uint8_t> take(size_t count) {
        if (count > n) count = n;
        std::vector<uint8_t> v(p, p + count);
        p += count, n -= count;
        return v;
    }
};

bool CanariesIntact(const std::vector<uint16_t>& px, const Rect& allowed) {
    for (int32_t y = 0; y < kH + 2 * kBorder; ++y)
        for (int32_t x = 0; x < kPitch; ++x)
            if (!allowed.contains({x - kBorder, y - kBorder}) && px[size_t(y) * kPitch + x] != kCanary) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::InstallThrowingFatalHandler();
    fuzzing::InstallWorldInterfaces();
    if (size < 2) return 0;
    Reader in{data, size};
    const uint8_t mode = in.u8();
    const int32_t sources = in.u8() & 7;
    thelightthingie::SetGlobalLightLevel((mode & 63) - 8);

    std::vector<std::unique_ptr<CObj>> objects;
    for (int32_t i = 0; i < sources; ++i) {
        const uint8_t choice = in.u8(), id = in.u8(), offsets = in.u8();
        const int8_t z = static_cast<int8_t>(in.u8());
        auto o = std::make_unique<CObj>();
        o->graphic = kListed;
        o->direction = id;
        o->PlaceInWorld(10 + (offsets & 15) - 8, 20 + (offsets >> 4) - 8, z);
        o->graphic = kGraphics[choice & 15];
        objects.push_back(std::move(o));
    }
    TileRasteriser::TexVertex v[3];
    for (auto& vertex : v) {
        vertex.x = static_cast<int8_t>(in.u8()) * 2;
        vertex.y = static_cast<int8_t>(in.u8()) * 2;
        vertex.corner = static_cast<int8_t>(in.u8());
        vertex.light = static_cast<int8_t>(in.u8());
    }
    const Rect rect{static_cast<int8_t>(in.u8()), static_cast<int8_t>(in.u8()), 60 + in.u8(), 50 + in.u8()};
    const size_t indexSize = in.u16(), imageSize = in.u16();
    // Own copies, exactly sized, so that a read past either trips the sanitizer.
    const std::vector<uint8_t> index = in.take(indexSize), images = in.take(imageSize);
    std::vector<uint8_t> texture = in.take(in.n);
    thelightthingie::UseBytes(index.data(), index.size(), images.data(), images.size());

    std::vector<uint16_t> px(size_t(kPitch) * (kH + 2 * kBorder), kCanary);
    const Surface16 surface(px.data() + kBorder * kPitch + kBorder, kW, kH, kPitch);
    const Rect clip{3, 2, kW - 4, kH - 1};
    SceneTarget target;
    target.surface = surface.clipped(clip);
    target.origin = {-10, -5};  // surface (0, 0) is view (-10, -5)
    target.corner = {(10 - 20 + 6144) * 22 - 60, 30 * 22 - 40};
    SceneView::SetCurrentTarget(target);
    DrawManager::SetViewCorner(target.corner);

    try {
        // A texture of the input's bytes, stretched to the size the mode asks for.
        const uint32_t textureBytes = (mode & 0x80) ? 32768 : 8192;
        if (!texture.empty()) {
            std::vector<uint8_t> sized(textureBytes);
            for (size_t i = 0; i < sized.size(); ++i) sized[i] = texture[i % texture.size()];
            texture.swap(sized);
        }
        const TileRasteriser::LandTexture tex =
            TileRasteriser::TextureFromItem(texture.data(), static_cast<uint32_t>(texture.size()));
        TileRasteriser::FillTexturedTriangle(target.surface, tex, v);
        TileRasteriser::FillTexturedTriangleGrey(target.surface, tex, v);
        if (mode & 0x40)
            LightRectColoured(rect);
        else
            LightRectPlain(rect);
        for (const auto& o : objects) DirtyLightRect(o.get());
    } catch (const fuzzing::FatalReport&) {}

    if (!CanariesIntact(px, clip)) std::abort();
    for (const auto& o : objects) o->RemoveFromWorld();
    objects.clear();
    thelightthingie::UseBytes(nullptr, 0, nullptr, 0);
    SceneView::SetCurrentTarget(SceneTarget{});
    return 0;
}
