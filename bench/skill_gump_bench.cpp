// The skills window's whole repaint with every group open on a forged install, beside its
// reference in the same run: FontManager::DrawString of the same texts (every header's name and
// every skill's name and value, fonts 6 and 9) into a frame of the same size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "started_install.h"
#include "charwin/skill_groups.h"
#include "charwin/skill_gump.h"
#include "core/files/skill_names.h"
#include "core/gfx/font_manager.h"
#include "gumps/gump_manager.h"

namespace {

void OpenEveryGroup(CSkillGump& w) {
    for (int32_t g = 0; g < g_skillGroups.count; ++g) w.open[size_t(g)] = 1;
    w.lineCount = w.CountLines();
    w.Resize(w.width, 2000, 0);  // tall enough that every line is shown
}

void BM_SkillGumpRedrawAllOpen(benchmark::State& state) {
    bench::StartedInstall install("moravel-skill-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    LoadSkillGroups();
    auto* w = new CSkillGump(0, 0);
    CGumpManager::AddGump(w);
    OpenEveryGroup(*w);
    for (auto _ : state) {
        w->Redraw();
        benchmark::DoNotOptimize(w->frames[0]->pixels.data());
        CGumpManager::FlushClosedGumps();
    }
    state.counters["lines"] = w->lineCount;
    state.counters["height"] = w->height;
}
BENCHMARK(BM_SkillGumpRedrawAllOpen);

void BM_SkillGumpTextsReference(benchmark::State& state) {
    bench::StartedInstall install("moravel-skill-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    LoadSkillGroups();
    auto* w = new CSkillGump(0, 0);
    CGumpManager::AddGump(w);
    OpenEveryGroup(*w);
    std::vector<std::pair<int32_t, std::string>> texts;
    for (CSkillGump::Line l{true, 0};;) {
        if (l.header) {
            texts.emplace_back(6, g_skillGroups.Name(l.value));
        } else {
            const int32_t skill = g_skillNames.sorted[size_t(l.value)];
            texts.emplace_back(9, g_skillNames.name[size_t(skill)]);
            texts.emplace_back(9, "12.3");
        }
        if (!w->NextLine(l)) break;
    }
    Bitmap16 frame(uint16_t(w->width), uint16_t(w->height));
    const Surface16 view = frame.view();
    for (auto _ : state) {
        int32_t y = 90;
        for (const auto& [font, text] : texts) {
            FontManager::DrawString({50, y}, font, 648, text.c_str(), view);
            y += 8;
        }
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.counters["texts"] = double(texts.size());
}
BENCHMARK(BM_SkillGumpTextsReference);

}  // namespace
