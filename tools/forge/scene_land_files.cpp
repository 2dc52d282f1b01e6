/*
 * Computes two land textures and a set of round light images by formula and packs them as file
 * bytes. Each pixel comes from a function of its coordinates alone, so the same call gives the
 * same value wherever it is made. The textures are only returned as items in memory, while the
 * light index and its images are built together and written to the install folder.
 */
#include "forge/scene_land_files.h"

#include <cmath>

#include "core/files/byte_reader.h"
#include "forge/forge.h"

namespace forge {
namespace {

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

std::vector<uint8_t> TextureBytes(int32_t s) {
    ByteWriter w;
    for (int32_t v = 0; v < s; ++v)
        for (int32_t u = 0; u < s; ++u) w.u16le(ForgedTexel(s, u, v));
    return w.take();
}

}  // namespace

uint16_t ForgedTexel(int32_t size, int32_t u, int32_t v) {
    const bool right = u >= size / 2, bottom = v >= size / 2;
    // Top-left reddish, top-right greenish, bottom-right bluish, bottom-left yellowish; the larger
    // texture a little brighter, so that the two are told apart in a picture.
    const int lift = size == 128 ? 4 : 0;
    uint16_t c = !bottom ? (right ? Rgb(6, 20 + lift, 6) : Rgb(22 + lift, 8, 6))
                         : (right ? Rgb(6, 8, 22 + lift) : Rgb(20 + lift, 20 + lift, 4));
    // All four colours have at least 4 in each channel, so this packed subtraction never borrows
    // across channels: Rgb(22, 8, 6) becomes Rgb(20, 6, 4).
    if (u % 16 == 0 || v % 16 == 0) c = static_cast<uint16_t>(c - Rgb(2, 2, 2));
    return c ? c : 1;
}

std::vector<IndexedItem> SceneTextureItems() {
    return {{kTexture64, TextureBytes(64), 0}, {kTexture128, TextureBytes(128), 0}};
}

int8_t ForgedLightValue(int32_t id, int32_t x, int32_t y) {
    const int32_t r = LightRadius(id);
    // Distances run from pixel centres. For id 0 the radius is 8, so pixel (7, 7) lies 0.71 from
    // the middle and gets 22, just short of the peak.
    const double dx = x + 0.5 - r, dy = y + 0.5 - r;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d >= r) return 0;
    return static_cast<int8_t>(kLightPeak * (r - d) / r + 0.5);
}

void BuildLightFiles(std::vector<uint8_t>* index, std::vector<uint8_t>* images) {
    ByteWriter idx, img;
    for (int32_t id = 0; id < kLightCount; ++id) {
        const int32_t side = 2 * LightRadius(id);
        // The offset is taken before this image's pixels are appended: id 0 is at 0 with 256
        // bytes, so id 1 starts at 256.
        idx.u32le(static_cast<uint32_t>(img.size()));
        idx.u32le(static_cast<uint32_t>(side * side));
        idx.u16le(static_cast<uint16_t>(side));
        idx.u16le(static_cast<uint16_t>(side));
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) img.u8(static_cast<uint8_t>(ForgedLightValue(id, x, y)));
    }
    *index = idx.take();
    *images = img.take();
}

bool WriteSceneLandFiles(const std::string& installDir, std::string* error) {
    std::vector<uint8_t> index, images;
    BuildLightFiles(&index, &images);
    return WriteFile(Join(installDir, "lightidx.mul"), index, error) &&
           WriteFile(Join(installDir, "light.mul"), images, error);
}

}  // namespace forge
