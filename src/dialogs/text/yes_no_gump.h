// The question dialog: a modal window with a text and yes / no buttons whose callbacks get the
// dialog as their parent.
#pragma once
#include <string>

#include "controls/button_gump.h"
#include "gumps/gump.h"

class CYesNoGump : public CGump {
  public:
    static constexpr uint16_t kArt = 2070, kYesArt = 2074, kNoArt = 2071;
    // Centred on the screen; makes itself the manager's modal gump (cleared again on destruction).
    CYesNoGump(const char* text, ButtonCallback yes, ButtonCallback no, CGump* owner);
    ~CYesNoGump() override;

    std::string text;
    GumpHandle owner;
};
