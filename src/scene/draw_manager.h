// The draw manager's pixel half: the per-rectangle draw pass over the cell lists, picking of
// the item under a screen point, and the art reloads that re-key or re-dirty listed items. The
// lists themselves are world/draw_map.h; the run-list operations are scene/run_lists.h.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CDrawItem;
class CLandTile;
class CMobile;
class CObj;

namespace DrawManager {
void startup();
// Draw every visible item touching rect (view pixels) into SceneView::CurrentTarget().
// Within one redraw pass the rectangles after the first walk only the cells whose items can
// touch them.
void drawRect(const Rect& rect);
// How many cell lists the last drawRect walked.
int32_t CellsWalked();
// The frontmost item whose drawn pixels cover view point (x, y), or null.
CDrawItem* getObjectAtScreenPoint(int32_t x, int32_t y, bool excludeLand);
CDrawItem* getNearestLandAt(int32_t x, int32_t y);
void invalidateLandArt(uint16_t landId);
void reloadStaticArt(int32_t artId);
// The roof level anew from what lies over and in front of the player (a floor over its head, a
// roof in front and the roof pieces joined to it), and the foliage that hides the player; the
// whole view is redrawn when the level changed. After the player is placed or steps.
void updateRoofClip();
// The foliage groups: the pieces of one tree or bush fade together. -1 outside every group.
int32_t FoliageGroup(int32_t graphic);
// Whether a listed item is left out of the drawing: land above the ground clip; an object above
// the roof level or the ground clip, a roof piece under a roof, an internal object, foliage in
// front of the player (worked out in the roof pass, else the cached answer); a mobile under a
// floor. Every unlisted item is culled.
bool IsLandCulled(CLandTile* tile);
bool IsObjCulled(CObj* object);
bool IsMobileCulled(CMobile* mobile);
}  // namespace DrawManager
