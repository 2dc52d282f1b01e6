/*
 * Builds the account login panel and keeps its two fields, check box and arrow in step. The
 * constructor paints the fixed art into one frame and then adds the controls as children on top.
 * On the way it settles whether password saving is allowed, because the check box and its label
 * take their look from that answer. Afterwards Tab and clicks move the selected mark between the
 * fields, and each Update decides from their contents whether the arrow blinks.
 */
#include "login/acct_login_gump.h"

#include <cstdio>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/files/login_servers.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "dialogs/text/client_version.h"
#include "gumps/gump_compose.h"
#include "input/mouse_manager.h"
#include "login/login_actions.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"

namespace {

constexpr Size kAccountScreen{640, 480};
constexpr int32_t kLabelFont = 2, kSmallFont = 9, kFieldFont = 5, kToggleFont = 1;

// Redraw comes after the colours and margins, so the field's first picture already uses them;
// linking it to the parent hands over its ownership.
CHoverInputControlGump* MakeField(CGump* parent, int32_t x, int32_t y, int32_t marginY, int32_t tooltip) {
    auto* f = new CHoverInputControlGump(x, y, 0, 210, 30, InputControl::kText, CAcctLoginGump::kFieldChars, kFieldFont,
                                         CAcctLoginGump::kLabelHue, 1, 0, 0);
    f->hoverColour = CAcctLoginGump::kFieldHoverColour;
    f->selectedColour = CAcctLoginGump::kFieldSelectedColour;
    f->marginX = 7;
    f->marginY = uint8_t(marginY);
    f->tooltipNumber = tooltip;
    f->Redraw();
    CGumpManager::AddGump(f, parent);
    return f;
}

}  // namespace

CAcctLoginGump::CAcctLoginGump() : CGump(0, 0, nullptr, nullptr, 1, kAccountScreen.width, kAccountScreen.height) {
    debugName = "AcctLogin gump";
    gumpArt = kArt;
    // The bitmap must exist at full screen size before the reference to it is taken and the art is
    // drawn into it.
    RemakeBitmap(frames[0], uint16_t(kAccountScreen.width), uint16_t(kAccountScreen.height));
    Bitmap16& frame = *frames[0];
    DrawGumpFrameRecord({128, 288, 451, 157, kPanelFrameArt, &frame, false});
    DrawGumpToBuffer(CopyPixels, kCrestArt, {286, 45}, frame.pixels.data(), kAccountScreen);

    AddLoginLabel(this, 250, 303, 320, 30, kLabelFont, kLabelHue, "Log in to Moravel");
    char version[64];
    std::snprintf(version, sizeof version, "MV Version %s.", kClientVersionText);
    AddLoginLabel(this, 283, 453, 360, 30, kSmallFont, kVersionHue, version);
    AddLoginLabel(this, 180, 343, 160, 30, kLabelFont, kLabelHue, "Account Name");
    accountField = MakeField(this, 328, 343, 0, 100009);
    AddLoginLabel(this, 180, 383, 140, 30, kLabelFont, kLabelHue, "Password");
    passwordField = MakeField(this, 328, 383, 2, 100010);
    passwordField->masked = 1;
    // MakeField has already drawn the field unmasked, so setting the mask needs a second Redraw.
    passwordField->Redraw();
    CGumpManager::KillFocus();
    CGumpManager::SetFocus(passwordField);

    // The check box: a panel opened without the remembered password keeps it off and disabled
    // (only the configuration file or the options screen turn it on again).
    Login::State& s = Login::state();
    // The setting is copied once, and the flag, the label and the check box below all follow this
    // copy.
    s.rememberAtOpen = g_settings.RememberAcctPW;
    int32_t saveHue = kSaveHue;
    if (s.rememberAtOpen) {
        // Clearing the flag lets a later opening with the setting off write its three directives
        // again. Two openings in a row with it off write them only the first time.
        s.passwordSavingOff = false;
    } else {
        // Written once: while the flag stands, the settings already say so.
        if (!s.passwordSavingOff) {
            saveMainConfigDirective(ConfigKey::RememberAcctPW, "no");
            saveMainConfigDirective(ConfigKey::AcctPassword, "");
            saveMainConfigDirective(ConfigKey::NumPassTries, "-1");
        }
        s.passwordSavingOff = true;
        saveHue = kDisabledHue;
    }
    g_login.dontRememberPassword = s.passwordSavingOff;
    AddLoginLabel(this, 348, 419, 320, 30, kSmallFont, saveHue, "Save Password");
    saveToggle =
        new CToggleControlGump(328, 417, 0, kToggleOff, kToggleOn, kToggleFont, kSaveHue, "", s.rememberAtOpen, 0, 0);
    saveToggle->tooltipNumber = 1053;
    // The box opens either checked and enabled or unchecked and disabled; the greyed label hue
    // chosen above matches the second case.
    saveToggle->disabled = s.rememberAtOpen ? 0 : 1;
    saveToggle->Redraw();
    CGumpManager::AddGump(saveToggle, this);

    okArrow = new CButtonGump(610, 445, 0, CButtonGump::kPush, 0, &BtnAcctLoginOK, kArrowUp, kArrowPressed, 0);
    okArrow->hoverArt = kArrowHover;
    okArrow->tooltipNumber = 100008;
    // Only the timing is set here; Update supplies or removes the blink art.
    okArrow->blinkPeriod = kArrowBlinkPeriod;
    okArrow->blinkLength = kArrowBlinkLength;
    CGumpManager::AddGump(okArrow, this);

    AddLoginScreenButtons(this);
}

