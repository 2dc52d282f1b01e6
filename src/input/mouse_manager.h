// The mouse manager: buttons, capture, dragging and the cursor kinds. Its start, stop, per-tick
// entry points, the button state and the cursor kind exist so far.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "gumps/gump.h"

namespace MouseManager {
constexpr int kCursorArrow = 0;
constexpr int kCursorPointer = 17;
constexpr int kCursorTarget = 19;
void startup();
void shutdown();
void LoadCursors();
void EnableCursor(int on);
void Update();
// The buttons as the main window reports them (client coordinates, signed).
void OnLButtonDown(int x, int y);
void OnLButtonUp(int x, int y);
void OnRButtonDown(int x, int y);
void OnRButtonUp(int x, int y);
bool IsLButtonDown();
bool IsRButtonDown();
// Where the last press of either button was.
Point LastPressPosition();
void SetCursorKind(int kind);
int GetCursorKind();
// What the cursor timer uses (from its own thread): the pointer in the main window's client
// coordinates, the manager's last position, and the software cursor's redraw.
void GetClientMousePosition(int& x, int& y);
void GetPosition(int& x, int& y);
void UpdateCursorShape();
bool IsCursorChanged();
void MoveTo(int x, int y);
void DrawCursor(int fromTimer);
// The gump that gets drags and button-ups while a button is held on it. Kept as a handle: a
// closed gump has released it by itself.
void SetCapture(CGump* gump);
CGump* GetCapture();
void ReleaseCapture();
void ReleaseCaptureOf(CGump* gump);
}  // namespace MouseManager
