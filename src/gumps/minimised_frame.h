// Windows that minimise to their frame 1: minimised, the window shows frame 1 at its minimised
// size without its children; otherwise frame 0 with them.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CGump;

// The base drawing of such a window, each call choosing the frame by the minimised flag; the
// window's frame, size and children are as they were afterwards.
void DrawMinimisableWindow(CGump& g, const Rect& dirty);
// A point on a drawn pixel of the shown frame, or (not minimised) on a visible child.
bool HitMinimisableWindow(CGump& g, int32_t px, int32_t py);
