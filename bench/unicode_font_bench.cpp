// The unicode text engine on a 200-unit line of the forged font 1 (letters, digits, spaces):
// measuring it, drawing it plain and drawing it bold, italic and underlined into a 5-5-5 frame,
// beside a memcpy of the rectangle the line covers (its width x 18 rows) as the reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"
#include "core/gfx/unicode_font.h"
#include "forge/unifont_files.h"

namespace {

struct Fixture {
    std::vector<uint8_t> font = forge::UnifontFile(forge::ForgedUnifontGlyphs(1));
    std::u16string line;
    OwnedSurface16 frame{Size{1600, 480}};
    Fixture() {
        UnicodeResetForTest();
        UnicodeAttachFontForTest(1, font.data(), font.size());
        UnicodeSetFont(1);
        const char* words = "The quick brown fox jumps over 13 lazy dogs; ";
        while (line.size() < 200) line += char16_t(words[line.size() % std::strlen(words)]);
    }
    ~Fixture() { UnicodeResetForTest(); }
};

void BM_UnicodeCalcInfo200(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(UnicodeCalcInfo(f.line.c_str()));
}

void DrawLine(benchmark::State& state, uint32_t style) {
    Fixture f;
    UnicodeSetStyle(style);
    Surface16 s = f.frame.view();
    for (auto _ : state) {
        UnicodeRenderText(s, f.line.c_str(), {0, 100}, 0x7FFF);
        benchmark::ClobberMemory();
    }
}
void BM_UnicodeRenderText200(benchmark::State& state) { DrawLine(state, 0); }
void BM_UnicodeRenderText200BoldItalicUnderlined(benchmark::State& state) { DrawLine(state, 0x0038); }

// The reference: copying the pixels of the line's rectangle row by row.
void BM_MemcpyLineRect200(benchmark::State& state) {
    Fixture f;
    const int32_t width = UnicodeCalcInfo(f.line.c_str()).width;
    std::vector<uint16_t> source(size_t(width) * kUnicodeLineHeight, 0x1234);
    Surface16 s = f.frame.view();
    for (auto _ : state) {
        for (int32_t r = 0; r < kUnicodeLineHeight; ++r)
            std::memcpy(s.row(100 + r), source.data() + size_t(r) * size_t(width), size_t(width) * 2);
        benchmark::ClobberMemory();
    }
    state.counters["width"] = width;
}

}  // namespace

BENCHMARK(BM_UnicodeCalcInfo200);
BENCHMARK(BM_UnicodeRenderText200);
BENCHMARK(BM_UnicodeRenderText200BoldItalicUnderlined);
BENCHMARK(BM_MemcpyLineRect200);
