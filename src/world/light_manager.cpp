/*
 * Logs the start and the shutdown of the light module and keeps no state.
 */
#include "world/light_manager.h"

#include "core/mv_report.h"

namespace thelightthingie {
void startup() { MVReport::outputText("thelightthingie::startup: begin.\n"); }
void shutdown() { MVReport::outputText("thelightthingie::shutdown: begin.\n"); }
}  // namespace thelightthingie
