#include "scene/death_fade.h"

#include <algorithm>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/bark_gump.h"
#include "dialogs/text/death_menu_gump.h"
#include "gumps/gump.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "scene/view_buffer.h"

namespace DeathFade {
namespace {

int32_t g_step = 0;
GumpHandle g_menu;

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
        const int64_t first = std::min<int64_t>(view.width(), size - offset);
        DarkenRow16(ring + offset, static_cast<int32_t>(first));
        if (first < view.width()) DarkenRow16(ring, static_cast<int32_t>(view.width() - first));
        offset += pitch;
        if (offset >= size) offset -= size;
    }
    MarkFrameChanged();
}

void ShowDeadBark() {
    auto* bark = new CBarkGump(nullptr, "You are dead.", 0, 3, nullptr, false);  // the gump list owns it
    const Rect view = SceneView::ViewRect();
    bark->x = view.width() / 2 - bark->width / 2;
    bark->y = view.height() / 2 - bark->height / 2;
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
    CloseDeathMenu();
    auto* menu = new CDeathMenuGump();  // the gump list owns it
    CGumpManager::AddGump(menu, nullptr);
    CGumpManager::SetModal(menu);
    g_menu = GumpHandle(menu);
}

}  // namespace

void Start() { SetStepAndHold(1); }
int32_t Step() { return g_step; }
void SetStep(int32_t step) { SetStepAndHold(std::clamp(step, 0, kLastStep - 1)); }

void DrawScene() {
    if (g_step == 0) {
        SceneView::RedrawDirtyRects();
        return;
    }
    DarkenView();
    ++g_step;
    if (g_step == kBarkStep) ShowDeadBark();
    if (g_step >= kLastStep) EndFade();
}

CGump* DeathMenu() { return g_menu.get(); }

void CloseDeathMenu() {
    if (CGump* menu = g_menu.get()) CGumpManager::DeleteGump(menu);
    g_menu = GumpHandle();
}

void ResetForTest() {
    g_step = 0;
    g_menu = GumpHandle();
}

}  // namespace DeathFade
