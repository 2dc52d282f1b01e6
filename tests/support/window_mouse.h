// The mouse manager as the windows' mouse (gumps/gump_mouse.h) for the scope, as the program
// installs it at start-up: for the tests of input and above whose windows ask for cursors and
// the capture.
#pragma once
#include "gumps/gump_mouse.h"
#include "input/window_mouse.h"

namespace mvtest {

class ScopedWindowMouse {
  public:
    ScopedWindowMouse() { CGumpManager::SetMouse(&WindowMouseImpl()); }
    ~ScopedWindowMouse() { CGumpManager::SetMouse(nullptr); }
    ScopedWindowMouse(const ScopedWindowMouse&) = delete;
    ScopedWindowMouse& operator=(const ScopedWindowMouse&) = delete;
};

}  // namespace mvtest
