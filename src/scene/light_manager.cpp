#include "scene/light_manager.h"

#include "core/app/mv_report.h"

namespace thelightthingie {
void startup() { MVReport::outputText("thelightthingie::startup: begin.\n"); }
void shutdown() { MVReport::outputText("thelightthingie::shutdown: begin.\n"); }
}  // namespace thelightthingie
