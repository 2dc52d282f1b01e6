// PLACEHOLDER bodies: the cell lists are being built.
#include "world/draw_map.h"

namespace DrawManager {
namespace {
std::array<int32_t, kDrawOrderCells> g_order{};
}  // namespace
void buildDrawOrder() {}
const std::array<int32_t, kDrawOrderCells>& DrawOrder() { return g_order; }
void clearMap() {}
void purgeCell(int32_t, int32_t) {}
void purgeMap() {}
void refreshScrolledCells() {}
int32_t WindowColumnOffset() { return 0; }
int32_t WindowRowOffset() { return 0; }
Point LastCorner() { return {-128, -128}; }
CDrawItem* getLastInCell(int32_t, int32_t) { return nullptr; }
CDrawItem* getFirstInCell(int32_t, int32_t) { return nullptr; }
}  // namespace DrawManager
