// A check box with an optional text label: one of up to six arts (unchecked, checked, their
// disabled and hovered forms) at the left of its frame and the label beside it, drawn once with
// the 8-bit fonts. A click flips it and tells the window (OnChildClicked).
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CToggleControlGump : public CGump {
  public:
    // The label goes to the right of the box (4 pixels apart), centred on the box's height; the
    // frame is as tall as the unchecked art, and its width is raised to an even number.
    CToggleControlGump(int32_t x, int32_t y, int32_t unused, int32_t uncheckedArt, int32_t checkedArt, int32_t font,
                       int32_t colour, const char* label, bool checked, int32_t disabledArt,
                       int32_t disabledCheckedArt);
    ~CToggleControlGump() override;

    // The box part of the frame again, for the current checked, hovered and disabled flags;
    // owners call it after writing checked or disabled.
    void Redraw();
    // The art Redraw puts in the box now.
    int32_t ShownArt() const;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleMouseIdle() override {}
    bool IsToggleControlGump() override { return true; }

    int32_t checkedArt = 0;
    int32_t disabledArt = 0;
    int32_t disabledCheckedArt = 0;
    int32_t hoverArt = 0;  // 0: no hover arts
    int32_t hoverCheckedArt = 0;
    int32_t pressed = 0;
    int32_t hovered = 0;
    uint8_t checked = 0;
    int32_t disabled = 0;
};
