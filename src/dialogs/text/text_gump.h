// The journal window (shell): its art with the newest journal entries. Made by OpenGump art 7;
// one journal window is open at a time.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CTextGump : public CGump {
  public:
    static constexpr int32_t kArt = 7;
    static constexpr int32_t kLineHeight = 16;

    CTextGump(int32_t x, int32_t y);

    bool IsTextGump() override { return true; }

    // The first entry and offset such that the newest entries fill the window.
    void ScrollToNewest();
    // Redraws the frame and the visible entries.
    static void RedrawText(CTextGump* window, int32_t a, int32_t b);

    int32_t textLeft = 30, textRight = 270;
    int32_t textTop = 30;
    size_t firstEntry = 0;  // index into the journal
    int32_t pixelOffset = 0;
    GumpHandle thumb, lockToggle;
};
