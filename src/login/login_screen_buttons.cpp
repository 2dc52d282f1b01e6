/*
 * Builds the buttons shared by the front-end screens from constant rows, plus plain text labels.
 * The public button functions hand their row to Add, which creates the gump and links it under the
 * parent; clicks then run the callbacks declared in login_actions.h. A null parent yields a null
 * button, so AddLoginScreenButtons needs no check of its own.
 */
#include "login/login_screen_buttons.h"

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "login/login_actions.h"

namespace {

// The art order is up, pressed, hover, not numeric: the account page row holds 5516, 5518, 5517,
// so 5518 is the pressed art and 5517 the hover art.
struct ScreenButton {
    int32_t x, y;
    int32_t up, pressed, hover;
    ButtonCallback callback;
    int32_t tooltip;
};

constexpr ScreenButton kAccountPage{14, 268, 5516, 5518, 5517, &BtnOpenAccountPage, 100003};
constexpr ScreenButton kHomePage{14, 146, 5519, 5521, 5520, &BtnOpenPortalPage, 100000};
constexpr ScreenButton kQuit{555, 4, 5513, 5515, 5514, &BtnQuitProgram, 100011};
constexpr ScreenButton kSignUpPage{14, 205, 5522, 5524, 5523, &BtnOpenRegistrationPage, 100001};
constexpr ScreenButton kSupportPage{14, 434, 5525, 5527, 5526, &BtnOpenSupportPage, 100002};
constexpr ScreenButton kReplayIntro{14, 386, 5510, 5512, 5511, &BtnReturnToMainMenu, 100005};

CButtonGump* Add(CGump* parent, const ScreenButton& b) {
    if (!parent) return nullptr;
    auto* button = new CButtonGump(b.x, b.y, 0, CButtonGump::kPush, 0, b.callback, b.up, b.pressed, 0);
    // The constructor call carries only the up and pressed art, so hover art and tooltip are set
    // before the button joins its parent.
    button->hoverArt = b.hover;
    button->tooltipNumber = b.tooltip;
    CGumpManager::AddGump(button, parent);
    return button;
}

}  // namespace

CButtonGump* AddAccountPageButton(CGump* parent) {
    CButtonGump* b = Add(parent, kAccountPage);
    if (b) b->disabled = 1;  // shown greyed; a click does nothing
    return b;
}
CButtonGump* AddHomePageButton(CGump* parent) { return Add(parent, kHomePage); }
CButtonGump* AddQuitButton(CGump* parent) { return Add(parent, kQuit); }
CButtonGump* AddSignUpPageButton(CGump* parent) { return Add(parent, kSignUpPage); }
CButtonGump* AddSupportPageButton(CGump* parent) { return Add(parent, kSupportPage); }
CButtonGump* AddReplayIntroButton(CGump* parent) {
    // The null test must come first because the second test calls through parent.
    if (!parent || !parent->IsAcctLoginGump()) return nullptr;
    return Add(parent, kReplayIntro);
}

void AddLoginScreenButtons(CGump* parent) {
    AddAccountPageButton(parent);
    AddHomePageButton(parent);
    AddQuitButton(parent);
    AddSignUpPageButton(parent);
    AddSupportPageButton(parent);
    AddReplayIntroButton(parent);
}

CInputControlGump* AddLoginLabel(CGump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t font,
                                 int32_t hue, const char* text) {
    auto* label = new CInputControlGump(x, y, 0, width, height, InputControl::kChoice, CInputControlGump::kMaxChars,
                                        font, hue, 0, 0, 0);
    label->SetText(text ? text : "");
    label->Redraw();
    // Without a parent the label is not linked here, and the returned pointer is left to the
    // caller.
    if (parent) CGumpManager::AddGump(label, parent);
    return label;
}
