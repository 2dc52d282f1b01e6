// The circle of transparency's blender beside the plain art blitter, in the same run: a wall of
// 160 x 160 pixels (one long run per row) drawn over the circle of radius 64 in the middle of
// a 640 x 480 view, through CircleTrans::drawArt and through SkipDrawHandler::draw, each with
// the plain and the transparent copy.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/gfx/skip_draw_handler.h"
#include "forge/art_files.h"
#include "scene/circle_trans.h"
#include "scene/view_buffer.h"

namespace {

constexpr int kW = 640, kH = 480, kWall = 160;

const std::vector<uint8_t>& Wall() {
    static const std::vector<uint8_t> wall = forge::EncodeRunLengthArt(
        kWall, kWall, [](int x, int y) { return uint16_t(0x0421 + ((x * 37 + y * 11) & 0x3FFF)); });
    return wall;
}

void Draw(benchmark::State& state, SpanHandler handler, bool circle) {
    std::vector<uint16_t> frame(size_t(kW) * kH, 0x1234);
    const Surface16 target(frame.data(), kW, kH, kW);
    SceneView::SetCurrentTarget({target, {0, 0}, {0, 0}});
    CircleTrans::ResetForTest();
    CircleTrans::setRadius(64);
    CircleTrans::setCentre(kW / 2, kH / 2);
    const ArtItem art{Wall().data(), uint32_t(Wall().size())};
    const Point at{kW / 2 - kWall / 2, kH / 2 - kWall / 2};
    for (auto _ : state) {
        if (circle)
            CircleTrans::drawArt(handler, art, {0, 0, kW, kH}, at.x, at.y);
        else
            SkipDrawHandler::draw(handler, art, target, at);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWall * kWall);
    SceneView::SetCurrentTarget(SceneTarget{});
}

void BM_CircleArt_CopyPixels(benchmark::State& state) { Draw(state, CopyPixels, true); }
void BM_CircleArt_SpanCopy(benchmark::State& state) { Draw(state, SpanCopy, true); }
void BM_CircleArtReference_CopyPixels(benchmark::State& state) { Draw(state, CopyPixels, false); }
void BM_CircleArtReference_SpanCopy(benchmark::State& state) { Draw(state, SpanCopy, false); }
BENCHMARK(BM_CircleArt_CopyPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CircleArtReference_CopyPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CircleArt_SpanCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CircleArtReference_SpanCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
