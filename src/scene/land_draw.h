// The ground in the scene: the rectangles (world pixels) and the drawing of flat and stretched
// land tiles; a stretched tile's rectangle also sets its triangles, their highest corners, its
// corner light and whether it faces away. Drawn into SceneView::CurrentTarget(), clipped to rect
// (view pixels). Main thread only.
#pragma once

#include "core/gfx/geometry.h"

class CLandTile;
class CStretchedLandTile;

namespace LandDraw {
void ComputeFlatRect(CLandTile* tile);
void DrawFlat(CLandTile* tile, const Rect& rect);
void ComputeStretchedRect(CStretchedLandTile* tile);
void DrawStretched(CStretchedLandTile* tile, const Rect& rect);
}  // namespace LandDraw
