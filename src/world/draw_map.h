// The draw map: the 64 x 64 table of cell lists around the view centre, the fixed back-to-front
// order of the 1977 window cells that can show on screen, and the upkeep of the table when the
// centre moves (the purge of the slots that enter the window). The scene draws and picks from
// these lists; the world reads them for walking, line of sight and roofs.
#pragma once
#include <array>
#include <cstdint>

#include "core/gfx/geometry.h"
#include "world/draw_item.h"

namespace DrawManager {
constexpr int32_t kDrawOrderCells = 1977;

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

}  // namespace DrawManager
