/*
 * Logs that the draw manager is starting and sets up no state.
 */
#include "world/draw_manager.h"

#include "core/mv_report.h"

namespace DrawManager {
void clearMap() { }
void startup() { MVReport::outputText("DrawManager::startup: begin.\n"); }
}  // namespace DrawManager
