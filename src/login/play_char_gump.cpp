/*
 * Gives both character confirmations their dragging and closing, and builds the one that asks for
 * a password. A press stores the grab point, drags move the window by it until the release, and
 * cancel and right click share one way out, after which the character selection is shown. The
 * password window paints its texts into its frame once, while the field and the two buttons are
 * child gumps drawn over it.
 */
#include "login/play_char_gump.h"

#include <cstdio>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "login/login_actions.h"
#include "login/login_state.h"

namespace {
constexpr int32_t kTextFont = 2, kTextHue = 902;
}  // namespace

// ---- what the two confirmations share ----

void CharConfirmGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 0);
    dragging = 1;
    grab_ = {px, py};
}

void CharConfirmGump::HandleLButtonUp(int32_t, int32_t) {
    dragging = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CharConfirmGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    // Deletion comes last, after the capture is released, because this object must not be used
    // once it has been handed over.
    CGumpManager::DeleteGump(this);
}

void CharConfirmGump::HandleMouseDrag(int32_t px, int32_t py) {
    // Subtracting the grab point keeps the window from jumping to the pointer: grabbed at (30, 10)
    // and dragged to (200, 150), it moves to (170, 140).
    if (dragging) Move(px - grab_.x, py - grab_.y);
}

// The handler ignores its coordinates, so zeros will do.
void CharConfirmGump::OnCancel() { HandleRButtonUp(0, 0); }

void CharConfirmGump::OnClose() { Login::ShowScreen(Login::state().charSelect); }

// ---- the play confirmation ----

CPlayCharGump::CPlayCharGump(const char* name, const char*) {
    debugName = "PlayChar gump";
    gumpArt = kArt;
    const Size art = WindowArt::ArtSize(kArt);
    x = normalX = minimisedX = kAt.x;
    y = normalY = minimisedY = kAt.y;
    width = rowPitch = art.width;
    height = art.height;
    frameCount = 1;
    frames.resize(1);
    // The frame takes its size from the art, so width and height must be set before this.
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    Bitmap16& frame = *frames[0];
    const Surface16 s = frame.view();
    if (!art.empty()) DrawGump(CopyPixels, kArt, s, {0, 0});
    FontManager::DrawstringBuf({60, 125}, kTextFont, kTextHue, "Password", width - 120, s, 0, 0, false);
    char question[64];
    // The buffer holds 63 characters and the terminator, so a name of up to 54 fits with the words
    // around it; a longer text is cut, not overrun. A null name leaves the gap empty.
    std::snprintf(question, sizeof question, "Play as %s?", name ? name : "");
    FontManager::DrawstringBuf({60, 50}, kTextFont, kTextHue, question, width - 120, s, 0, 0, false);

    passwordField = CInputControlGump::FromArt(60, 130, 0, kFieldArt, 0, InputControl::kText, 30, 1, kTextHue, 1, 0, 0);
    passwordField->hoverArt = kFieldArt + 1;
    passwordField->selectedArt = kFieldArt + 2;
    passwordField->marginX = 12;
    passwordField->marginY = 5;
    passwordField->masked = 1;
    passwordField->selected = 1;
    // The look and the masking are set before this, so that the redraw already uses them.
    passwordField->Redraw();
    CGumpManager::AddGump(passwordField, this);
    CGumpManager::SetFocus(passwordField);

    okButton = new CButtonGump(117, 190, 0, CButtonGump::kPush, 0, &BtnPlayCharOK, 1147, 1148, 0);
    okButton->hoverArt = 1149;
    CGumpManager::AddGump(okButton, this);
    cancelButton = new CButtonGump(204, 190, 0, CButtonGump::kPush, 0, &BtnCloseGump, 1144, 1145, 0);
    cancelButton->hoverArt = 1146;
    CGumpManager::AddGump(cancelButton, this);
}

CPlayCharGump::~CPlayCharGump() = default;

void CPlayCharGump::OnOK() { BtnPlayCharOK(this); }

std::string CPlayCharGump::TypedPassword() const { return passwordField ? passwordField->text() : std::string(); }
