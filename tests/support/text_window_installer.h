// The text and dialog windows for the scope (dialogs), as the program installs them at start-up:
// the death fade's windows.
#pragma once
#include "dialogs/text/text_windows.h"

namespace mvtest {

class ScopedTextWindows {
  public:
    ScopedTextWindows() { InstallTextWindows(); }
    ~ScopedTextWindows() { RemoveTextWindows(); }
    ScopedTextWindows(const ScopedTextWindows&) = delete;
    ScopedTextWindows& operator=(const ScopedTextWindows&) = delete;
};

}  // namespace mvtest
