#include "world/path_manager.h"

#include "core/app/mv_report.h"

namespace PathManager {
void startup() { MVReport::outputText("PathManager::startup: begin.\n"); }
void shutdown() { MVReport::outputText("PathManager::shutdown: begin.\n"); }
}  // namespace PathManager

void StepAlongPath() {}
