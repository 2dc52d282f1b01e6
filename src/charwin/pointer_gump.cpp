#include "charwin/pointer_gump.h"

#include "gumps/gump_manager.h"

// The arrow's pictures and its heading come with the quest-pointer window proper; until then the
// window keeps the point and its visibility, which the server's messages set.
CPointerGump::CPointerGump(int32_t x_, int32_t y_, int32_t show) : CGump(0, 0, nullptr, nullptr, 1, 0, 0) {
    debugName = "pointer gump";
    pointX = x_;
    pointY = y_;
    showKind = show;
    CGumpManager::Singles().pointer = handle();
}
