#include "input/mouse_manager.h"

#include "core/mv_report.h"

namespace MouseManager {
void startup() { MVReport::outputText("MouseManager::startup: begin.\n"); }
void shutdown() { MVReport::outputText("MouseManager::shutdown: begin.\n"); }
void LoadCursors() { MVReport::outputText("MouseManager::LoadCursors: begin.\n"); }
void EnableCursor(int on) { (void)on; }
void Update() { }
}  // namespace MouseManager
