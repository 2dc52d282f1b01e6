// A modal message box over gump art 2600: a text, an optional button, the window it reports to.
// At (-1, -1) it centres itself (on the game view in the world, else on a 640 x 480 screen). It
// takes the keyboard focus when made and hands it back, and clears the manager's modal slot, when
// it closes.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CWaitingGump : public CGump {
  public:
    static constexpr int32_t kArt = 2600;
    static constexpr int32_t kMinWidth = 280, kMinHeight = 100;
    static constexpr int32_t kButtonWidth = 60, kButtonHeight = 20;

    // buttonKind 1: the OK-style button, 0: the cancel-style one. wideText, when given, is shown
    // instead of text.
    CWaitingGump(int32_t x, int32_t y, const char* text, CGump* notify, int32_t flag, int32_t buttonKind,
                 int32_t logOutOnClose, const char16_t* wideText);

    bool IsWaitingGump() override { return true; }
    bool IsDisposable() override { return false; }
    bool IsTransparent() override { return false; }
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void OnClose() override;

    // The button's rectangle in window coordinates (empty without a button).
    Rect buttonRect() const;
    // A box that only waits (the "Connecting... " box): no button is drawn or hit.
    void HideButton();

    std::string text;
    std::u16string wideText;
    GumpHandle notify;  // the window that is shown again when the box closes
    int32_t flag = 0;
    int32_t buttonKind = 0;
    int32_t logOutOnClose = 0;
    bool hasButton = true;

  private:
    void Render();
    GumpHandle previousFocus_;
};
