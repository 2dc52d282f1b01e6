// The art blitters beside their references, in the same run:
// - run-length item art (the forged items and cursors plus larger synthetic sprites, drawn at
//   spread positions over a 640 x 480 target) against SDL_BlitSurface of the same sprites as
//   RGB555 surfaces with colour key 0 onto an RGB555 surface;
// - a 640 x 480 background tiled from gump art (a tile of long runs and one of single-pixel runs)
//   against a memcpy of the same number of bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "forge/art_files.h"

namespace {

constexpr int kW = 640, kH = 480;

struct Sprite {
    std::vector<uint8_t> bytes;
    Size size;
    ArtItem item() const { return {bytes.data(), uint32_t(bytes.size())}; }
};

// A blob with holes and a ragged edge, so rows have several runs of varying length.
uint16_t Blob(int x, int y, int w, int h) {
    const int dx = 2 * x - w, dy = 2 * y - h;
    if (dx * dx + dy * dy > w * h) return 0;
    if (((x / 5) + (y / 7)) % 4 == 0 && (x + y) % 3 == 0) return 0;
    return uint16_t(0x0421 + ((x * 37 + y * 11) & 0x3FFF));
}

const std::vector<Sprite>& Sprites() {
    static const std::vector<Sprite> sprites = [] {
        std::vector<Sprite> s;
        for (const forge::IndexedItem& it : forge::ArtItems()) {
            if (it.id < uint32_t(kFirstItemArt)) continue;
            ArtItem a{it.bytes.data(), uint32_t(it.bytes.size())};
            s.push_back({it.bytes, SkipDrawHandler::size(a)});
        }
        for (int k = 0; k < 8; ++k) {
            const int w = 40 + k * 12, h = 50 + k * 9;
            s.push_back({forge::EncodeRunLengthArt(w, h, [w, h](int x, int y) { return Blob(x, y, w, h); }), {w, h}});
        }
        return s;
    }();
    return sprites;
}

Point Place(size_t i, Size s) {
    return {int32_t((i * 97) % size_t(kW - s.width)), int32_t((i * 61) % size_t(kH - s.height))};
}

int64_t SpritePixels() {
    int64_t n = 0;
    for (const Sprite& s : Sprites()) n += s.size.area();
    return n;
}

void RunLengthArt(benchmark::State& state, SpanHandler handler) {
    std::vector<uint16_t> frame(size_t(kW) * kH, 0x1234);
    const Surface16 target(frame.data(), kW, kH, kW);
    const std::vector<Sprite>& sprites = Sprites();
    for (auto _ : state) {
        for (size_t i = 0; i < sprites.size(); ++i)
            SkipDrawHandler::draw(handler, sprites[i].item(), target, Place(i, sprites[i].size));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SpritePixels());
}
void BM_RunLengthArt_CopyPixels(benchmark::State& state) { RunLengthArt(state, CopyPixels); }
void BM_RunLengthArt_SpanCopy(benchmark::State& state) { RunLengthArt(state, SpanCopy); }
BENCHMARK(BM_RunLengthArt_CopyPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunLengthArt_SpanCopy)->Unit(benchmark::kMicrosecond);

void BM_SdlColourKeyBlit(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB555);
    std::vector<SDL_Surface*> surfaces;
    for (const Sprite& s : Sprites()) {
        SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, s.size.width, s.size.height, 16, SDL_PIXELFORMAT_RGB555);
        // The same picture: the run-length art decoded, 0 where there is no run.
        std::vector<uint16_t> px(size_t(s.size.area()), 0);
        SkipDrawHandler::draw(CopyPixels, s.item(), Surface16(px.data(), s.size.width, s.size.height, s.size.width),
                              {0, 0});
        for (int y = 0; y < s.size.height; ++y)
            std::memcpy(static_cast<uint8_t*>(surf->pixels) + y * surf->pitch, px.data() + size_t(y) * s.size.width,
                        size_t(s.size.width) * 2);
        SDL_SetColorKey(surf, SDL_TRUE, 0);
        surfaces.push_back(surf);
    }
    const std::vector<Sprite>& sprites = Sprites();
    for (auto _ : state) {
        for (size_t i = 0; i < surfaces.size(); ++i) {
            Point p = Place(i, sprites[i].size);
            SDL_Rect r{p.x, p.y, 0, 0};
            SDL_BlitSurface(surfaces[i], nullptr, target, &r);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SpritePixels());
    for (SDL_Surface* s : surfaces) SDL_FreeSurface(s);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_SdlColourKeyBlit)->Unit(benchmark::kMicrosecond);

// Tiles: 1 = the tooltip background (runs of 8 pixels), 2 = the window frame's stone middle
// (a new colour at almost every pixel).
void BM_GumpTile640x480(benchmark::State& state) {
    const uint32_t id = state.range(0) == 1 ? forge::kTooltipFrameFirst + 4 : forge::kDemoFrameFirst + 4;
    forge::IndexedItem tile;
    for (const forge::IndexedItem& it : forge::GumpItems())
        if (it.id == id) tile = it;
    const GumpArtItem art{
        tile.bytes.data(), uint32_t(tile.bytes.size()), {int32_t(tile.extra >> 16), int32_t(tile.extra & 0xFFFF)}};
    std::vector<uint16_t> frame(size_t(kW) * kH);
    const Surface16 target(frame.data(), kW, kH, kW);
    for (auto _ : state) {
        for (int32_t y = 0; y < kH; y += art.size.height) TileGumpArtRow(art, target, {0, y});
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_GumpTile640x480)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Memcpy640x480(benchmark::State& state) {
    std::vector<uint16_t> from(size_t(kW) * kH, 0x1234), to(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_Memcpy640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
