// The small controls that report to their owner through one notification call instead of a button
// callback: the interface itself (CNotifyTarget) and CSimpleButtonGump, a three-state image button
// (normal, hover, pressed) that sends its value to its target on release. The profession screen's
// back button is one; the skills window's lock button derives from it.
//
// A target is the control's window or an object that window owns (a slider group): it outlives the
// control, which is unlinked with its window. A closed button tells nobody anything.
#pragma once
#include <cstdint>
#include <memory>

#include "gumps/gump.h"

class CNotifyTarget {
  public:
    virtual ~CNotifyTarget() = default;
    virtual void Notify(int32_t value) { (void)value; }
};

class CSimpleButtonGump : public CGump {
  public:
    // The size of the normal art; flags off; the frame drawn.
    CSimpleButtonGump(int32_t normalArt, int32_t hoverArt, int32_t pressedArt, CNotifyTarget* target, int32_t value);
    ~CSimpleButtonGump() override;

    // The art shown now: pressed, else hover, else normal.
    int32_t CurrentArt() const;
    // Clears the frame and copies the current art into it at (10, 7).
    void Redraw();

    // Draws the current art itself (not the frame) at the button's place, within the dirty area.
    void Draw(const Rect& dirty) override;
    // The first row and column do not count.
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    bool IsDisposable() override { return false; }

    CNotifyTarget* target = nullptr;
    int32_t value = 0;
    uint8_t pressed = 0;
    uint8_t hovered = 0;
    int32_t pressedArt = 0, hoverArt = 0, normalArt = 0;

  protected:
    // For derived classes: target none, value 0, the arts 0, one frame without pixels yet.
    CSimpleButtonGump();

  private:
    // The art last copied into face_, so an unchanged face is not drawn again.
    int32_t faceArt_ = -1;
    std::unique_ptr<Bitmap16> face_;
};
