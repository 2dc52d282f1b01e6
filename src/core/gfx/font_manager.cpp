#include "core/gfx/font_manager.h"

#include "core/app/mv_report.h"

namespace FontManager {
void startup() { MVReport::outputText("FontManager::startup: begin.\n"); }
void shutdown() { MVReport::outputText("FontManager::shutdown: begin.\n"); }
}  // namespace FontManager
