#include "world/map_manager.h"

#include "core/app/mv_report.h"

namespace MapManager {
void startup() { MVReport::outputText("MapManager::startup: begin.\n"); }
}  // namespace MapManager
