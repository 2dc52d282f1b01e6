#include "world/region_manager.h"

#include "core/app/mv_report.h"

namespace RegionManager {
void startup() { MVReport::outputText("RegionManager::startup: begin.\n"); }
}  // namespace RegionManager
