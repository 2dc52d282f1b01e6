// The item and character windows in the window factory for the scope (charwin), as the program
// registers them at start-up.
#pragma once
#include "charwin/object_windows.h"

namespace mvtest {

class ScopedObjectWindows {
  public:
    ScopedObjectWindows() { RegisterObjectWindows(); }
    ~ScopedObjectWindows() { RemoveObjectWindows(); }
    ScopedObjectWindows(const ScopedObjectWindows&) = delete;
    ScopedObjectWindows& operator=(const ScopedObjectWindows&) = delete;
};

}  // namespace mvtest
