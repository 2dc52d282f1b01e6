// The options screen's hot paths beside their references in the same run: RedrawFrame of a tab of
// eight check-box rows against the background record and the same labels drawn by the unicode
// engine; ComposeConfigOptionsText of a 300-line "mv.cfg" against splitting and parsing its lines
// with the reader; and SaveConfigOptions as a whole (two atomic replaces with their fsyncs).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "started_install.h"
#include "core/files/config_file.h"
#include "core/files/save_config_options.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/options/option_items.h"
#include "dialogs/options/options_gump.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"

namespace {

const char16_t* const kKeys[8] = {u"Sound", u"Music", u"Footsteps", u"AllowPathfind", u"HoldTabForCombat",
                                  u"OffsetGumps", u"SaveJournal", u"StatReport"};

std::vector<std::u16string> EightRowSection() {
    std::vector<std::u16string> t = {u"restart", u"##", u"#TAB0", u"General", u"Eight check boxes of the general tab."};
    for (const char16_t* k : kKeys) {
        t.push_back(std::u16string(u"Check box row for ") + k);
        t.push_back(std::u16string(u"#CHECKBOX%") + k);
    }
    return t;
}

void BM_OptionsRedrawFrame8Rows(benchmark::State& state) {
    bench::StartedInstall install("moravel-options-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    const auto texts = EightRowSection();
    auto* g = new OptionsGump(&texts);
    CGumpManager::AddGump(g);
    for (auto _ : state) {
        g->RedrawFrame();
        benchmark::DoNotOptimize(g->frames[0]->pixels.data());
    }
    state.counters["rows"] = double(g->VisibleRows().size());
}
BENCHMARK(BM_OptionsRedrawFrame8Rows);

void BM_OptionsFrameAndLabelsReference(benchmark::State& state) {
    bench::StartedInstall install("moravel-options-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    const auto texts = EightRowSection();
    Bitmap16 frame(uint16_t(20 + 20 + 555), 480);
    for (auto _ : state) {
        ClearPixels(frame);
        GumpFrameRecord bg;
        bg.x = 50;
        bg.width = 550;
        bg.height = 450;
        bg.baseArt = 2600;
        bg.target = &frame;
        DrawGumpFrameRecord(bg);
        int32_t y = kOptionsRowsTop;
        for (size_t i = 5; i + 1 < texts.size(); i += 2) {
            DrawOptionText(frame, Rect{0, 0, frame.width, frame.height}, texts[i], Point{96, y}, kOptionLabelWidth);
            y += kUnicodeLineHeight + 1;
        }
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_OptionsFrameAndLabelsReference);

std::string ConfigText300() {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "KeptSetting" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    text += std::string(kConfigOptionsSeparator) + "\r\n";
    for (int i = 0; i < 100; ++i) text += (i % 2 ? "Sound=on\r\n" : "MusicVol=12\r\n");
    return text;
}

void BM_ComposeConfigOptions300Lines(benchmark::State& state) {
    const std::string text = ConfigText300();
    for (auto _ : state) benchmark::DoNotOptimize(ComposeConfigOptionsText(text, false));
}
BENCHMARK(BM_ComposeConfigOptions300Lines);

void BM_ConfigLinesParsedReference(benchmark::State& state) {
    const std::string text = ConfigText300();
    for (auto _ : state) {
        size_t keys = 0;
        for (const ConfigLineSpan& s : SplitConfigLines(text)) {
            std::string_view key, value;
            keys += ParseConfigLine(std::string_view(text).substr(s.begin, s.end - s.begin), key, value);
        }
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_ConfigLinesParsedReference);

// The whole save: the global file and the character data, each replaced atomically with its fsync.
void BM_SaveConfigOptions(benchmark::State& state) {
    const std::filesystem::path before = std::filesystem::current_path();
    // A folder of its own: the normal and the sanitizer builds' benchmarks may run at once.
    const std::string dir = demo::FreshTempFolder("moravel-options-save-bench-");
    if (dir.empty()) {
        state.SkipWithError("cannot make a temporary folder");
        return;
    }
    std::filesystem::current_path(dir);
    {
        std::string error;
        (void)WriteConfigFileAtomic("mv.cfg", ConfigText300());
    }
    for (auto _ : state) SaveConfigOptions();
    std::filesystem::current_path(before);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_SaveConfigOptions)->Unit(benchmark::kMicrosecond);

}  // namespace
