// The appearance screen's preview (CCharCreationGump::DrawPreview: the cleared frame, the framed
// panels, the pictures around the doll, six hued or plain layers, five swatches and the two
// style fields redrawn) beside the bare blitter on the same arts: the same clear, frames,
// pictures, layers and fills drawn straight into a bitmap of the screen's size. The screen's own
// cost is the difference: the layer lookups by item and the two fields' texts.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_manager.h"
#include "login/char_creation_gump.h"
#include "login/creation_road.h"
#include "login/login_state.h"
#include "started_install.h"

namespace {

class Screen {
  public:
    Screen() : install_("moravel-appearance-bench-") {
        if (!install_.ready()) return;
        HueManager::ResetForTest();
        HueManager::startup();
        Login::ResetStateForTest();
        Login::OpenCharCreationScreen();
        screen_ = dynamic_cast<CCharCreationGump*>(Login::state().charCreation.get());
        if (screen_) screen_->facialItem = Appearance::kFacial[3].item;  // every layer drawn
    }
    ~Screen() {
        Login::ResetStateForTest();
        HueManager::ResetForTest();
    }
    CCharCreationGump* screen() const { return screen_; }

  private:
    bench::StartedInstall install_;
    CCharCreationGump* screen_ = nullptr;
};

void Hued(const Surface16& s, int32_t art, Point at, int32_t value) {
    SetSpanHue(int64_t(value) + 1);
    DrawGump(SpanHueSkipZero, art, s, at);
    SetSpanHue(0);
}

void BM_AppearanceDrawPreview(benchmark::State& state) {
    Screen screen;
    CCharCreationGump* g = screen.screen();
    if (!g) return state.SkipWithError("no appearance screen");
    for (auto _ : state) {
        g->DrawPreview();
        benchmark::DoNotOptimize(g->frames[0]->pixels.data());
    }
}
BENCHMARK(BM_AppearanceDrawPreview);

void BM_AppearanceBareBlits(benchmark::State& state) {
    Screen screen;
    CCharCreationGump* g = screen.screen();
    if (!g) return state.SkipWithError("no appearance screen");
    Bitmap16 frame(640, 480);
    const Point at = CCharCreationGump::kPreviewAt;
    for (auto _ : state) {
        std::fill(frame.pixels.begin(), frame.pixels.end(), uint16_t(0));
        const Surface16 s = frame.view();
        for (int32_t x : {CCharCreationGump::kPanelLeftX, CCharCreationGump::kPanelRightX})
            DrawGumpFrameRecord({x, CCharCreationGump::kPanelY, 151, 310, CCharCreationGump::kPanelArt, &frame, true});
        for (const auto& d : CCharCreationGump::kDecorations) DrawGump(SpanCopy, d.art, s, d.at);
        Hued(s, CCharCreationGump::kMaleBody, at, g->chosen[0]);
        DrawGump(SpanCopy, CCharCreationGump::kMaleUnder, s, at);
        Hued(s, CCharCreationGump::kPantsArt, at, g->chosen[4]);
        Hued(s, CCharCreationGump::kMaleShirtArt, at, g->chosen[3]);
        Hued(s, 1875, at, g->chosen[1]);
        Hued(s, 1885, at, g->chosen[2]);
        for (int32_t y : {154, 199, 244, 289, 334})
            for (int32_t r = y; r < y + 24; ++r) std::fill_n(frame.row(r) + 490, 121, uint16_t(0x1234));
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_AppearanceBareBlits);

}  // namespace
