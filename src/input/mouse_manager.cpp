#include "input/mouse_manager.h"

#include <atomic>

#include "core/app/mv_report.h"

namespace MouseManager {
namespace {
// Written by the main thread and the cursor timer alike.
std::atomic<int> g_x{0}, g_y{0};
}  // namespace
void startup() { MVReport::outputText("MouseManager::startup: begin.\n"); }
void shutdown() { MVReport::outputText("MouseManager::shutdown: begin.\n"); }
void LoadCursors() { MVReport::outputText("MouseManager::LoadCursors: begin.\n"); }
void EnableCursor(int on) { (void)on; }
void Update() {}
void GetClientMousePosition(int& x, int& y) {
    x = g_x.load();
    y = g_y.load();
}
void GetPosition(int& x, int& y) {
    x = g_x.load();
    y = g_y.load();
}
void UpdateCursorShape() {}
bool IsCursorChanged() { return false; }
void MoveTo(int x, int y) {
    g_x.store(x);
    g_y.store(y);
}
void DrawCursor(int) {}
}  // namespace MouseManager
