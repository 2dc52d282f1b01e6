// A picture gump of one frame: cleared to 0 and filled from given pixels or a gump art, with a
// tag for its maker. It is never hit, so it never stands between the mouse and what lies under
// it: the resize outline's edges and the weather particles are such gumps.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CDumbGump : public CGump {
  public:
    // pixels: width x height (row stride = width), or null; art: a gump art, or -1 for none.
    CDumbGump(int32_t x, int32_t y, CGump* parent, int32_t width, int32_t height, int32_t tag,
              const uint16_t* pixels = nullptr, int32_t art = -1);
    bool HitTest(int32_t x, int32_t y) override { return (void)x, (void)y, false; }

    // The one frame's picture (never null after construction, but empty for a size of 0).
    Bitmap16& picture() { return *frames[0]; }

    int32_t tag = 0;
};
