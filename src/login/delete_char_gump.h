// The delete confirmation of the character selection ("Permanently delete %s?"), centred on the
// game view; see play_char_gump.h for the behaviour the two confirmations share.
#pragma once
#include <cstdint>

#include "login/play_char_gump.h"

class CDeleteCharGump : public CharConfirmGump {
  public:
    static constexpr int32_t kArt = 2600, kButtonArt = 1150;

    CDeleteCharGump(const char* name, const char* password);
    ~CDeleteCharGump() override;

    bool HitTest(int32_t x, int32_t y) override { return (void)x, (void)y, true; }
    void OnOK() override;

    CButtonGump* okButton = nullptr;
    CButtonGump* cancelButton = nullptr;
};
