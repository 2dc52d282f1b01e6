// The push button of every window: a child gump that shows a gump-art picture for its state (up,
// down, hovered, disabled, blinking), follows the left button and runs a callback with its parent
// window. One class, three behaviours chosen at construction: push (acts on release), toggle
// (flips its checked state on release and tells the parent) and repeat (acts on press, then keeps
// acting on the mouse manager's idle calls while held); any other kind only tracks the pressed flag.
//
// The face is drawn into the button's own frame bitmap of the current state, which the base class
// then copies over the screen. An owner that sets ownBitmaps fills both frames itself instead.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

// Bound to a button; receives the button's parent window (null for a button without one).
using ButtonCallback = void (*)(CGump* parent);

class CButtonGump : public CGump {
  public:
    static constexpr int32_t kPush = 0;
    static constexpr int32_t kToggle = 1;
    static constexpr int32_t kRepeat = 2;
    // Idle calls between the press of a repeat button and its second action.
    static constexpr int32_t kRepeatDelay = 5;
    // Hue of a disabled button's art.
    static constexpr int32_t kDisabledHue = 960;

    // Position relative to the parent; the size is the up art's, or the down art's when the up art
    // is 0. state is the first frame shown (0 up or unchecked, 1 down or checked). value says when
    // the button is live: 1 only while its window is minimised, 0 only while it is not.
    CButtonGump(int32_t x, int32_t y, int32_t unused, int32_t kind, int32_t state, ButtonCallback callback,
                int32_t upArt, int32_t downArt, int32_t value);
    // A button without art over the inclusive rectangle; the width is raised to an even number.
    // The owner clears pixelHitTest, or sets ownBitmaps and fills the two frames (each a bitmap of
    // the button's size).
    static CButtonGump* FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t unused, int32_t kind,
                                 int32_t state, ButtonCallback callback, int32_t value);
    ~CButtonGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseIdle() override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return blinkArt != 0 ? 0 : kNoTickWork; }  // the blink counts ticks
    bool IsButtonGump() override { return true; }
    int32_t GetButtonValue() override { return value; }

    // The state is the current frame: 0 up or unchecked, 1 down or checked.
    int32_t state() const { return currentFrame; }

    // What Draw shows now: the art number (0: nothing) and whether it is hued as disabled.
    // ownBitmaps shows the frame itself and answers art 0.
    struct Face {
        int32_t art = 0;
        bool disabledHue = false;
        friend bool operator==(const Face&, const Face&) = default;
    };
    Face CurrentFace() const;
    // Draws the current face into the current frame (nothing to do for ownBitmaps).
    void RenderFace();

    int32_t kind = kPush;
    int32_t repeatCountdown = 0;
    int32_t parentValue = 0;
    int32_t downArt = 0;
    int32_t hoverArt = 0;  // 0: none
    int32_t blinkPeriod = 10;
    int32_t blinkLength = 1;
    int32_t blinkArt = 0;  // 0: no blinking
    int32_t passesValue = 0;
    int32_t disabled = 0;
    int32_t value = 0;
    int32_t ownBitmaps = 0;
    int32_t hovered = 0;
    int32_t pixelHitTest = 1;
    ButtonCallback callback = nullptr;
    int32_t pressed = 0;
    int32_t blinkOn = 0;
    int32_t updateCount = 0;

  private:
    CButtonGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, int32_t state,
                ButtonCallback callback, int32_t upArt, int32_t downArt, int32_t value);
    // Copies parentValue into the parent when asked to, then runs the callback. True when the
    // button is still open afterwards (the callback may have closed its window).
    bool Fire();

    // What each frame holds, so that an unchanged face is not drawn again.
    Face rendered_[2];
};
