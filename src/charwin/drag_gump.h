// The picture of the lifted item that follows the mouse while it is held; made right after the
// lift request from the held-item record (world/object_manager.h).
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CDragGump : public CGump {
  public:
    CDragGump();

    bool IsDragGump() override { return true; }

    int32_t artId = -1;  // the item art shown, -1 for none
};
