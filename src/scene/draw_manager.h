// The draw manager's pixel half: the per-rectangle draw pass over the cell lists, picking of
// the item under a screen point, and the art reloads that re-key or re-dirty listed items. The
// lists themselves are world/draw_map.h; the run-list operations are scene/run_lists.h.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CDrawItem;

namespace DrawManager {
void startup();
// Draw every visible item touching rect (view pixels) into SceneView::CurrentTarget().
void drawRect(const Rect& rect);
// The frontmost item whose drawn pixels cover view point (x, y), or null.
CDrawItem* getObjectAtScreenPoint(int32_t x, int32_t y, bool excludeLand);
CDrawItem* getNearestLandAt(int32_t x, int32_t y);
void invalidateLandArt(uint16_t landId);
void reloadStaticArt(int32_t artId);
}  // namespace DrawManager
