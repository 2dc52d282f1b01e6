// The circle of transparency: around the player, objects in front of it are drawn see-through
// (and not picked) so that the player stays visible behind walls and trees.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CObj;

namespace CircleTrans {
bool IsOn();
// Whether the object lies in the circle (drawn blended, skipped by picking).
bool Covers(CObj* object);
// The circle's rectangle in view pixels (empty while off).
Rect ScreenRect();
}  // namespace CircleTrans
