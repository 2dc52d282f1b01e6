/*
 * Writes a begin line when the hue manager starts, nothing more.
 */
#include "core/hue_manager.h"

#include "core/mv_report.h"

namespace HueManager {
void startup() { MVReport::outputText("HueManager::startup: begin.\n"); }
}  // namespace HueManager
