// The options screen (shell): one of a kind, held in CGumpManager::Singles().options; made by
// OpenGump art 5000, which links it.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class OptionsGump : public CGump {
  public:
    static constexpr int32_t kArt = 5000, kSecondArt = 5001;
    OptionsGump();
    bool IsOptionsGump() override { return true; }
};

// Allocates and builds the options screen; the caller links it.
CGump* NewOptionsGump();
