// The rotated art blitter beside its reference, in the same run: missile-sized and larger
// sprites drawn turned by a spread of angles (the whole turned box) against the plain run-length
// art blit of the same sprites (SpanCopy, unturned) onto a 640 x 480 target. Items are the
// sprites' pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/gfx/skip_draw_handler.h"
#include "forge/art_files.h"
#include "scene/rotated_blit.h"

namespace {

constexpr int kW = 640, kH = 480;

struct Sprite {
    std::vector<uint8_t> bytes;
    Size size;
    ArtItem item() const { return {bytes.data(), uint32_t(bytes.size())}; }
};

uint16_t Dart(int x, int y, int w, int h) {
    const int dy = 2 * y - h;
    if (dy * dy * w > (w - x) * h * h) return 0;  // a point toward the right
    return uint16_t(0x0421 + ((x * 37 + y * 11) & 0x3FFF));
}

const std::vector<Sprite>& Sprites() {
    static const std::vector<Sprite> sprites = [] {
        std::vector<Sprite> s;
        for (int k = 0; k < 8; ++k) {
            const int w = 24 + k * 10, h = 12 + k * 6;
            s.push_back({forge::EncodeRunLengthArt(w, h, [w, h](int x, int y) { return Dart(x, y, w, h); }), {w, h}});
        }
        return s;
    }();
    return sprites;
}

int64_t SpritePixels() {
    int64_t n = 0;
    for (const Sprite& s : Sprites()) n += s.size.area();
    return n;
}

Point Place(size_t i) { return {int32_t(40 + (i * 97) % 480), int32_t(40 + (i * 61) % 320)}; }

void BM_RotatedArt(benchmark::State& state) {
    RotatedBlit::BuildTables();
    std::vector<uint16_t> frame(size_t(kW) * kH, 0x1234);
    const Surface16 target(frame.data(), kW, kH, kW);
    const std::vector<Sprite>& sprites = Sprites();
    uint8_t angle = 1;
    for (auto _ : state) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            Rect box{0, 0, sprites[i].size.width, sprites[i].size.height};
            RotateRectBounds(angle, box);
            DrawRotatedArt(sprites[i].item(), box, target, Place(i), angle);
            angle = uint8_t(angle + 37);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SpritePixels());
}
BENCHMARK(BM_RotatedArt)->Unit(benchmark::kMicrosecond);

void BM_RotatedArtReference_PlainArtBlit(benchmark::State& state) {
    std::vector<uint16_t> frame(size_t(kW) * kH, 0x1234);
    const Surface16 target(frame.data(), kW, kH, kW);
    const std::vector<Sprite>& sprites = Sprites();
    for (auto _ : state) {
        for (size_t i = 0; i < sprites.size(); ++i)
            SkipDrawHandler::draw(SpanCopy, sprites[i].item(), target, Place(i));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SpritePixels());
}
BENCHMARK(BM_RotatedArtReference_PlainArtBlit)->Unit(benchmark::kMicrosecond);

}  // namespace
