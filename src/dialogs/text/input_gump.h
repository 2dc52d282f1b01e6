// The picture of the speech-entry line at the bottom of the game view: one line of text in the
// speech hue and font, 8-bit (an 8-bit font number) or UTF-16 (a unicode font number, the text in
// colour 1 of the hue), drawn into the gump's own frame. The line's owner (the speech line) makes
// it, links it with AddGump and hands it every change; the picture keeps no text of its own.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CInputGump : public CGump {
  public:
    // Rows of the line; the game view's width is its width.
    static constexpr int32_t kHeight = 20;
    static constexpr int32_t kMarginX = 2;

    CInputGump(const char* text, uint16_t hue, uint16_t font, bool unicode);
    CInputGump(const char16_t* text, uint16_t hue, uint16_t font);
    ~CInputGump() override;
    bool IsInputGump() override { return true; }
    bool IsDisposable() override { return false; }
    bool UsesGameAreaOffset() override { return true; }

    // Render the line anew (null text: an empty line). A text wider than the line shows its end,
    // where the caret is. The gump follows the game view's size at every call.
    static void Redraw(CInputGump* gump, const char* text, uint16_t hue, uint16_t font);
    static void RedrawUnicode(CInputGump* gump, const char16_t* text, uint16_t hue, uint16_t font);

    bool unicode = false;

  private:
    // Places the line at the bottom of the game view and sizes (and clears) the frame.
    Bitmap16* Prepare();
};
