// The horizontal slider of the profession screen: a track of three art pieces (213, 214 three
// times, 215) with a thumb (art 216) that travels 96 pixels, and the group that ties three sliders
// to a fixed total, moving the other two when one is dragged.
//
// A value maps onto the travel from the slider's minimum: the thumb stands at
// (value - minimum) x 96 / (maximum - minimum), and a thumb at x reads back as
// minimum + x x (maximum - minimum) / 96, so a stat slider of 10..45 shows 10 at the left end. A
// slider whose maximum equals its minimum does not move.
//
// The group is no gump: its owner (the screen) keeps it and deletes it before its sliders go. The
// sliders know their group by pointer and the group knows its sliders by pointer; both belong to
// the same screen. Main thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "controls/simple_button_gump.h"
#include "gumps/gump.h"

class CSliderGroup;
class CSliderThumbGump;

namespace SliderArt {
constexpr int32_t kLeft = 213, kMiddle = 214, kRight = 215, kThumb = 216;
constexpr int32_t kTravel = 96;
}  // namespace SliderArt

class CSliderGump : public CGump, public CNotifyTarget {
  public:
    // Track drawn, thumb made at (0, 0) and linked as the child. The owner sets kind, group, range
    // and value, then places the thumb.
    CSliderGump();
    ~CSliderGump() override;

    void DrawTrack();
    // The thumb moved to x: the value it reads, then the group's balance.
    void Notify(int32_t thumbX) override;
    // The thumb's x for the value.
    int32_t ThumbXForValue() const;
    // Moves the thumb to where the value puts it (its y unchanged).
    void PlaceThumb();
    // Sets the value (clamped to the range) and places the thumb.
    void SetValue(int32_t v);

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    bool IsDisposable() override { return false; }

    CSliderThumbGump* thumb = nullptr;
    int32_t kind = 0;
    CSliderGroup* group = nullptr;
    int32_t minimum = 0, maximum = 100, value = 0;
};

class CSliderThumbGump : public CGump {
  public:
    explicit CSliderThumbGump(CSliderGump* slider);
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    bool IsDisposable() override { return false; }
    void Redraw();

    CSliderGump* slider = nullptr;
    uint8_t dragging = 0;
    int32_t grabX = 0;
};

class CSliderGroup : public CNotifyTarget {
  public:
    // total: the sum the group keeps; minimumTotal: below it the last step fills up; the owner hears
    // ownerValue after every move.
    CSliderGroup(int32_t total, int32_t minimumTotal, int32_t ownerValue, CNotifyTarget* owner);

    // Adds a slider (its group becomes this one).
    void AddSlider(CSliderGump* slider);
    CSliderGump* SliderOfKind(int32_t kind) const;
    // A slider of the group moved: balance the others, tell the owner.
    void Notify(int32_t kind) override;
    // Moves the sliders other than moved so that the values sum to the total again.
    void Balance(CSliderGump* moved);

    int32_t total = 0;
    int32_t minimumTotal = 0;
    int32_t ownerValue = 0;
    CNotifyTarget* owner = nullptr;
    int32_t lastKind = 0;
    std::vector<CSliderGump*> sliders;
};
