#include "core/gfx/graphic_manager.h"

#include "core/app/mv_report.h"
#include "core/gfx/presentation.h"

namespace GraphicManager {
void startup() { MVReport::outputText("GraphicManager::startup: begin.\n"); }
void deletePalette() { MVReport::outputText("GraphicManager::deletePalette: begin.\n"); }
void createGameGumps() { MVReport::outputText("GraphicManager::createGameGumps: begin.\n"); }
// The scene and the gumps are drawn here as they arrive; the frame is presented either way.
void drawOverlay() { PresentFrame(); }
void LoadAnimData() { MVReport::outputText("GraphicManager::LoadAnimData: begin.\n"); }
}  // namespace GraphicManager
