/*
 * Startup only logs a line; the version ranges are constants needing no set-up.
 */
#include "core/app/version_manager.h"

#include "core/app/mv_report.h"

namespace CVersionManager {
void startup() { MVReport::outputText("CVersionManager::startup: begin.\n"); }
void shutdown() {}
}  // namespace CVersionManager
