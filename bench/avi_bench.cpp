// The intro's fall-back movie: one picture of the forged 160 x 120 BGR24 movie read, decoded and
// scaled to a 640 x 480 5-5-5 frame (the decoder reopened at the file's end, outside the timing),
// beside a memcpy of that frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "forge/movie_avi_files.h"
#include "platform/video_decoder.h"

namespace {

constexpr int kW = 640, kH = 480;

// The movie is encoded once, on the first call, and kept in a static, so every reopened decoder
// reads the same bytes and the encoding is paid before the timed loop, when the first decoder
// opens.
const std::vector<uint8_t>& Movie() {
    static const std::vector<uint8_t> bytes = [] {
        forge::AviVideoTrack v;
        v.width = forge::kIntroAviWidth;
        v.height = forge::kIntroAviHeight;
        v.fps = forge::kIntroAviFps;
        for (int n = 0; n < 30; ++n) v.frames.push_back(forge::IntroAviFrameBytes(n));
        return forge::AviBytes(&v, nullptr);
    }();
    return bytes;
}

// The error text is dropped; the benchmark tests the first result for null and skips with its own
// message.
std::unique_ptr<platform::VideoDecoder> Open() {
    std::string error;
    return platform::VideoDecoder::Open(platform::MemoryByteSource(Movie().data(), Movie().size()), &error);
}

void BM_AviFrameDecodeAndScale(benchmark::State& state) {
    std::vector<uint16_t> frame(size_t{kW} * kH);
    auto d = Open();
    if (!d) {
        state.SkipWithError("the forged movie does not open");
        return;
    }
    for (auto _ : state) {
        auto step = d->Next();
        // With 30 pictures in the movie, this branch runs about once in 30 iterations. Only the
        // reopening is untimed: the Next that follows is timed again, so the iteration still pays
        // for reading one picture.
        if (step != platform::VideoDecoder::Step::Video) {
            state.PauseTiming();
            d = Open();
            state.ResumeTiming();
            step = d->Next();
        }
        d->ScaleFrame(frame.data(), kW, kH, kW);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    // Counts the scaled output, 640 * 480 * 2 = 614,400 bytes per iteration, not the smaller
    // source picture, so the rate compares directly with the memcpy's.
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_AviFrameDecodeAndScale)->Unit(benchmark::kMicrosecond);

void BM_AviFrameMemcpy(benchmark::State& state) {
    std::vector<uint16_t> from(size_t{kW} * kH, 0x1234), to(size_t{kW} * kH);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 2);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_AviFrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
