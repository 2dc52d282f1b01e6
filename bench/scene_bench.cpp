// The scene's redraw on the forged world at night (the light pass on every block), each beside
// its reference in the same run:
// - a whole redraw of the view (640 x 480 and 800 x 600) beside a memcpy of the frame;
// - a one-tile walking step (four scrolls of 5, 6, 5 and 6 pixels in x and y, each followed by
//   the redraw pass of its strips) beside the whole redraw of the same size.
// The world is built through the demo scene's session on an install forged at start.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/gfx/presentation.h"
#include "demo/demo_scene.h"
#include "demo/demo_support.h"
#include "forge/forge.h"
#include "scene/light_manager.h"
#include "scene/view_buffer.h"
#include "world/draw_item.h"

namespace {

constexpr int32_t kNight = 20;

// A forged install and a session on it at night, made and stopped by each run, so that no state
// of it outlives its benchmark.
class Spot {
  public:
    explicit Spot(Size size) : folder_("moravel-scene-bench-") {
        if (!folder_.ready()) return;
        session_ = std::make_unique<demo::SceneSession>();
        std::string error;
        if (!session_->Start(size, &error)) {
            session_.reset();
            return;
        }
        session_->Stand(1006, 1000, 0);
        thelightthingie::SetGlobalLightLevel(kNight);
        session_->RedrawWhole();
    }
    ~Spot() { session_.reset(); }
    bool ready() const { return session_ != nullptr; }

  private:
    demo::ForgedFolder folder_;
    std::unique_ptr<demo::SceneSession> session_;
};

Size SizeOf(const benchmark::State& state) { return {int32_t(state.range(0)), int32_t(state.range(1))}; }

void BM_SceneFullRedraw(benchmark::State& state) {
    Spot spot(SizeOf(state));
    if (!spot.ready()) return state.SkipWithError("no forged scene");
    for (auto _ : state) {
        SceneView::InvalidateView();
        SceneView::RedrawDirtyRects();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SceneFullRedraw)->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMillisecond);

void BM_SceneFrameMemcpy(benchmark::State& state) {
    const Size s = SizeOf(state);
    std::vector<uint16_t> frame(size_t(s.width) * size_t(s.height), 0x1234), copy(frame.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), frame.data(), frame.size() * sizeof(uint16_t));
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SceneFrameMemcpy)->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMillisecond);

// One step east or back west in turn (the content moves 22 pixels up-left, then back), shown as
// the four frames of a walking step.
void BM_SceneWalkingStep(benchmark::State& state) {
    Spot spot(SizeOf(state));
    if (!spot.ready()) return state.SkipWithError("no forged scene");
    const int32_t frames[] = {5, 6, 5, 6};
    int32_t sign = -1;
    for (auto _ : state) {
        for (const int32_t d : frames) {
            const Point c = DrawManager::ViewCorner();
            DrawManager::SetViewCorner({c.x - sign * d, c.y - sign * d});
            SceneView::ScrollView(sign * d, sign * d);
            SceneView::RedrawDirtyRects();
        }
        sign = -sign;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SceneWalkingStep)->Args({640, 480})->Args({800, 600})->Unit(benchmark::kMillisecond);

}  // namespace
