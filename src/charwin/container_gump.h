// The window of one container item: its gump art with the contained items drawn over it. The
// container's window slot points back here; the world asks it to redraw an item's place when
// the item enters or leaves.
#pragma once
#include <cstdint>

#include "gumps/gump.h"
#include "world/obj_handle.h"

class CContainerObj;
class CItemObj;

class CContainerGump : public CGump {
  public:
    CContainerGump(int32_t x, int32_t y, CGump* parent, CObj* owner, int32_t frameCount, int32_t width, int32_t height,
                   int32_t art);

    bool IsContainerGump() override { return true; }

    // The place of one contained item (its position and art size), clamped to the window.
    static void RedrawItem(CContainerGump* window, CItemObj* item);
    // The background and the contained items inside area (window coordinates).
    static void RedrawArea(CContainerGump* window, const Rect& area);

    // The container shown, or null once it is gone.
    CContainerObj* ownerContainer() const;

    ObjHandle itemUnderMouse;  // the contained item under the mouse (cleared when it goes)
};
