#include "gumps/gump_manager.h"

#include "core/app/mv_report.h"

namespace CGumpManager {
void startup() { MVReport::outputText("CGumpManager::startup(): begin.\n"); }
void shutdown() { MVReport::outputText("CGumpManager::shutdown(): begin.\n"); }
void Update() {}
void UpdateDesktopRestore() {}
}  // namespace CGumpManager
