// The draggable thumb of a scroll bar: a gump-art picture that slides along one axis between two
// limits (in its window's coordinates) and reports its place to the window while it is dragged
// and when it is let go. Windows also place it themselves when their content scrolls otherwise.
//
// Positions handed to the window are the thumb's coordinate along its axis minus the lower limit,
// within 0..range, range being the upper limit minus the lower one; a track no longer than the
// thumb has range 0 and keeps the thumb at its lower limit.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/gump.h"

class CThumbGump : public CGump {
  public:
    // At (x, y) in the parent's coordinates; the track runs from there to trackEnd along the axis,
    // so the upper limit is trackEnd minus the art's extent.
    CThumbGump(int32_t x, int32_t y, int32_t vertical, int32_t trackEnd, int32_t unused, int32_t art);
    ~CThumbGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override {}
    bool IsThumbGump() override { return true; }

    // Places the thumb at value / range of its track (value == range lands on the upper limit);
    // range <= 0 puts it on the lower limit. Redraws nothing.
    void SetPosition(int32_t value, int32_t range);
    // The journal's thumb: entries are measured wrapped in font 0 to the text area's width
    // (right - left + 1); the thumb stands at the share of the total height above the first
    // visible entry plus the offset into it. No entries (or no height): the lower limit.
    void SetPositionFromTextList(const std::vector<std::string>& entries, int32_t left, int32_t right,
                                 int32_t firstVisible, int32_t offset);

    // What the window hears: see the top of this file.
    int32_t Position() const;
    int32_t Range() const;

    // The art drawn now: the hover art while hovered (when there is one), else the normal art.
    int32_t ShownArt() const { return hovered && hoverArt != 0 ? hoverArt : gumpArt; }

    int32_t vertical = 0;
    int32_t hovered = 0;
    int32_t minX = 0, maxX = 0;
    int32_t minY = 0, maxY = 0;
    uint16_t hoverArt = 0;  // 0: none
    int32_t dragging = 0;

  private:
    // Moves the thumb to (nx, ny) kept within its limits (the lower limit wins on an empty track).
    void PlaceAt(int64_t nx, int64_t ny);

    int32_t frameArt_ = -1;  // the art the frame holds
};
