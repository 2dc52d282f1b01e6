// PLACEHOLDER bodies
#include "scene/draw_manager.h"

#include "core/app/mv_report.h"

namespace DrawManager {
void startup() { MVReport::outputText("DrawManager::startup: begin.\n"); }
void drawRect(const Rect& rect) { (void)rect; }
CDrawItem* getObjectAtScreenPoint(int32_t x, int32_t y, bool excludeLand) {
    return (void)x, (void)y, (void)excludeLand, nullptr;
}
CDrawItem* getNearestLandAt(int32_t x, int32_t y) { return (void)x, (void)y, nullptr; }
void invalidateLandArt(uint16_t landId) { (void)landId; }
void reloadStaticArt(int32_t artId) { (void)artId; }
}  // namespace DrawManager
