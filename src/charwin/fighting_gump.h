// The fighting style window: two exclusive picture toggles for the two styles; the first comes
// with two settings from 0 to 100, each a slider with two arrow buttons, shown only while it is
// chosen. Apply and OK send the choice with the war-mode message; there is one window at a time,
// made from a saved desktop record.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CThumbGump;
class CButtonGump;

namespace FightingGumpArt {
constexpr int32_t kBackground = 2110, kMinimised = 2131, kSlider = 2117, kSliderHover = 2118;
constexpr int32_t kFirstOff = 2111, kFirstOn = 2112, kFirstHover = 2113;
constexpr int32_t kSecondOff = 2114, kSecondOn = 2115, kSecondHover = 2116;
}  // namespace FightingGumpArt

class CFightingGump : public CGump {
  public:
    static constexpr int32_t kSliderTrackEnd = 197;
    CFightingGump(int32_t x, int32_t y);

    // The war-mode message with the player's war flag and the three values, one byte each.
    static void SendSettings(int32_t style, int32_t valueA, int32_t valueB);

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    void OnChildClicked(CGump* child) override;
    bool IsFightingGump() override { return true; }

    CThumbGump* SliderA() const;
    CThumbGump* SliderB() const;
    CButtonGump* FirstToggle() const;
    CButtonGump* SecondToggle() const;
    // 0..100 from a slider's place.
    static int32_t SliderValue(const CThumbGump* slider);
    bool SlidersShown() const;
    void ShowSliders(bool shown);
    // The values of the window into the settings and the message (Apply).
    void Apply();
    void ChooseSecond();

    int32_t pressed = 0, dragged = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    GumpHandle sliderA, sliderB, secondToggle, firstToggle;
    int32_t pressX = 0, pressY = 0;
};

void BtnFightingSliderALeft(CGump* parent);
void BtnFightingSliderARight(CGump* parent);
void BtnFightingSliderBLeft(CGump* parent);
void BtnFightingSliderBRight(CGump* parent);
void BtnFightingApply(CGump* parent);
void BtnFightingSelect(CGump* parent);
void BtnFightingOK(CGump* parent);
