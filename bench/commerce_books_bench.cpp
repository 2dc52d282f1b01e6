// The book editor and the board's lines, each beside its reference in the same run:
// - 10,000 characters of words typed at the caret of a 20-page book (wrapping, carrying onto the
//   next pages, the overflow of the last page dropped) vs a std::string insert and one
//   FontManager::FindWrapPoint of the line a key;
// - 1,000 threaded summaries (every fourth a new thread, the others replies to it) added to a
//   board window and every thread unfolded vs the same order kept in a std::vector by insert.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "started_install.h"
#include "charwin/book_gump.h"
#include "core/gfx/font_manager.h"
#include "dialogs/board/bb_gump.h"
#include "gumps/gump_manager.h"
#include "world/obj.h"
#include "world/object_manager.h"

namespace {

constexpr int kTyped = 10000;
constexpr int kSummaries = 1000;

std::string Words() {
    const std::string sentence = "the keeper of the west tower wrote every night by the lamp and the bells rang ";
    std::string s;
    while (s.size() < size_t(kTyped)) s += sentence;
    s.resize(kTyped);
    return s;
}

int32_t BookLines() {
    auto info = FontManager::CalcInfo(BookArt::kFont, "Aq");
    return info && info->size.height > 0 ? std::min(BookArt::kTextHeight / info->size.height, 20) : 20;
}

void BM_BookTyping(benchmark::State& state) {
    bench::StartedInstall install("moravel-books-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    const std::string text = Words();
    int64_t pagesFilled = 0;
    for (auto _ : state) {
        BookPages pages(20);
        BookEditor editor(pages, BookLines());
        for (char c : text) editor.Key(uint8_t(c));
        pagesFilled = 0;
        for (const BookPage& p : pages) pagesFilled += p.lineCount > 0 ? 1 : 0;
        benchmark::DoNotOptimize(&pages);
    }
    state.counters["pages"] = double(pagesFilled);
    state.SetItemsProcessed(state.iterations() * kTyped);
}
BENCHMARK(BM_BookTyping)->Unit(benchmark::kMillisecond);

void BM_BookTypingReference(benchmark::State& state) {
    bench::StartedInstall install("moravel-books-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    const std::string text = Words();
    for (auto _ : state) {
        std::string line;
        int64_t breaks = 0;
        for (char c : text) {
            line.insert(line.size(), 1, c);
            const int32_t w = FontManager::FindWrapPoint(BookArt::kFont, line.c_str(), BookArt::kPageWidth);
            if (w >= 0) {
                line.erase(0, size_t(w) + 1);
                ++breaks;
            }
        }
        benchmark::DoNotOptimize(breaks);
    }
    state.SetItemsProcessed(state.iterations() * kTyped);
}
BENCHMARK(BM_BookTypingReference)->Unit(benchmark::kMillisecond);

constexpr uint32_t kBoard = 0x40000302, kFirstMessage = 0x40010000;

void BM_BoardThreads(benchmark::State& state) {
    bench::StartedInstall install("moravel-books-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    auto* board = new CContainerObj(kBoard, 3648, 0);
    std::vector<CItemObj*> messages;
    for (int i = 0; i < kSummaries; ++i) {
        CObjectManager::CreateObject(kFirstMessage + uint32_t(i), 3873, 0, 1, 10, 10, kBoard, 0);
        CObj* o = CObjectManager::FindObject(kFirstMessage + uint32_t(i));
        messages.push_back(o && o->IsDynamic() ? static_cast<CItemObj*>(o) : nullptr);
    }
    int64_t lines = 0;
    for (auto _ : state) {
        auto* window = new CBBGump(board, "Bench");
        CGumpManager::AddGump(window);
        for (int i = 0; i < kSummaries; ++i)
            window->AddMessageLine(messages[size_t(i)], i % 4 ? messages[size_t(i - i % 4)] : nullptr, "Poster",
                                   "A subject of some length", "Day 1");
        for (CBBLineGump* l : window->Lines())
            if (l->replyState == 0) window->ToggleReplies(l);
        window->LayoutIfPending();  // the next frame's draw
        lines = window->lineCount;
        window->destroying = 1;
        window->setOwner(nullptr);  // the messages stay for the next round
        CGumpManager::DeleteGump(window);
        CGumpManager::FlushClosedGumps();
    }
    state.counters["lines"] = double(lines);
    board->DeleteContents();
    board->Release();
    CObjectManager::DeleteAllObjects();
    CObjectManager::FlushDeferredReleases();
}
BENCHMARK(BM_BoardThreads)->Unit(benchmark::kMillisecond);

void BM_BoardThreadsReference(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<uint32_t> order;
        std::vector<uint8_t> reply;
        for (int i = 0; i < kSummaries; ++i) {
            if (i % 4 == 0) {
                order.push_back(uint32_t(i));
                reply.push_back(0);
                continue;
            }
            // Before the first top-level line after the parent.
            const uint32_t parent = uint32_t(i - i % 4);
            size_t at = order.size();
            bool after = false;
            for (size_t k = 0; k < order.size(); ++k) {
                if (order[k] == parent) {
                    after = true;
                    continue;
                }
                if (after && !reply[k]) {
                    at = k;
                    break;
                }
            }
            order.insert(order.begin() + int64_t(at), uint32_t(i));
            reply.insert(reply.begin() + int64_t(at), 1);
        }
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_BoardThreadsReference)->Unit(benchmark::kMillisecond);

}  // namespace
