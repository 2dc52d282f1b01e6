// The application object's start, stop and game tick. They reach into every subsystem, so they
// live with the program's entry; the state and pacing rules are in core/app.h.
#pragma once
#include <cstdint>

namespace CApp {
// Once per process: login-state defaults, the configuration and login-server files, the
// character data and the macros.
void startup();
void shutdown();
// The game tick; skipDrawing is 1 for a tick without drawing.
void Update(int skipDrawing);
// Milliseconds from tick count now until a game tick has something to do: 0 while something
// changes at every tick (a walk, an action, a blink, a fade, a played macro, a sound, a link
// waiting on a time limit...), else the nearest of the once-a-second work, the keep-alive, a
// text's end, an animated tile's next frame and the next song's check, at most kMaxTickSleepMs
// (a time that nothing here knows of is late by no more). An idle client sleeps until then.
constexpr uint32_t kMaxTickSleepMs = 5000;
uint32_t MsUntilTickWork(uint32_t now);
}  // namespace CApp
