// The application object's start, stop and game tick. They reach into every subsystem, so they
// live with the program's entry; the state and pacing rules are in core/app.h.
#pragma once

namespace CApp {
// Once per process: login-state defaults, the configuration and login-server files, the
// character data and the macros.
void startup();
void shutdown();
// The game tick; skipDrawing is 1 for a tick without drawing.
void Update(int skipDrawing);
}  // namespace CApp
