/*
 * Draws the frame and both texts once, in the constructor, and leaves the choices to two child
 * buttons whose callbacks send a death-status message. OpenDeathMenu links the menu, makes it
 * modal and keeps its handle in g_menu, through which DeathMenu and CloseDeathMenu reach it later.
 * The ghost button deletes the menu directly, so g_menu can outlive it and has to be read through
 * get().
 */
#include "dialogs/text/death_menu_gump.h"

#include "controls/button_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/bitmap16.h"
#include "gumps/gump_compose.h"
#include "gumps/gump_mouse.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"

namespace {
GumpHandle g_menu;

void SendDeathStatus(uint8_t choice) {
    // With no connection the choice is dropped and nothing is queued for later.
    if (!g_clientSock) return;
    uint8_t message[8];
    const size_t n = PacketManager::buildDeathStatus(message, sizeof message, choice);
    g_clientSock->sendPacket(message, n);
}
}  // namespace

CDeathMenuGump::CDeathMenuGump() : CGump(0, 0, nullptr, nullptr, 1, kWidth, kHeight) {
    debugName = "DeathMenu gump";
    const Size area = GetGameViewSize();
    // An 800 x 600 game area puts the corner at (400 - 140, 300 - 50) = (260, 250).
    x = area.width / 2 - kWidth / 2;
    y = area.height / 2 - kHeight / 2;
    rowPitch = kWidth;
    RemakeBitmap(frames[0], uint16_t(kWidth), uint16_t(kHeight));
    DrawGumpFrame(kFrameArt, *frames[0], false);
    const auto info = FontManager::CalcInfo(kFont, "Aq");
    // The baseline offset is added to rows 20 and 60, so each text lines up with the button at the
    // same y.
    const int32_t base = info ? info->baseLine : 0;
    FontManager::DrawString({60, base + 20}, kFont, kTextHue, "Play As Ghost", frames[0]->view());
    FontManager::DrawString({60, base + 60}, kFont, kTextHue, "Resurrect With Penalties", frames[0]->view());
    CGumpManager::AddGump(
        new CButtonGump(20, 20, 0, CButtonGump::kPush, 0, BtnDeathPlayAsGhost, kButtonUp, kButtonDown, 0), this);
    CGumpManager::AddGump(
        new CButtonGump(20, 60, 0, CButtonGump::kPush, 0, BtnDeathResurrect, kButtonUp, kButtonDown, 0), this);
}

CDeathMenuGump::~CDeathMenuGump() = default;

bool CDeathMenuGump::HitTest(int32_t px, int32_t py) {
    return visible && px >= 0 && py >= 0 && px < width && py < height;
}
void CDeathMenuGump::HandleLButtonDown(int32_t, int32_t) { CGump::BringToFront(this, 1); }
void CDeathMenuGump::HandleLButtonUp(int32_t, int32_t) { CGumpManager::Mouse().ReleaseCapture(); }
void CDeathMenuGump::HandleRButtonUp(int32_t, int32_t) { CGumpManager::Mouse().ReleaseCapture(); }
void CDeathMenuGump::HandleMouseMove(int32_t, int32_t) { CGumpManager::Mouse().SetCursorKind(CursorKind::kPointer); }

void CDeathMenuGump::OnClose() {
    // Another window may have become modal since, and its state must stay as it is.
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
}

void BtnDeathPlayAsGhost(CGump* parent) {
    SendDeathStatus(2);
    if (parent) CGumpManager::DeleteGump(parent);
}

void BtnDeathResurrect(CGump* parent) {
    (void)parent;
    SendDeathStatus(1);
}

namespace DeathFade {
void OpenDeathMenu() {
    // g_menu holds one handle, so an older menu has to go before the handle is overwritten.
    CloseDeathMenu();
    auto* menu = new CDeathMenuGump();  // the gump list owns it
    CGumpManager::AddGump(menu, nullptr);
    CGumpManager::SetModal(menu);
    g_menu = GumpHandle(menu);
}

CGump* DeathMenu() { return g_menu.get(); }

void CloseDeathMenu() {
    if (CGump* menu = g_menu.get()) CGumpManager::DeleteGump(menu);
    g_menu = GumpHandle();
}
}  // namespace DeathFade
