// Presentation of a full 800 x 600 frame beside a memcpy of the same frame (the reference):
// - the conversion alone (5-5-5 to 5-6-5 and to 0x00RRGGBB, one row pass over the frame),
// - the ring unroll with its conversion into memory (a start in mid-row, so all four rectangles),
//   and the one pass that presentation uses (the ring read in runs of the packed buffer);
// - the widening to 8888 by a table of every colour, beside the arithmetic that the pass uses;
// - the whole present through the SDL backend, per texture format: the pass straight into the
//   locked texture, unlock, show; and SDL's own part alone (lock, unlock, show of an untouched
//   texture), which is the floor under any conversion of ours. On the software renderer an 8888
//   texture of the window's size is the window's own surface, so that floor is near nothing.
// The SDL variants run on whatever video driver the environment gives (dummy unless set; for a
// real window run under xvfb-run with SDL_VIDEODRIVER=x11, and SDL_RENDER_DRIVER=software or
// opengl to pick the renderer).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "platform/video.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr int64_t kFrameBytes = int64_t(kW) * kH * 2;
constexpr int64_t kStart = int64_t(kW) * 217 + 333;
using platform::PixelFormat;

std::vector<uint16_t> TestFrame() {
    std::vector<uint16_t> f(size_t(kW) * kH);
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint16_t((i * 2654435761u) >> 17) & 0x7fff;
    return f;
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<uint16_t> frame = TestFrame(), surface(size_t(kW) * kH);
    for (auto _ : state) {
        std::memcpy(surface.data(), frame.data(), frame.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

// The conversion alone: the whole frame as one run.
void BM_Convert(benchmark::State& state) {
    const auto format = static_cast<PixelFormat>(state.range(0));
    std::vector<uint16_t> frame = TestFrame();
    std::vector<uint32_t> out(size_t(kW) * kH);
    for (auto _ : state) {
        ConvertRow(out.data(), format, frame.data(), int64_t(kW) * kH);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_Convert)
    ->ArgName("565=1,8888=2")
    ->Arg(int(PixelFormat::Rgb565))
    ->Arg(int(PixelFormat::Xrgb8888))
    ->Unit(benchmark::kMicrosecond);

// The widening by a table of all 32768 colours (128 KB, so it lives in the second-level cache)
// instead of the vectorised arithmetic of ConvertRow: the reference that the arithmetic must beat.
void BM_ConvertTable(benchmark::State& state) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(32768);
        for (uint32_t p = 0; p < t.size(); ++p) t[p] = Pixel555ToXrgb8888(uint16_t(p));
        return t;
    }();
    std::vector<uint16_t> frame = TestFrame();
    std::vector<uint32_t> out(size_t(kW) * kH);
    for (auto _ : state) {
        const uint16_t* s = frame.data();
        uint32_t* d = out.data();
        for (size_t i = 0; i < frame.size(); ++i) d[i] = table[s[i] & 0x7fff];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_ConvertTable)->Unit(benchmark::kMicrosecond);

// A whole frame from the ring into memory in the texture's format, by `pass`.
using Pass = void (*)(const platform::TexturePixels& target, const Surface16& frame);
void IntoMemory(benchmark::State& state, Pass pass) {
    const auto format = static_cast<PixelFormat>(state.range(0));
    std::vector<uint16_t> frame = TestFrame();
    std::vector<uint32_t> out(size_t(kW) * kH);
    const Surface16 source(frame.data(), kW, kH, kW);
    const platform::TexturePixels target{out.data(), kW, kH, kW * platform::BytesPerPixel(format), format};
    for (auto _ : state) {
        pass(target, source);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
// The unroll by the four rectangles of the window path, and the one pass of presentation.
void BM_UnrollRectangles(benchmark::State& state) {
    IntoMemory(state, [](const platform::TexturePixels& t, const Surface16& f) { UnrollRectangles(t, f, kStart); });
}
void BM_PresentRingArea(benchmark::State& state) {
    IntoMemory(state,
               [](const platform::TexturePixels& t, const Surface16& f) { PresentRingArea(t, f, kStart, f.bounds()); });
}
BENCHMARK(BM_UnrollRectangles)
    ->ArgName("555=0,565=1,8888=2")
    ->Arg(int(PixelFormat::Rgb555))
    ->Arg(int(PixelFormat::Rgb565))
    ->Arg(int(PixelFormat::Xrgb8888))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentRingArea)
    ->ArgName("555=0,565=1,8888=2")
    ->Arg(int(PixelFormat::Rgb555))
    ->Arg(int(PixelFormat::Rgb565))
    ->Arg(int(PixelFormat::Xrgb8888))
    ->Unit(benchmark::kMicrosecond);

// The SDL window of one run, closed at its end with the frame and the settings it changed.
struct Window {
    bool open = false;
    Window() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        open = platform::Video().CreateWindow("bench", kW, kH, false);
    }
    ~Window() {
        ResetPresentationForTest();
        platform::Video().DestroyWindow();
        g_settings = Settings{};
    }
};

// One present through the SDL backend with a texture of the given format: the pass into the locked
// pixels (or, with `touch` off, leave them alone: SDL's own part), unlock, show.
void PresentVia(benchmark::State& state, bool touch) {
    const auto format = static_cast<PixelFormat>(state.range(0));
    const Window window;  // first: it picks the video driver
    platform::VideoBackend& v = platform::Video();
    if (!window.open || !v.CreateTexture(kW, kH, format)) {
        state.SkipWithError("no video window or texture");
        return;
    }
    std::vector<uint16_t> frame = TestFrame();
    const Surface16 source(frame.data(), kW, kH, kW);
    for (auto _ : state) {
        const platform::TexturePixels t = v.LockTexture();
        if (!t.valid()) {
            state.SkipWithError("texture lost");
            return;
        }
        if (touch) PresentRingArea(t, source, kStart, source.bounds());
        v.UnlockTexture();
        v.Present();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
void BM_PresentVia(benchmark::State& state) { PresentVia(state, true); }
void BM_SdlUploadOnly(benchmark::State& state) { PresentVia(state, false); }
BENCHMARK(BM_PresentVia)
    ->ArgName("555=0,565=1,8888=2")
    ->Arg(int(PixelFormat::Rgb555))
    ->Arg(int(PixelFormat::Rgb565))
    ->Arg(int(PixelFormat::Xrgb8888))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlUploadOnly)
    ->ArgName("555=0,565=1,8888=2")
    ->Arg(int(PixelFormat::Rgb555))
    ->Arg(int(PixelFormat::Rgb565))
    ->Arg(int(PixelFormat::Xrgb8888))
    ->Unit(benchmark::kMicrosecond);

// What the program does: PresentFrame of a frame drawn anew each time (the backend's own format),
// and of a frame that did not change (no upload at all); without and with the cursor timer's
// screen copy (MouseThread, the default), which adds a 5-5-5 pass into the copy.
void BM_PresentFrame(benchmark::State& state) {
    const bool changing = state.range(0) != 0;
    const Window window;
    if (!window.open) {
        state.SkipWithError("no video window");
        return;
    }
    g_settings.use565 = false;
    g_settings.MouseThread = state.range(1) != 0;
    SetFillTestPattern(true);
    g_frame.size = {kW, kH};
    CreateFrameBuffer();
    g_frame.ringStart = int32_t(kStart);
    for (auto _ : state) {
        if (changing) MarkFrameChanged();
        PresentFrame();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_PresentFrame)
    ->ArgNames({"changed", "mouseThread"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
