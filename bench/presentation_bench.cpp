// Presentation of a full 800 x 600 frame: the ring unroll (a start in mid-row, so all four
// rectangles), the 5-5-5 to 5-6-5 conversion and the texture upload through SDL's dummy
// renderer, beside a plain memcpy of the same frame as the reference.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "platform/video.h"

namespace {

constexpr int kW = 800, kH = 600;

bool SetUpFrame(bool use565) {
    static bool window = false;
    if (!window) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        window = platform::Video().CreateWindow("bench", kW, kH, false);
        if (!window) return false;
    }
    g_settings.use565 = use565;
    g_settings.MouseThread = false;
    SetFillTestPattern(true);
    g_frameWidth = kW;
    g_frameHeight = kH;
    CreateFrameBuffer();
    g_frameRingStart = kW * 217 + 333;
    return g_frameBufferPixels != nullptr;
}

void BM_PresentFrame(benchmark::State& state) {
    if (!SetUpFrame(false)) {
        state.SkipWithError("no dummy video window");
        return;
    }
    for (auto _ : state) {
        PresentFrame();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

// The unroll and conversion alone, into memory.
void BM_UnrollRectangles565(benchmark::State& state) {
    std::vector<uint16_t> frame(size_t(kW) * kH, 0x1234), surface(size_t(kW) * kH);
    const int64_t start = int64_t(kW) * 217 + 333;
    for (auto _ : state) {
        UnrollRectangles(surface.data(), kW, frame.data(), kW, kH, start, true);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_UnrollRectangles565)->Unit(benchmark::kMicrosecond);

// The reference: one memcpy of the same frame.
void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint16_t> frame(size_t(kW) * kH, 0x1234), surface(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(surface.data(), frame.data(), frame.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
