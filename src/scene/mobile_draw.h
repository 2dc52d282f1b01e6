// Mobiles and corpses in the scene: the action and pose of a body's animation, mirroring, the
// anchor and rectangle, the worn layers in their drawing order, hues and shadows.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CCorpse;
class CMobile;

namespace MobileDraw {
// A mobile's rectangle (world pixels: the current frame with what it wears, its shadow and its
// effects) into screenRect, with its anchor row and cell shift; the drawing, clipped to rect
// (view pixels); the seated picture drawn, or (clip null) hit-tested at world point (hitX, hitY),
// false when the mobile is not seated.
void ComputeScreenRect(CMobile* mobile);
void Draw(CMobile* mobile, const Rect& rect);
bool DrawSitting(CMobile* mobile, const Rect* clip, int32_t hitX, int32_t hitY);
// The same for a corpse's pose and the items it held.
void ComputeCorpseRect(CCorpse* corpse);
void DrawCorpse(CCorpse* corpse, const Rect& rect);

// Pixel-exact hit tests at world pixel (x, y): the body's current frame (and the worn layers of
// a human), a seated mobile through its seated picture; a corpse's pose frame.
bool HitTest(CMobile* mobile, int32_t x, int32_t y);
bool HitTestCorpse(CCorpse* corpse, int32_t x, int32_t y);
}  // namespace MobileDraw
