#include "dialogs/options/options_gump.h"

#include "gumps/gump_manager.h"
#include "gumps/window_art.h"

OptionsGump::OptionsGump() : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "options gump";
    gumpArt = kArt;
    const Size s = WindowArt::ArtSize(kArt);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, kArt);
    CGumpManager::Singles().options = handle();
}

CGump* NewOptionsGump() { return new OptionsGump(); }

void RegisterOptionsWindow() {
    WindowFactory::SetMaker(OpenGumpArt::kOptions, [](const OpenRequest&) { return NewOptionsGump(); });
}
