// The picture of the speech-entry line at the bottom of the game view: one line of text in the
// speech hue and font, 8-bit or UTF-16, drawn into the gump's own frame.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CInputGump : public CGump {
  public:
    CInputGump(const char* text, uint16_t hue, uint16_t font, bool unicode);
    ~CInputGump() override;
    bool IsInputGump() override { return true; }

    static void Redraw(CInputGump* gump, const char* text, uint16_t hue, uint16_t font);
    static void RedrawUnicode(CInputGump* gump, const char16_t* text, uint16_t hue, uint16_t font);

    bool unicode = false;
};
