// The message box: a framed window on the frame set from gump art 2600 with a centred text (8-bit
// or UTF-16) and one button, in a small and a large layout. It centres itself (on the game view
// in the world, else on a 640 x 480 screen), links itself as a top-level gump, takes the keyboard
// focus and hands it back when it closes. Its button and Enter go through WaitingGumpHooks (the
// login flow installs its own: BtnWaitingCancel); the covered window is a handle, forgotten when
// that window goes. A large box with the busy flag runs the wait cursor while it is open.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CButtonGump;
class CWaitingGump;

// What the box's button (and Enter) does. The default shows the covered window again and closes
// the box; it cannot log out (the login flow's hook does, for boxes with logOutOnClose).
class WaitingGumpHooks {
  public:
    virtual ~WaitingGumpHooks() = default;
    virtual void OnButton(CWaitingGump* box);
};
void SetWaitingGumpHooks(WaitingGumpHooks* hooks);  // null: the defaults
WaitingGumpHooks& WaitingHooks();

class CWaitingGump : public CGump {
  public:
    static constexpr int32_t kArt = 2600;  // frame set base (its corner gives the sizes)
    static constexpr int32_t kButtonArt = 1150;  // busy: 1150 / 1152 / 1151; else 1153 / 1155 / 1154
    static constexpr int32_t kIdleButtonArt = 1153;
    static constexpr int32_t kLargeExtraWidth = 268, kLargeExtraHeight = 124;
    static constexpr int32_t kSmallExtraWidth = 115, kSmallExtraHeight = 33;
    static constexpr Rect kLargeTextRect{44, 44, 312, 168}, kSmallTextRect{44, 44, 159, 77};
    static constexpr int32_t kTextHue = 902, kLargeFont = 2, kSmallFont = 1;
    static constexpr size_t kTextBytes = 512;  // 511 bytes or 255 UTF-16 units and the terminator
    static constexpr size_t kMaxText = kTextBytes - 1, kMaxWideText = kTextBytes / 2 - 1;
    static constexpr int32_t kWaitCursor = 17;
    static constexpr uint32_t kEnter = 13;

    // x and y are not used (the box centres itself). wideText non-null: the box shows it (the
    // unicode flag) instead of text. Longer texts are cut to the buffer. The box links itself as
    // a top-level gump: callers do not AddGump it again.
    CWaitingGump(int32_t x, int32_t y, const char* text, CGump* covered, int32_t busy, int32_t large,
                 int32_t logOutOnClose, const char16_t* wideText);
    ~CWaitingGump() override;

    void Draw(const Rect& dirty) override;
    // Large: every point (it catches every click); small: its non-zero pixels.
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;  // moves the small layout only
    void OnKey(uint32_t key) override;  // Enter acts as the button
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    bool IsWaitingGump() override { return true; }
    void OnClose() override;

    // The button's rectangle in window coordinates (empty once hidden).
    Rect buttonRect() const;
    // A box that only waits ("Connecting... ", "Deleting character... "): the button is hidden.
    void HideButton();
    // What the button and Enter do: WaitingHooks().OnButton(this).
    void PressButton();

    int32_t large = 0;
    int32_t logOutOnClose = 0;
    std::string text;  // at most 511 bytes
    std::u16string wideText;  // at most 255 units
    GumpHandle covered;  // the window the box stands for (hidden by the caller)
    int32_t busy = 0;
    int32_t waitCursor = 0;  // the box started the wait cursor
    uint8_t unicode = 0;
    CButtonGump* button = nullptr;  // the first child

  private:
    void Render();
    GumpHandle previousFocus_;
    int32_t dragging_ = 0;
    Point grab_;
};
