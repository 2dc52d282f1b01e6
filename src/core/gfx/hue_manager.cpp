#include "core/gfx/hue_manager.h"

#include "core/app/mv_report.h"

namespace HueManager {
void startup() { MVReport::outputText("HueManager::startup: begin.\n"); }
}  // namespace HueManager
