#include "input/mouse_manager.h"

#include <atomic>

#include "core/app/mv_report.h"

namespace MouseManager {
namespace {
// Written by the main thread and the cursor timer alike.
std::atomic<int> g_x{0}, g_y{0};
// The cursor timer reads the kind to pick the picture.
std::atomic<int> g_cursorKind{kCursorPointer};
// Main thread.
bool g_lDown = false, g_rDown = false;
Point g_press;
GumpHandle g_capture;
}  // namespace
void startup() { MVReport::outputText("MouseManager::startup: begin.\n"); }
void shutdown() { MVReport::outputText("MouseManager::shutdown: begin.\n"); }
void LoadCursors() { MVReport::outputText("MouseManager::LoadCursors: begin.\n"); }
void EnableCursor(int on) { (void)on; }
void Update() {}
void OnLButtonDown(int x, int y) {
    g_lDown = true;
    g_press = {x, y};
}
void OnLButtonUp(int, int) { g_lDown = false; }
void OnRButtonDown(int x, int y) {
    g_rDown = true;
    g_press = {x, y};
}
void OnRButtonUp(int, int) { g_rDown = false; }
bool IsLButtonDown() { return g_lDown; }
bool IsRButtonDown() { return g_rDown; }
Point LastPressPosition() { return g_press; }
void SetCursorKind(int kind) { g_cursorKind.store(kind); }
int GetCursorKind() { return g_cursorKind.load(); }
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
void SetCapture(CGump* gump) { g_capture = GumpHandle(gump); }
CGump* GetCapture() { return g_capture.get(); }
void ReleaseCapture() { g_capture.reset(); }
void ReleaseCaptureOf(CGump* gump) {
    if (gump && g_capture.get() == gump) g_capture.reset();
}
}  // namespace MouseManager

// The gump's default cursor requests live here: the gump layer sits below the mouse manager.
void CGump::HandleMouseMove(int32_t, int32_t) { MouseManager::SetCursorKind(MouseManager::kCursorPointer); }
void CGump::HandleMouseMoveAway() { MouseManager::SetCursorKind(MouseManager::kCursorArrow); }
Point GumpManagerHooks::MouseHotSpot() {
    Point p;
    MouseManager::GetPosition(p.x, p.y);
    return p;
}
// The cursor pictures come with the cursor kinds' loader; until then the hot spot is all there is.
Size GumpManagerHooks::CursorSize() { return Size{}; }
