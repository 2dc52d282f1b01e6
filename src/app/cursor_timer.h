// The cursor timer: a thread that calls CursorTimerProc every 25 ms while MouseThread is on, so
// the software cursor moves even while the main thread is busy. It is stopped under the display
// lock: the stop flag is set with the lock held, the lock released, then the thread joined
// (joining with the lock held would deadlock against a tick that waits for it).
#pragma once
#include <cstdint>

// The callback of the periodic timer (timer id, message, user value, two reserved words).
void CursorTimerProc(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t r1, uintptr_t r2);

// Start the 25 ms timer; returns its id (also stored in the application state), 0 on failure.
uint32_t StartCursorTimer();
// Exit-list handler: under the display lock, stop the timer if one runs.
void KillCursorTimer();
