// The question dialog: a modal window on gump art 2070 with a text and yes / no buttons whose
// callbacks get the dialog as their parent. While it is open it is the manager's modal gump, so
// nothing else can be clicked; closing it gives the slot back. The creator links it (AddGump).
#pragma once
#include <cstdint>
#include <string>

#include "controls/button_gump.h"
#include "gumps/gump.h"

class CYesNoGump : public CGump {
  public:
    static constexpr uint16_t kArt = 2070, kYesArt = 2074, kNoArt = 2071;
    static constexpr Point kYesAt{100, 75}, kNoAt{37, 75};
    // The text's font (8-bit) and the margin it keeps from the dialog's sides.
    static constexpr int32_t kFont = 1, kTextMargin = 20, kTextTop = 20;
    // Size used when the art is missing, so that the question can still be answered.
    static constexpr int32_t kFallbackWidth = 180, kFallbackHeight = 100;

    // Centred on the screen; makes itself the manager's modal gump (cleared again on closing).
    CYesNoGump(const char* text, ButtonCallback yes, ButtonCallback no, CGump* owner);
    ~CYesNoGump() override;

    bool IsTransparent() override { return false; }
    void OnClose() override;

    CButtonGump* yesButton() const { return yes_; }
    CButtonGump* noButton() const { return no_; }

    std::string text;
    GumpHandle owner;  // the window that asked (may be gone by the time of the answer)

  private:
    void Render();
    CButtonGump* yes_ = nullptr;
    CButtonGump* no_ = nullptr;
};
