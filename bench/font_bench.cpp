// DrawString of a 200-character line in the forged font 0, plain and hued, beside two references
// in the same run: a memcpy of as many pixels as the line's glyphs hold (the floor of any glyph
// copy), and a naive per-pixel blitter that checks every pixel against the clip and skips zero
// pixels itself (what a glyph loop without spans costs).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gfx/font_manager.h"
#include "forge/font_files.h"

namespace {

constexpr int kW = 1024, kH = 32;

const std::string& Line() {
    static const std::string line = [] {
        const std::string words = "The quick brown fox jumps over the lazy dog, 0123456789! ";
        std::string s;
        while (s.size() < 200) s += words;
        return s.substr(0, 200);
    }();
    return line;
}

void LoadForgedFonts() {
    static const bool loaded = [] {
        const std::vector<uint8_t> file = forge::FontsFile();
        FontManager::LoadFontsFromBytes(file.data(), file.size());
        return true;
    }();
    (void)loaded;
}

int64_t GlyphPixels() {
    int64_t n = 0;
    for (char c : Line())
        if (const Bitmap16* g = FontManager::Font(0)->Glyph(static_cast<unsigned char>(c))) n += g->width * g->height;
    return n;
}

void BM_DrawString(benchmark::State& state) {
    LoadForgedFonts();
    std::vector<uint16_t> px(size_t(kW) * kH);
    const Surface16 target(px.data(), kW, kH, kW);
    const int32_t hue = int32_t(state.range(0));
    for (auto _ : state) {
        FontManager::DrawString({0, 20}, 0, hue, Line().c_str(), target);
        benchmark::DoNotOptimize(px.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * GlyphPixels());
}
BENCHMARK(BM_DrawString)->ArgName("hue")->Arg(0)->Arg(34)->Unit(benchmark::kMicrosecond);

void BM_MemcpyGlyphPixels(benchmark::State& state) {
    LoadForgedFonts();
    const int64_t n = GlyphPixels();
    std::vector<uint16_t> src(size_t(n), 0x4210);
    std::vector<uint16_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), size_t(n) * 2);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_MemcpyGlyphPixels)->Unit(benchmark::kMicrosecond);

void BM_NaivePerPixelString(benchmark::State& state) {
    LoadForgedFonts();
    std::vector<uint16_t> px(size_t(kW) * kH);
    const CFont* f = FontManager::Font(0);
    const Rect clip{0, 0, kW, kH};
    for (auto _ : state) {
        int x = 0;
        for (char c : Line()) {
            const int ch = static_cast<unsigned char>(c);
            const Bitmap16* g = f->Glyph(ch);
            if (!g) break;
            const int top = 20 + f->Descent(ch) - g->height + 1;
            for (int r = 0; r < g->height; ++r)
                for (int col = 0; col < g->width; ++col) {
                    const uint16_t s = g->pixels[size_t(r) * g->width + size_t(col)];
                    if (s && clip.contains({x + col, top + r})) px[size_t(top + r) * kW + size_t(x + col)] = s;
                }
            x += g->width;
        }
        benchmark::DoNotOptimize(px.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * GlyphPixels());
}
BENCHMARK(BM_NaivePerPixelString)->Unit(benchmark::kMicrosecond);

}  // namespace
