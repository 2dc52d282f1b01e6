// The container window's redraw on a forged install, each beside its reference in the same run:
// - RedrawArea of a whole art-60 window holding 125 items (a third hued, a fifth piles) beside
//   the bare blitters drawing the same arts with the same handlers in the same order, and beside
//   a memcpy of the window's frame;
// - a hover step (the mouse moving from one item to another: the hit search and the two items
//   repainted, each with the items above it), on top of the heap and under it, to be read
//   against the whole redraw.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "charwin/container_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "demo/demo_support.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/tile_data.h"

namespace {

constexpr int32_t kItems = 125;
constexpr uint32_t kBox = 0x40001000;
constexpr uint16_t kFirstGraphic = 0x310;  // five item arts of 20 x 24 with a transparent border
constexpr int32_t kArts = 5;
constexpr int32_t kArtW = 20, kArtH = 24;

struct Placed {
    int32_t artId;
    Point at;
    int64_t hue;
    bool pile;
};

// Made and stopped by each run, so that no state of it outlives its benchmark.
class Bench {
  public:
    bool ready() const { return window_ != nullptr; }
    CContainerGump* window() const { return window_; }
    const std::vector<Placed>& placed() const { return placed_; }
    Point itemPoint(int32_t i) const { return placed_[size_t(i)].at + Point{kArtW / 2, kArtH / 2}; }

    Bench() : folder_("moravel-container-bench-") {
        if (!folder_.ready()) return;
        std::vector<forge::IndexedItem> gumps = {
            {60,
             forge::EncodeGumpArt(190, 185,
                                  // bands of 16 pixels, as drawn art has long runs of one colour
                                  [](int x, int y) {
                                      return x == 1 ? uint16_t(0) : uint16_t(0x0421 + ((x / 16 + y / 16) & 7) * 0x100);
                                  }),
             uint32_t(190) << 16 | 185}};
        std::vector<forge::IndexedItem> arts;
        for (int32_t a = 0; a < kArts; ++a)
            arts.push_back({0x4000u + kFirstGraphic + uint32_t(a),
                            forge::EncodeRunLengthArt(kArtW, kArtH,
                                                      [a](int x, int y) {
                                                          const bool edge = x < 2 || y < 2 || x >= kArtW - 2;
                                                          return edge ? uint16_t(0)
                                                                      : uint16_t(0x4210 + a * 0x21 + (x & 3));
                                                      }),
                            0});
        std::string error;
        if (!forge::AppendGumpArtItems(folder_.dir(), "", gumps, &error) ||
            !forge::AppendArtItems(folder_.dir(), "", arts, &error))
            return;
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        TileData::SetItemFlags(kFirstGraphic, 0, TileFlags::Stackable);  // piles of the first art
        box_ = new CContainerObj(kBox, 3701, 0);
        // Spread over the item area (44, 65) - (186, 159), newest at the head.
        for (int32_t i = 0; i < kItems; ++i) {
            const uint16_t graphic = uint16_t(kFirstGraphic + i % kArts);
            const int32_t x = 44 + (i * 37) % 120, y = 65 + (i * 53) % 70;
            const uint16_t hue = i % 3 == 0 ? uint16_t(33 + i) : 0;
            const uint16_t amount = i % kArts == 0 && i % 2 == 0 ? 5 : 1;
            CObjectManager::CreateObject(0x40002000u + uint32_t(i), graphic, 0, amount, x, y, kBox, hue);
        }
        const Size s = GetGumpSize(60);
        window_ = new CContainerGump(0, 0, nullptr, box_, 1, s.width, s.height, 60);
        // The same drawing in the window's order (the oldest first).
        std::vector<CObj*> list;
        for (CObj* o = box_->contents; o; o = o->nextWorld) list.push_back(o);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            placed_.push_back({(*it)->GetArt(), {(*it)->locX, (*it)->locY}, (*it)->hue & 0x3FFF, (*it)->IsPile()});
    }
    ~Bench() {
        delete window_;
        if (box_) box_->Release();
        CObjectManager::DeleteAllObjects();
        CObjectManager::FlushDeferredReleases();
        TileData::Clear();
        HueManager::ResetForTest();
        CDHDCache::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }

  private:
    demo::ForgedFolder folder_;
    CContainerObj* box_ = nullptr;
    CContainerGump* window_ = nullptr;
    std::vector<Placed> placed_;
};

void BM_ContainerRedrawArea(benchmark::State& state) {
    Bench b;
    if (!b.ready()) return state.SkipWithError("no forged install");
    CContainerGump* g = b.window();
    for (auto _ : state) {
        CContainerGump::RedrawArea(g, {0, 0, g->width, g->height});
        benchmark::DoNotOptimize(g->frames[0]->pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ContainerRedrawArea)->Unit(benchmark::kMicrosecond);

// The blitters alone: the background art, then each item's art fetched and drawn with the
// handler the window would take, piles twice.
void BM_ContainerBareBlit(benchmark::State& state) {
    Bench b;
    if (!b.ready()) return state.SkipWithError("no forged install");
    const Size size{b.window()->width, b.window()->height};
    Bitmap16 frame(uint16_t(size.width), uint16_t(size.height));
    const Rect all{0, 0, size.width, size.height};
    for (auto _ : state) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), uint16_t(0));
        DrawGumpClipped(SpanCopy, 60, all, {0, 0}, frame.pixels.data(), size);
        const Surface16 target = frame.view();
        for (const Placed& p : b.placed()) {
            const ArtItem art = GetArt(p.artId);
            SetSpanHue(p.hue);
            const SpanHandler h = p.hue ? SpanHue : CopyPixels;
            SkipDrawHandler::draw(h, art, target, p.at);
            if (p.pile) SkipDrawHandler::draw(h, art, target, {p.at.x + 5, p.at.y + 5});
        }
        SetSpanHue(0);
        benchmark::DoNotOptimize(frame.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ContainerBareBlit)->Unit(benchmark::kMicrosecond);

void BM_ContainerFrameMemcpy(benchmark::State& state) {
    Bench b;
    if (!b.ready()) return state.SkipWithError("no forged install");
    const std::vector<uint16_t>& from = b.window()->frames[0]->pixels;
    std::vector<uint16_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ContainerFrameMemcpy)->Unit(benchmark::kMicrosecond);

// The mouse going back and forth between two items: each step finds the item under the mouse
// and redraws the old and the new hovered item's place.
void HoverSteps(benchmark::State& state, int first, int second) {
    Bench b;
    if (!b.ready()) return state.SkipWithError("no forged install");
    CContainerGump* g = b.window();
    const Point a = b.itemPoint(first), c = b.itemPoint(second);
    bool flip = false;
    for (auto _ : state) {
        const Point p = flip ? a : c;
        flip = !flip;
        g->HandleMouseMove(p.x, p.y);
        benchmark::DoNotOptimize(g->frames[0]->pixels.data());
        benchmark::ClobberMemory();
    }
    g->HandleMouseMoveAway();
}
// The two newest items, on top of the heap.
void BM_ContainerHoverStep(benchmark::State& state) { HoverSteps(state, kItems - 1, kItems - 2); }
BENCHMARK(BM_ContainerHoverStep)->Unit(benchmark::kMicrosecond);
// Where the two oldest items lie, under the heap: every item above the hovered one that reaches
// its place is drawn again.
void BM_ContainerHoverStepUnderTheHeap(benchmark::State& state) { HoverSteps(state, 0, 1); }
BENCHMARK(BM_ContainerHoverStepUnderTheHeap)->Unit(benchmark::kMicrosecond);

}  // namespace
