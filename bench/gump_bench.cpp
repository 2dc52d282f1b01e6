// Ten overlapping 300 x 200 windows drawn over an 800 x 600 ring frame with DrawAllGumps (the
// ring start in mid-row, so the frame goes in four pieces): save-under, draw, restore. The
// reference moves the same rows with memcpy: each window's 200 rows of 300 pixels three times
// (saved, drawn, put back).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "gumps/gump_manager.h"

namespace {

// Times the gump manager's full draw pass against plain row copies, using one set of sizes and one
// window layout for both. The first benchmark fills global state (settings, frame, gump list)
// before its timed loop and clears it afterwards. The second works only on its own vectors, so the
// two can run in either order.
constexpr int32_t kW = 800, kH = 600, kWindows = 10, kGumpW = 300, kGumpH = 200;
// 10 windows x 60,000 pixels x 2 bytes x 3 moves = 3,600,000 bytes, a nominal figure that both
// benchmarks report so their rates compare directly.
constexpr int64_t kBytesPerPass = int64_t(kWindows) * kGumpW * kGumpH * 2 * 3;

// The last window starts at (360, 270) and ends at (660, 470), inside the frame, so the reference
// needs no clipping.
Point WindowAt(int32_t i) { return {i * 40, i * 30}; }

class BenchGump : public CGump {
  public:
    BenchGump(Point at, uint16_t colour) : CGump(at.x, at.y, nullptr, nullptr, 1, kGumpW, kGumpH) {
        frames[0] = std::make_unique<Bitmap16>(uint16_t(kGumpW), uint16_t(kGumpH));
        // The low three bits vary along the row; as 300 leaves 4 over 8, each row starts four
        // steps further on.
        for (size_t i = 0; i < frames[0]->pixels.size(); ++i) frames[0]->pixels[i] = uint16_t(colour + (i & 7));
    }
};

void BM_DrawAllGumps(benchmark::State& state) {
    g_settings.UseToolTips = false;
    g_frame.size = {kW, kH};
    CreateFrameBuffer();  // no draw context: nothing is presented, the restore still runs
    // Pixel 173,933, which is row 217, column 333.
    g_frame.ringStart = kW * 217 + 333;
    for (size_t i = 0; i < g_frame.surface.count(); ++i) g_frame.surface.data()[i] = uint16_t(i & 0x7fff);
    for (int32_t i = 0; i < kWindows; ++i)
        CGumpManager::AddGump(new BenchGump(WindowAt(i), uint16_t(0x1000 * (i + 1))));
    const Rect screen{0, 0, kW, kH};
    for (auto _ : state) {
        CGumpManager::DrawAllGumps(screen, 1);
        benchmark::DoNotOptimize(g_frame.surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytesPerPass);
    CGumpManager::DeleteAllGumps();
    DeleteFrameBitmap();
    g_settings = Settings{};
}
BENCHMARK(BM_DrawAllGumps)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameRows(benchmark::State& state) {
    std::vector<uint16_t> frame(size_t(kW) * kH, 1), save(size_t(kW) * kH), window(size_t(kGumpW) * kGumpH, 2);
    for (auto _ : state) {
        for (int32_t i = 0; i < kWindows; ++i) {
            const Point at = WindowAt(i);
            for (int32_t y = 0; y < kGumpH; ++y) {
                // The save buffer is frame-sized and uses the frame's own offsets: window 1 starts
                // at 30 * 800 + 40 = 24,040 in both.
                uint16_t* f = frame.data() + size_t(at.y + y) * kW + size_t(at.x);
                std::memcpy(save.data() + (f - frame.data()), f, kGumpW * sizeof(uint16_t));
            }
        }
        for (int32_t i = 0; i < kWindows; ++i) {
            const Point at = WindowAt(i);
            for (int32_t y = 0; y < kGumpH; ++y)
                std::memcpy(frame.data() + size_t(at.y + y) * kW + size_t(at.x), window.data() + size_t(y) * kGumpW,
                            kGumpW * sizeof(uint16_t));
        }
        // All saves precede the first draw, so overlapping windows saved identical pixels and the
        // frame ends each pass as it began.
        for (int32_t i = kWindows - 1; i >= 0; --i) {
            const Point at = WindowAt(i);
            for (int32_t y = 0; y < kGumpH; ++y) {
                const size_t o = size_t(at.y + y) * kW + size_t(at.x);
                std::memcpy(frame.data() + o, save.data() + o, kGumpW * sizeof(uint16_t));
            }
        }
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBytesPerPass);
}
BENCHMARK(BM_MemcpySameRows)->Unit(benchmark::kMicrosecond);

}  // namespace
