// The quest pointer: an arrow window that points at one world position. One of a kind: the gump
// manager's Singles().pointer holds it, and CGumpManager::ShowPointerGump moves or hides it.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CPointerGump : public CGump {
  public:
    // Points at world cell (x, y); `show` picks the visible form.
    CPointerGump(int32_t x, int32_t y, int32_t show);
    bool IsPointerGump() override { return true; }
    bool IsDisposable() override { return false; }

    int32_t pointX = 0, pointY = 0;  // the world cell pointed at
    int32_t showKind = 0;
};
