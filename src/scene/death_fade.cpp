/*
 * Darkens the game view step by step after a death, driven by one counter in which 0 means no
 * fade. Start sets it to 1 and holds the view's redraws back. Each DrawScene then darkens the
 * picture already in the ring and counts on, so the darkening adds up. The last step releases the
 * hold and either sends the ghost answer or opens the menu.
 */
#include "scene/death_fade.h"

#include <algorithm>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "scene/view_buffer.h"

namespace DeathFade {
namespace {

int32_t g_step = 0;
NoDeathWindows g_noWindows;
DeathFadeWindows* g_windows = &g_noWindows;

void SetStepAndHold(int32_t step) {
    g_step = step;
    // Redraws wait while the fade runs; at its end the whole view is drawn again.
    SceneView::SetDrawingSuspended(g_step != 0);
}

// One darkening of the game view's rows, where they lie in the ring.
void DarkenView() {
    if (!g_frame.exists()) return;
    uint16_t* ring = g_frame.surface.data();
    const int64_t pitch = g_frame.surface.size().width;
    const int64_t size = pitch * g_frame.surface.size().height;
    const Rect view = SceneView::ViewRect();
    int64_t offset = std::clamp<int64_t>(g_frame.ringStart, 0, size - 1);
    for (int32_t row = 0; row < view.height(); ++row) {
        // A row can run past the ring's end: with 100 pixels left and a view 640 wide, 100 are
        // darkened here and the other 540 from the ring's start.
        const int64_t first = std::min<int64_t>(view.width(), size - offset);
        DarkenRow16(ring + offset, static_cast<int32_t>(first));
        if (first < view.width()) DarkenRow16(ring, static_cast<int32_t>(view.width() - first));
        offset += pitch;
        if (offset >= size) offset -= size;
    }
    MarkFrameChanged();
}

void EndFade() {
    SetStepAndHold(0);
    SceneView::InvalidateView();
    if (g_settings.AssumePlayAsGhost) {
        if (g_clientSock) {
            uint8_t message[8];
            const size_t n = PacketManager::buildDeathStatus(message, sizeof message, kChoiceGhost);
            g_clientSock->sendPacket(message, n);
        }
        return;
    }
    g_windows->OpenDeathMenu();
}

}  // namespace

void Start() { SetStepAndHold(1); }
int32_t Step() { return g_step; }
// At most 31, so that one more DrawScene still reaches the end of the fade.
void SetStep(int32_t step) { SetStepAndHold(std::clamp(step, 0, kLastStep - 1)); }

void DrawScene() {
    if (g_step == 0) {
        SceneView::RedrawDirtyRects();
        return;
    }
    DarkenView();
    // Counting after the darkening gives 31 darkenings from Start: the text comes with the 15th,
    // the end with the 31st.
    ++g_step;
    if (g_step == kBarkStep) g_windows->ShowDeadText();
    if (g_step >= kLastStep) EndFade();
}

void SetWindows(DeathFadeWindows* windows) { g_windows = windows ? windows : &g_noWindows; }

void ResetForTest() { g_step = 0; }

}  // namespace DeathFade
