// The mouse as the windows reach it (gumps/gump_mouse.h): the mouse manager's capture, cursor
// kinds and position, the key path's modifiers and the window routing's cursor per window kind.
// The program installs it at start-up with CGumpManager::SetMouse. Main thread only.
#pragma once
#include "gumps/gump_mouse.h"

GumpMouse& WindowMouseImpl();
