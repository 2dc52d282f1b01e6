// Statics and items in the scene: the draw mode of each object (the mode-to-handler table),
// piles, censored body parts, translucent and hued art, and the pixel test picking uses.
// Main thread only.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "core/gfx/span_handlers.h"

class CObj;
class CPreviewObj;

namespace ItemDraw {
// The object's rectangle (world pixels) from its art into screenRect: a pile is 5 pixels larger,
// an object without art the land diamond, a damaged one empty.
void ComputeScreenRect(CObj* object);
// The object drawn clipped to rect (view pixels) into SceneView::CurrentTarget(); the preview's
// objects translucent.
void Draw(CObj* object, const Rect& rect);
void DrawPreview(CPreviewObj* object, const Rect& rect);

// Graphics that are never drawn nor picked.
bool IsNeverDrawn(int32_t graphic);

// The span handler of a draw mode (tile flags & 0x60008, with 2 for a hued object): every
// value the table does not name copies.
SpanHandler HandlerForMode(uint32_t mode);

// The art id an object is drawn with: its own, or the substitute of a censored body part; -1
// for none.
int32_t ArtIdOf(CObj* object);

// Whether the object's drawn art covers (dx, dy) from its rectangle's corner (a pile also at
// (dx - 5, dy - 5)); an object without art answers the land diamond.
bool HitTest(CObj* object, int32_t dx, int32_t dy);

// The serial of the item under the mouse that the game view highlights (0: none). The game
// view installs its answer; without one nothing is highlighted.
using OnObjectSource = uint32_t (*)();
void SetOnObjectSource(OnObjectSource source);

// Forget which bad items were already reported (tests).
void ResetReportsForTest();
}  // namespace ItemDraw
