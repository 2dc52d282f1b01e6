// The movie's key frame (kind 1) of the forged 320 x 240 palette section, decoded and turned
// into 16-bit pixels in our back surface, beside a memcpy of the same 16-bit picture (the
// reference); and one of its delta frames (kind 2), beside the same memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "forge/movie_sections.h"
#include "movie/movie_video.h"

namespace {

constexpr int64_t kPictureBytes = 320 * 240 * 2;

void BM_MoviePictureMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(static_cast<size_t>(kPictureBytes), 7), to(static_cast<size_t>(kPictureBytes));
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPictureBytes);
}
BENCHMARK(BM_MoviePictureMemcpy)->Unit(benchmark::kMicrosecond);

// range(0): the section's frame (0: the first key frame, 1: the first delta frame after it).
void BM_MoviePaletteFrame(benchmark::State& state) {
    const auto chunks = forge::ForgePaletteSection();
    const size_t frame = size_t(state.range(0));
    movie::MovieOptions o;
    movie::MovieVideoState s;
    movie::MovieVideo::Init(o, s);
    movie::MovieVideo::RenderFrame(o, s, 1, chunks[0].payload);
    for (auto _ : state) {
        if (frame > 0) {
            state.PauseTiming();
            movie::MovieVideo::RenderFrame(o, s, 1, chunks[0].payload);
            state.ResumeTiming();
        }
        const bool drawn = movie::MovieVideo::RenderFrame(o, s, frame == 0 ? 1 : 2, chunks[frame].payload);
        if (!drawn) state.SkipWithError("the frame was not drawn");
        benchmark::DoNotOptimize(s.surfaces[0].data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kPictureBytes);
    movie::MovieVideo::Shutdown(o, s);
}
BENCHMARK(BM_MoviePaletteFrame)->ArgName("frame")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
