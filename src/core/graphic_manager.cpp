/*
 * Writes a begin line to the report for each graphic manager step called, while the overlay draw
 * does nothing at all yet.
 */
#include "core/graphic_manager.h"

#include "core/mv_report.h"

namespace GraphicManager {
void startup() { MVReport::outputText("GraphicManager::startup: begin.\n"); }
void deletePalette() { MVReport::outputText("GraphicManager::deletePalette: begin.\n"); }
void createGameGumps() { MVReport::outputText("GraphicManager::createGameGumps: begin.\n"); }
void drawOverlay() {}
void LoadAnimData() { MVReport::outputText("GraphicManager::LoadAnimData: begin.\n"); }
}  // namespace GraphicManager
