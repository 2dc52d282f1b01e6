// The account-login panel inside the login screen: account and masked password fields, the
// "Save Password" check box (disabled when the panel opens without the remembered-password
// setting), the blinking arrow that logs in and the six login-screen buttons. Tab moves the focus
// between the two fields; the focus starts in the password field. The arrow and Enter run
// BtnAcctLoginOK on the panel, Escape BtnAcctLoginCancel.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CButtonGump;
class CHoverInputControlGump;
class CToggleControlGump;

class CAcctLoginGump : public CGump {
  public:
    static constexpr int32_t kArt = 1040;
    static constexpr int32_t kPanelFrameArt = 5054, kCrestArt = 1418;
    static constexpr int32_t kArrowUp = 5540, kArrowPressed = 5542, kArrowHover = 5541;
    static constexpr int32_t kToggleOff = 210, kToggleOn = 211;
    static constexpr int32_t kLabelHue = 847, kVersionHue = 846, kSaveHue = 902, kDisabledHue = 995;
    static constexpr int32_t kFieldHoverColour = 696, kFieldSelectedColour = 35;
    static constexpr int32_t kFieldChars = 16;
    static constexpr int32_t kArrowBlinkPeriod = 12, kArrowBlinkLength = 6;

    // Reads the remembered-password setting into Login::state().rememberAtOpen; without it sets
    // the password-saving-off flag and (unless that flag was already set) writes RememberAcctPW
    // "no", AcctPassword "" and NumPassTries "-1" to the main configuration file.
    CAcctLoginGump();
    ~CAcctLoginGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void OnChildClicked(CGump* child) override { (void)child; }
    void OnTab() override;
    void OnOK() override;
    void OnCancel() override;
    void OnControlClicked(CGump* control) override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t now) override;  // its nearest child's
    void OnChoiceFieldClicked(CGump* control) override { (void)control; }
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    bool IsAcctLoginGump() override { return true; }
    void OnClose() override;

    // Children, freed with the panel; read a field with ->text(), the toggle with ->checked.
    CButtonGump* okArrow = nullptr;
    CHoverInputControlGump* accountField = nullptr;
    CHoverInputControlGump* passwordField = nullptr;
    CToggleControlGump* saveToggle = nullptr;
};
