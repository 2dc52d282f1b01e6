#include "scene/draw_manager.h"

#include "core/app/mv_report.h"

namespace DrawManager {
void startup() { MVReport::outputText("DrawManager::startup: begin.\n"); }
}  // namespace DrawManager
