// The software cursor's timer path (put the saved pixels back, save under the new place, compose
// the image over a copy and write it out) for a 32 x 32 cursor moving over a 640 x 480 screen
// copy, beside a memcpy of the same 32 x 32 rectangle. The timer path is four copies of the
// rectangle and one transparent pass, so about 5x the reference is its floor.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/gfx/geometry.h"
#include "input/software_cursor.h"

namespace {

constexpr Size kScreen{640, 480}, kCursor{32, 32};

struct Screen {
    OwnedSurface16 pixels{kScreen};
    OwnedSurface16 image{kCursor};
    SoftwareCursor::SaveUnder saveUnder;
    Screen() {
        for (size_t i = 0; i < pixels.count(); ++i) pixels.data()[i] = uint16_t(i * 31);
        // An arrow-like picture: a third of the pixels see-through.
        for (int32_t y = 0; y < kCursor.height; ++y)
            for (int32_t x = 0; x < kCursor.width; ++x)
                image.view().at({x, y}) = (x + y) % 3 ? uint16_t(0x1234 + x) : 0;
        saveUnder.save = OwnedSurface16(SoftwareCursor::BitmapSizeFor(kCursor));
        saveUnder.compose = OwnedSurface16(SoftwareCursor::BitmapSizeFor(kCursor));
    }
};

// Positions a move apart, inside the screen.
Point Step(int64_t i) { return {int32_t(100 + (i * 7) % 400), int32_t(80 + (i * 5) % 300)}; }

void BM_CursorTimerPath32(benchmark::State& state) {
    Screen s;
    const Surface16 screen = s.pixels.view();
    int64_t i = 0;
    for (auto _ : state) {
        SoftwareCursor::PutBack(screen, s.saveUnder);
        SoftwareCursor::SaveAndCompose(screen, s.saveUnder, Step(i++), kCursor, s.image.view());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorTimerPath32);

// The reference: one memcpy of the cursor's rectangle out of the screen.
void BM_CursorRectMemcpy32(benchmark::State& state) {
    Screen s;
    const Surface16 screen = s.pixels.view();
    const Surface16 save = s.saveUnder.save.view();
    int64_t i = 0;
    for (auto _ : state) {
        const Point at = Step(i++);
        for (int32_t y = 0; y < kCursor.height; ++y)
            std::memcpy(save.row(y), screen.row(at.y + y) + at.x, size_t(kCursor.width) * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CursorRectMemcpy32);

}  // namespace
