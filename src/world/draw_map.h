// The draw map: the 64 x 64 table of cell lists around the view centre, the fixed back-to-front
// order of the 1977 window cells that can show on screen, and the upkeep of the table when the
// centre moves (the purge of the slots that enter the window). The scene draws and picks from
// these lists; the world reads them for walking, line of sight and roofs.
#pragma once
#include <array>
#include <cstdint>

#include "core/gfx/geometry.h"

class CDrawItem;
class CObj;

namespace DrawMapThingie {
constexpr int32_t kSize = 64;
// [y & 63][x & 63] of the cell's map position; the head is the backmost item.
extern CDrawItem* table[kSize][kSize];
}  // namespace DrawMapThingie

// What the world's lists tell the scene: dirty areas, whole-view redraws and the light map.
// The scene implements it and installs it once at start-up; without one these do nothing.
class SceneHooks {
  public:
    virtual ~SceneHooks() = default;
    virtual void DirtyRect(const Rect& viewRect) { (void)viewRect; }
    virtual void InvalidateView() {}
    virtual void LightSourceAdded(CObj* object) { (void)object; }
    virtual void LightSourceRemoved(CObj* object) { (void)object; }
    virtual void RefreshRadar() {}
};

namespace DrawManager {
constexpr int32_t kDrawOrderCells = 1977;

void SetSceneHooks(SceneHooks* hooks);
SceneHooks& Scene();  // the installed hooks, or ones that do nothing

// The view corner: the world-pixel position of the game view's top-left corner.
Point ViewCorner();
void SetViewCorner(Point corner);

// The window cells (row x 64 + column) in back-to-front order; built once, never changed.
void buildDrawOrder();
const std::array<int32_t, kDrawOrderCells>& DrawOrder();

// Empty every slot (nothing released), window offsets 0, last corner (-128, -128).
void clearMap();
// Unlink and release every dynamic or land item of one slot / of all slots; statics and
// previews stay. The player's mobile is added back afterwards and the view invalidated.
void purgeCell(int32_t column, int32_t row);
void purgeMap();
// Bring the table up to date with the centre of the map manager (before new land is made).
void refreshScrolledCells();
int32_t WindowColumnOffset();
int32_t WindowRowOffset();
Point LastCorner();

// The frontmost item of the cell's list, or null; walk prevDraw toward the back.
CDrawItem* getLastInCell(int32_t x, int32_t y);
CDrawItem* getFirstInCell(int32_t x, int32_t y);

// Clip state read by culling and map code.
struct ClipState {
    int32_t groundClipOn = 0;
    int32_t groundClipLevel = 0;
    int32_t roofLevel = 127;  // 127: no roof
    int32_t roofLevelBeforeHead = 127;
    int32_t roofPass = 0;
    int32_t componentDrawing = 0;
};
ClipState& Clip();
}  // namespace DrawManager
