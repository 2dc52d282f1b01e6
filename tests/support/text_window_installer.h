// The text and dialog windows for the scope (dialogs), as the program installs them at start-up:
// the journal, the message box and the question in the window factory, the death fade's windows
// and the barks' game view; and the options screen.
#pragma once
#include "dialogs/options/options_gump.h"
#include "dialogs/text/text_windows.h"
#include "gumps/window_factory.h"

namespace mvtest {

class ScopedTextWindows {
  public:
    ScopedTextWindows() { InstallTextWindows(); }
    ~ScopedTextWindows() { RemoveTextWindows(); }
    ScopedTextWindows(const ScopedTextWindows&) = delete;
    ScopedTextWindows& operator=(const ScopedTextWindows&) = delete;
};

class ScopedOptionsWindow {
  public:
    ScopedOptionsWindow() { RegisterOptionsWindow(); }
    ~ScopedOptionsWindow() { WindowFactory::SetMaker(OpenGumpArt::kOptions, nullptr); }
    ScopedOptionsWindow(const ScopedOptionsWindow&) = delete;
    ScopedOptionsWindow& operator=(const ScopedOptionsWindow&) = delete;
};

}  // namespace mvtest
