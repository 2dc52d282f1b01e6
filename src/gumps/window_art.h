// A window's picture from one gump art: one frame of the window's own size into which the art is
// drawn (the item and character windows, the message boxes, the options screen, the login
// screens). Art sizes come from the data files, so a size beyond kMaxSide counts as missing art
// instead of a huge allocation.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CGump;

namespace WindowArt {
constexpr int32_t kMaxSide = 4096;

// The art's size, or 0 x 0 when it is missing or larger than kMaxSide on a side.
Size ArtSize(int32_t art);
// Gives the window one frame of its width x height (row pitch = width) and draws the art into
// it at (0, 0); a negative or missing art leaves the frame cleared.
void MakeFrame(CGump& gump, int32_t art);
// Clears the area of the frame (window coordinates, clamped to the window) and draws the art
// again inside it. Returns the clamped area (empty when nothing was redrawn).
Rect RedrawArea(CGump& gump, int32_t art, const Rect& area);
}  // namespace WindowArt
