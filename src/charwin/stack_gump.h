// The amount window for lifting part of a pile: a slider and a typed amount over gump art 2140,
// confirmed by its OK button or Enter (BtnStackOK lifts that many). It opens following the mouse
// (move mode, holding the capture) until the first button release. Its item is kept as an owner
// handle; the item's stack-window link points back here while it lives.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CThumbGump;

class CStackGump : public CGump {
  public:
    static constexpr int32_t kArt = 2140;
    static constexpr int32_t kThumbArt = 2117, kThumbHoverArt = 2118;
    static constexpr int32_t kOkUpArt = 2141, kOkDownArt = 2142, kOkHoverArt = 2076;
    static constexpr int32_t kThumbX = 28, kThumbY = 16, kThumbTrackEnd = 136;
    static constexpr int32_t kOkX = 102, kOkY = 37;
    static constexpr int32_t kTextX = 29, kTextY = 42;
    static constexpr int32_t kFont = 1;
    static constexpr uint16_t kTextHue = 902;
    // OpenGump places it at (mouse x - 50, mouse y - 37).
    static constexpr int32_t kWidth = 100, kHeight = 74;

    CStackGump(int32_t x, int32_t y, CObj* item);
    ~CStackGump() override;

    void OnClose() override;  // the item's stack-window link cleared
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;  // closes, lifts nothing
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void OnKey(uint32_t key) override;
    bool IsStackGump() override { return true; }

    // Move mode from now on, grabbed at the window's centre, holding the mouse capture.
    void BeginMove();
    // The frame anew: art, amount text and, while focused, the caret. The flag is not used.
    static void Redraw(CStackGump* window, int32_t flag);

    CThumbGump* Slider() const;

    int32_t moving = 0;
    int32_t edited = 0;
    int32_t amount = 0;
    int32_t fullAmount = 0;
    char amountText[8] = {};
    GumpHandle slider;
};
