// The amount window for lifting part of a stack: the amount entered, drawn with a caret while the
// window has the keyboard focus. The world gives it the capture and its drag point.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CStackGump : public CGump {
  public:
    // Centred on the mouse by OpenGump (mouse - half the size).
    static constexpr int32_t kWidth = 100, kHeight = 74;

    CStackGump(int32_t x, int32_t y, CObj* item);

    bool IsStackGump() override { return true; }
    void HandleRButtonUp(int32_t x, int32_t y) override;

    // Redraws the amount text (with its caret while focused).
    static void Redraw(CStackGump* window, int32_t flag);

    int32_t amount = 0;
    int32_t capture = 0;  // set to 1 by the world when it gives the window the mouse capture
};
