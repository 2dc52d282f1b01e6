// The chat log's path, beside its reference in the same run: 10,000 wrapped lines of 20 to 200
// units added to a 256-line log of 400 x 300 (each add measures the line, scrolls and redraws the
// whole box) beside UnicodeDrawStringBuf of just the lines each of those redraws shows, measured
// and chosen beforehand. One iteration is the 10,000 lines; items are lines.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chat/chat_text_box.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "demo/demo_support.h"
#include "gumps/gump_manager.h"
#include "started_install.h"

namespace {

constexpr int kLines = 10000;
constexpr int32_t kLogLines = 256, kBoxWidth = 400, kBoxHeight = 300;

const std::vector<std::u16string>& Texts() {
    static const std::vector<std::u16string> texts = [] {
        std::mt19937 random(11);
        std::vector<std::u16string> v;
        for (int i = 0; i < kLines; ++i) {
            std::u16string s(20 + random() % 181, u'a');
            for (char16_t& c : s) c = char16_t(random() % 7 == 0 ? u' ' : u'a' + random() % 26);
            v.push_back(std::move(s));
        }
        return v;
    }();
    return texts;
}

void BM_ChatLogAddLine(benchmark::State& state) {
    bench::StartedInstall spot("moravel-chat-bench-");
    if (!spot.ready()) {
        state.SkipWithError("no forged install");
        return;
    }
    const auto& texts = Texts();
    for (auto _ : state) {
        auto* box = new ChatTextBox(nullptr, 1, 0, kLogLines, 0, 0);
        box->SetRect(0, 0, kBoxWidth, kBoxHeight);
        for (const std::u16string& t : texts) box->AddLine(t.c_str(), 0x7FFF, 0x03E0, -1, -1, "enu");
        benchmark::DoNotOptimize(box->currentBitmap()->pixels.data());
        CGumpManager::DeleteGump(box);
        CGumpManager::FlushClosedGumps();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ChatLogAddLine)->Unit(benchmark::kMillisecond);

// What each redraw of the log shows: the newest lines up to the first that reaches above the top,
// with their tops, as the box lays them out from the bottom.
struct Shown {
    std::vector<std::pair<size_t, int32_t>> lines;  // text index, top
};

void BM_ChatLogReferenceDrawVisible(benchmark::State& state) {
    bench::StartedInstall spot("moravel-chat-bench-");
    if (!spot.ready()) {
        state.SkipWithError("no forged install");
        return;
    }
    const auto& texts = Texts();
    const int32_t wrapWidth = kBoxWidth - 4;
    std::vector<int32_t> heights;
    std::vector<Shown> steps(texts.size());
    {
        ChatTextBox::FontScope font;
        for (const std::u16string& t : texts) {
            UnicodeTextInfo info;
            UnicodeCalcInfoWrap(t.c_str(), wrapWidth, &info);
            heights.push_back(std::max(info.height, 18));
        }
        for (size_t n = 0; n < texts.size(); ++n) {
            int32_t bottom = kBoxHeight;
            for (size_t k = n + 1; k-- > 0 && n - k < size_t(kLogLines);) {
                bottom -= heights[k];
                steps[n].lines.push_back({k, bottom});
                if (bottom < 0) break;
            }
        }
    }
    Bitmap16 frame(kBoxWidth, kBoxHeight);
    Surface16 target = frame.view();
    target.clip = Rect{2, 0, kBoxWidth - 2, kBoxHeight};
    ChatTextBox::FontScope font;
    for (auto _ : state) {
        for (const Shown& step : steps)
            for (const auto& [k, top] : step.lines)
                UnicodeDrawStringBuf(target, wrapWidth, texts[k].c_str(), {2, top}, 0x7FFF, false);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_ChatLogReferenceDrawVisible)->Unit(benchmark::kMillisecond);

}  // namespace
