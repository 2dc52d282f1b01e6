// The mouse manager: buttons, capture, dragging and the cursor kinds. Only its start, stop and
// per-tick entry points exist so far.
#pragma once

namespace MouseManager {
void startup();
void shutdown();
void LoadCursors();
void EnableCursor(int on);
void Update();
// What the cursor timer uses (from its own thread): the pointer in the main window's client
// coordinates, the manager's last position, and the software cursor's redraw.
void GetClientMousePosition(int& x, int& y);
void GetPosition(int& x, int& y);
void UpdateCursorShape();
bool IsCursorChanged();
void MoveTo(int x, int y);
void DrawCursor(int fromTimer);
}  // namespace MouseManager
