/*
 * Writes a begin line when the skip-draw handler starts, nothing more.
 */
#include "core/skip_draw_handler.h"

#include "core/mv_report.h"

namespace SkipDrawHandler {
void startup() { MVReport::outputText("SkipDrawHandler::startup: begin.\n"); }
}  // namespace SkipDrawHandler
