// Measuring and building a unicode bark over a 200-unit mixed line (Latin, kana, CJK with its
// full stop, Hangul, spaces) in the forged font 0, each beside its reference in the same run:
// - UnicodeCalcInfoWrap at 200 pixels beside a bare sum of UnicodeGetCharWidth over the units;
// - the whole bark (journal line, measuring, placement, picture, outline, registration and its
//   closing) reported beside the same sum.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/gfx/unicode_font.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "forge/unifont_files.h"
#include "gumps/gump_manager.h"

namespace {

struct Fixture {
    std::vector<uint8_t> font = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
    std::u16string line;
    Fixture() {
        UnicodeResetForTest();
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, font.data(), font.size());
        UnicodeSetFont(0);
        std::u16string pieces = u"Hello there, traveller ";
        for (char16_t u : forge::kForgedCjkUnits) pieces += u;
        pieces += u"\u3002 ";
        for (char16_t u : forge::kForgedHangulUnits) pieces += u;
        pieces += u" \u3053\u3093\u306B\u3061\u306F ";
        while (line.size() < 200) line += pieces[line.size() % pieces.size()];
    }
    ~Fixture() { UnicodeResetForTest(); }
};

void BM_BarkCharWidthSum200(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        int32_t sum = 0;
        for (char16_t u : f.line) sum += UnicodeGetCharWidth(u);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_BarkCalcInfoWrap200At200(benchmark::State& state) {
    Fixture f;
    UnicodeTextInfo info;
    for (auto _ : state) {
        UnicodeCalcInfoWrap(f.line.c_str(), 200, &info);
        benchmark::DoNotOptimize(info);
    }
    state.counters["height"] = info.height;
}

void BM_BarkWholeUnicodeBuild200(benchmark::State& state) {
    Fixture f;
    TextManager::startup();
    for (auto _ : state) {
        GumpHandle h = ShowUnicodeScreenMessage(53, 0, f.line.c_str(), "jpn");
        CGumpManager::DeleteGump(h.get());
        CGumpManager::FlushClosedGumps();
    }
    TextManager::shutdown();
}

}  // namespace

BENCHMARK(BM_BarkCharWidthSum200);
BENCHMARK(BM_BarkCalcInfoWrap200At200);
BENCHMARK(BM_BarkWholeUnicodeBuild200);
