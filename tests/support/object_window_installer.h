// The item and character windows in the window factory for the scope (charwin), as the program
// registers them at start-up.
#pragma once
#include "charwin/object_windows.h"

namespace mvtest {

class ScopedObjectWindowFactory {
  public:
    ScopedObjectWindowFactory() { RegisterObjectWindows(); }
    ~ScopedObjectWindowFactory() { RemoveObjectWindows(); }
    ScopedObjectWindowFactory(const ScopedObjectWindowFactory&) = delete;
    ScopedObjectWindowFactory& operator=(const ScopedObjectWindowFactory&) = delete;
};

}  // namespace mvtest
