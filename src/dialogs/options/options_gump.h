// The options screen (shell): one of a kind, held in CGumpManager::Singles().options; made by
// OpenGump art 5000, which links it.
#pragma once
#include <cstdint>

#include "gumps/gump.h"
#include "gumps/window_factory.h"

class OptionsGump : public CGump {
  public:
    static constexpr int32_t kArt = OpenGumpArt::kOptions, kSecondArt = OpenGumpArt::kOptionsSecond;
    OptionsGump();
    bool IsOptionsGump() override { return true; }
};

// Allocates and builds the options screen; the caller links it.
CGump* NewOptionsGump();
// The options screen as OpenGump makes it (art 5000, gumps/window_factory.h). Once at start-up.
void RegisterOptionsWindow();
