// Statics and items in the scene: the draw mode of each object (the mode-to-handler table),
// piles, censored body parts, translucent and hued art, and the pixel test picking uses.
#pragma once
#include <cstdint>

class CObj;

namespace ItemDraw {
// Whether the object's drawn art covers (dx, dy) from its rectangle's corner (a pile also at
// (dx - 5, dy - 5)); an object without art answers the land diamond.
bool HitTest(CObj* object, int32_t dx, int32_t dy);
}  // namespace ItemDraw
