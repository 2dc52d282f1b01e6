#include "core/gfx/skip_draw_handler.h"

#include "core/app/mv_report.h"

namespace SkipDrawHandler {
void startup() { MVReport::outputText("SkipDrawHandler::startup: begin.\n"); }
}  // namespace SkipDrawHandler
