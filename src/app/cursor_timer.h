// The cursor timer: a thread that calls CursorTimerProc every 25 ms while MouseThread is on, so
// the software cursor moves even while the main thread is busy.
//
// Threads: the timer thread runs only CursorTimerProc (and, through a fatal report there, the
// exit list). It shares with the main thread CApp::State::cursorTimerId and cursorReentry
// (atomics), the audio busy flag (its own lock) and the cursor state of the mouse manager (its
// locks). It is stopped under the display lock: the id is cleared and the stop flag set with the
// lock held, the lock released, then the thread joined, because joining with the lock held would
// deadlock against a timer call that is drawing the cursor. Called on the timer thread itself (a
// fatal report there runs the exit list), KillCursorTimer stops it without joining.
#pragma once
#include <cstdint>

constexpr uint32_t kCursorTimerPeriodMs = 25;

// The callback of the periodic timer (timer id, message, user value, two reserved words).
void CursorTimerProc(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t r1, uintptr_t r2);

// Start the periodic timer; returns its id (also stored in the application state), 0 on failure.
// Only tests pass a period other than 25 ms.
uint32_t StartCursorTimer(uint32_t periodMs = kCursorTimerPeriodMs);
// Exit-list handler: under the display lock, stop the timer if one runs; then wait for its thread
// to end (unless called on that thread).
void KillCursorTimer();

// How many timer calls have done their work since the program started (any thread): tests wait on
// it instead of sleeping.
uint64_t CursorTimerPasses();

// For tests: the work of one timer call that passed its checks (null: the mouse manager's cursor
// step). Set it before the timer starts; it runs with the audio busy and re-entry flags held.
using CursorTimerWork = void (*)();
void SetCursorTimerWorkForTest(CursorTimerWork work);
