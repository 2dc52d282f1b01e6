// The mouse manager: buttons, capture, dragging and the cursor kinds. Only its start, stop and
// per-tick entry points exist so far.
#pragma once

namespace MouseManager {
void startup();
void shutdown();
void LoadCursors();
void EnableCursor(int on);
void Update();
}  // namespace MouseManager
