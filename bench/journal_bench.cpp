// The journal's recording path, each beside its reference in the same run:
// - 10,000 recorded 8-bit lines of 20 to 200 bytes (no log, no window) beside a 100-slot ring of
//   std::string that assigns the same texts;
// - the same lines with a journal window open that follows them (each line scrolls the view,
//   places the thumb and redraws the window), reported per line.
// The window's install is forged at start with the journal's arts appended.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "demo/demo_support.h"
#include "dialogs/text/text_gump.h"
#include "dialogs/text/text_manager.h"
#include "forge/data_files.h"
#include "forge/journal_art_files.h"
#include "gumps/gump_manager.h"
#include "started_install.h"

namespace {

constexpr int kLines = 10000;

const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::mt19937 random(7);
        std::vector<std::string> v;
        for (int i = 0; i < kLines; ++i) {
            std::string s(20 + random() % 181, 'a');
            for (char& c : s) c = char(random() % 8 == 0 ? ' ' : 'a' + random() % 26);
            v.push_back(std::move(s));
        }
        return v;
    }();
    return texts;
}

void BM_JournalRecordText(benchmark::State& state) {
    g_settings = Settings{};
    TextManager::startup();
    const auto& texts = Texts();
    for (auto _ : state) {
        for (const std::string& t : texts) TextManager::recordText(t.c_str(), 0);
        benchmark::DoNotOptimize(TextManager::journalCount());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    TextManager::shutdown();
}
BENCHMARK(BM_JournalRecordText)->Unit(benchmark::kMicrosecond);

void BM_JournalAppendEntryOnly(benchmark::State& state) {
    TextManager::startup();
    const auto& texts = Texts();
    for (auto _ : state) {
        for (const std::string& t : texts) TextManager::appendEntry(t.c_str(), 0);
        benchmark::DoNotOptimize(TextManager::journalCount());
    }
    TextManager::shutdown();
}
BENCHMARK(BM_JournalAppendEntryOnly)->Unit(benchmark::kMicrosecond);

void BM_JournalReferenceStringRing(benchmark::State& state) {
    std::array<std::string, 100> ring;
    size_t next = 0;
    const auto& texts = Texts();
    for (auto _ : state) {
        for (const std::string& t : texts) {
            ring[next].assign(t.c_str());
            next = (next + 1) % ring.size();
        }
        benchmark::DoNotOptimize(ring.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_JournalReferenceStringRing)->Unit(benchmark::kMicrosecond);

void BM_JournalRecordTextFollowingWindow(benchmark::State& state) {
    bench::StartedInstall spot("moravel-journal-bench-", forge::JournalArtItems());
    if (!spot.ready()) {
        state.SkipWithError("no forged install");
        return;
    }
    TextManager::startup();
    CGump* window = CGumpManager::OpenGump(nullptr, CTextGump::kArt, nullptr, false);
    const auto& texts = Texts();
    size_t i = 0;
    for (auto _ : state) {
        TextManager::recordText(texts[i].c_str(), 0);
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
    CGumpManager::DeleteGump(window);
    CGumpManager::FlushClosedGumps();
    TextManager::shutdown();
}
BENCHMARK(BM_JournalRecordTextFollowingWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