CAcctLoginGump::~CAcctLoginGump() = default;

void CAcctLoginGump::Draw(const Rect& dirty) {
    if (!visible) return;
    CGump::Draw(dirty);
}

// The whole 640 by 480 rectangle counts, whatever the art shows: x runs from 0 to 639 and y from 0
// to 479.
bool CAcctLoginGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CAcctLoginGump::HandleLButtonDown(int32_t, int32_t) { BringToFront(this, 0); }
void CAcctLoginGump::HandleLButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }
void CAcctLoginGump::HandleRButtonUp(int32_t, int32_t) { MouseManager::ReleaseCaptureOf(this); }

// The focus has to be read before KillFocus clears it. Anything but the account field counts as
// the password field, so Tab with the focus elsewhere leads to the account field.
void CAcctLoginGump::OnTab() {
    BringToFront(this, 1);
    const bool accountHad = CGumpManager::GetFocus() == accountField;
    CGumpManager::KillFocus();
    CHoverInputControlGump* from = accountHad ? accountField : passwordField;
    CHoverInputControlGump* to = accountHad ? passwordField : accountField;
    from->selected = 0;
    from->Redraw();
    to->selected = 1;
    CGumpManager::SetFocus(to);
    to->Redraw();
}

void CAcctLoginGump::OnOK() { BtnAcctLoginOK(this); }
void CAcctLoginGump::OnCancel() { BtnAcctLoginCancel(this); }

// Comparing with the two field pointers is what makes the static_cast valid. Only the selected
// marks change here, not the focus, and a click on the field already selected redraws nothing.
void CAcctLoginGump::OnControlClicked(CGump* control) {
    if (control != accountField && control != passwordField) return;
    auto* clicked = static_cast<CHoverInputControlGump*>(control);
    if (clicked->selected) return;
    CHoverInputControlGump* other = clicked == accountField ? passwordField : accountField;
    clicked->selected = 1;
    other->selected = 0;
    clicked->Redraw();
    other->Redraw();
}

uint32_t CAcctLoginGump::MsUntilTickWork(uint32_t now) { return ChildrenMsUntilTickWork(now); }

// The blink art is set before the children are updated, so the arrow's own Update in the same pass
// sees the current state of the fields.
void CAcctLoginGump::Update() {
    // The arrow blinks only when a login is possible.
    okArrow->blinkArt = accountField->textLength() > 0 && passwordField->textLength() > 0 ? kArrowHover : 0;
    for (CGump* c = firstChild; c;) {
        // The next sibling is read first, so the walk can go on even if a child leaves the list
        // during its own Update.
        CGump* next = c->nextSibling;
        c->Update();
        c = next;
    }
}

void CAcctLoginGump::OnClose() {
    // The handle is cleared only while it names this panel; closing an old panel leaves a newer
    // one registered.
    if (Login::state().acctLogin == handle()) Login::state().acctLogin.reset();
}
