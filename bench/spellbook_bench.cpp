// The spellbook window's Redraw (an index spread and a spread of two spell pages) beside the bare
// blits of the arts it is made of (the book, both corners, the eight tabs and, on the spell pages,
// the two icons) into the same frame: what the names, runes and reagents cost on top of the arts.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "started_install.h"
#include "charwin/spell_icon_gump.h"
#include "charwin/spellbook_gump.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "forge/world_files.h"
#include "world/obj.h"
#include "world/object_pools.h"

namespace {

// A book of 12 spells in 6 circles, not in the world; its window at (0, 0).
struct Book {
    CContainerObj* item = new CContainerObj(0x40000500, forge::kSpellbookGraphics[0], 0);
    CSpellbookGump* window = nullptr;
    Book() {
        const int spells[] = {0, 3, 8, 11, 16, 22, 24, 29, 40, 45, 56, 59};
        uint32_t serial = 0x40000510;
        for (int s : spells) {
            CItemObj* spell = NewDynamicObj(serial++, forge::kFloorGraphic, 0);
            spell->amount = uint16_t(s + 1);
            spell->AddToContainer(item, 0, 0, 0);
        }
        BookSoundPlayer() = [](int32_t) {};
        window = new CSpellbookGump(0, 0, item);
        CGumpManager::AddGump(window);
    }
    ~Book() {
        CGumpManager::DeleteGump(window);
        CGumpManager::FlushClosedGumps();
        delete item;
    }
};

void Redraw(benchmark::State& state, int32_t spread) {
    bench::StartedInstall install("moravel-spellbook-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    Book book;
    book.window->spread = spread;
    for (auto _ : state) {
        book.window->Redraw();
        benchmark::DoNotOptimize(book.window->frames[0]->pixels.data());
    }
}

void Blits(benchmark::State& state, bool icons) {
    bench::StartedInstall install("moravel-spellbook-bench-");
    if (!install.ready()) return state.SkipWithError("no forged install");
    Book book;
    Bitmap16& frame = *book.window->frames[0];
    for (auto _ : state) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), uint16_t(0));
        const Surface16 view = frame.view();
        DrawGump(CopyPixels, SpellbookArt::kBook, view, {0, 0});
        DrawGump(SpanCopy, SpellbookArt::kBackCorner, view, {SpellbookArt::kBackX, SpellbookArt::kCornerY});
        DrawGump(SpanCopy, SpellbookArt::kForwardCorner, view, {SpellbookArt::kForwardX, SpellbookArt::kCornerY});
        for (int32_t t = 0; t < 8; ++t)
            DrawGump(SpanCopy, SpellbookArt::kFirstTab + t, view, {SpellbookArt::kTabX[t], SpellbookArt::kTabY});
        if (icons) {
            DrawGump(CopyPixels, CSpellIconGump::kFirstArt, view, {SpellbookArt::kLeftX, SpellbookArt::kIconY});
            DrawGump(CopyPixels, CSpellIconGump::kFirstArt + 3, view, {SpellbookArt::kRightX, SpellbookArt::kIconY});
        }
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}

void BM_SpellbookRedrawIndex(benchmark::State& state) { Redraw(state, 1); }
void BM_SpellbookIndexArtsReference(benchmark::State& state) { Blits(state, false); }
void BM_SpellbookRedrawSpellPages(benchmark::State& state) { Redraw(state, 9); }
void BM_SpellbookPageArtsReference(benchmark::State& state) { Blits(state, true); }
BENCHMARK(BM_SpellbookRedrawIndex);
BENCHMARK(BM_SpellbookIndexArtsReference);
BENCHMARK(BM_SpellbookRedrawSpellPages);
BENCHMARK(BM_SpellbookPageArtsReference);

}  // namespace
