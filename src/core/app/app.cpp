/*
 * Holds the audio busy flag and the timing rules of the main loop: when a frame step is due, how
 * long to wait for one that will do work, how the game clock advances and when a keep-alive is
 * due. The timing functions get the current time from their caller and keep their marks in State
 * or in the caller's variables. Elapsed milliseconds are unsigned differences, which stay right
 * when the 32-bit counter wraps.
 */
#include "core/app/app.h"

#include <condition_variable>
#include <mutex>

uint8_t shutdownSequenceStarted = 0;
void SetShutdownSequenceStarted() { shutdownSequenceStarted = 1; }

namespace {
std::mutex g_audio_busy_lock;
std::condition_variable g_audio_busy_free;
bool g_audio_busy = false;  // under g_audio_busy_lock
}  // namespace

// The mutex guards only the flag and is not held while audio is busy, so another thread may do the
// unlocking. A thread that locks twice waits until some other thread unlocks.
void LockAudioBusy() {
    std::unique_lock<std::mutex> lk(g_audio_busy_lock);
    g_audio_busy_free.wait(lk, [] { return !g_audio_busy; });
    g_audio_busy = true;
}

void UnlockAudioBusy() {
    {
        std::lock_guard<std::mutex> g(g_audio_busy_lock);
        g_audio_busy = false;
    }
    // Notified after the mutex is free, so a woken thread need not wait for it. One waiter takes
    // the flag; the others find it set and wait again.
    g_audio_busy_free.notify_all();
}

bool TryLockAudioBusy() {
    std::lock_guard<std::mutex> g(g_audio_busy_lock);
    if (g_audio_busy) return false;
    g_audio_busy = true;
    return true;
}

namespace CApp {

State& state() {
    static State s;
    return s;
}

FrameStep DecideFrameStep(uint32_t now, uint32_t& lastStepTime, uint32_t interval, bool frameSkipping) {
    FrameStep step;
    uint32_t elapsed = now - lastStepTime;
    if (elapsed < interval) return step;
    // With an interval of 50, an elapsed 70 makes one step and carries 20 over, because the mark
    // moves by 50. From 100 on, the mark jumps to now and the backlog is dropped, with at most one
    // extra tick without drawing.
    if (elapsed / 2 < interval) {  // one interval up to below two (no overflow of 2 * interval)
        step.tickWithDrawing = true;
        lastStepTime += interval;
        return step;
    }
    step.tickWithoutDrawing = frameSkipping;
    step.tickWithDrawing = true;
    lastStepTime = now;
    return step;
}

namespace {
// The step at `at` finds the tick floor not yet passed.
bool IdleStep(uint32_t at, uint32_t lastFullRun) { return at - lastFullRun < kTickFloorMs; }
}  // namespace

void PassIdleFrameSteps(uint32_t now, uint32_t& lastStepTime, uint32_t lastFullRun, uint32_t interval) {
    // An interval of 0 would never move the mark, and the loop below could run for ever.
    if (interval == 0) return;
    while (now - lastStepTime >= interval && IdleStep(lastStepTime + interval, lastFullRun)) lastStepTime += interval;
}

uint32_t MsUntilWorkingStep(uint32_t now, uint32_t lastStepTime, uint32_t lastFullRun, uint32_t interval) {
    if (interval == 0) return 0;
    uint32_t next = lastStepTime + interval;
    // At most kTickFloorMs / interval + 1 steps lie before the floor has passed.
    for (uint32_t n = 0; IdleStep(next, lastFullRun) && n <= kTickFloorMs / interval; ++n) next += interval;
    // Both are measured from lastStepTime, so the comparison holds even if next has wrapped and
    // now has not. A result of 0 means the step is due.
    const uint32_t elapsed = now - lastStepTime, due = next - lastStepTime;
    return elapsed >= due ? 0 : due - elapsed;
}

bool BeginTick(State& s, uint32_t now) {
    if (now - s.lastFullRun < kTickFloorMs) return false;
    s.lastFullRun = now;
    return true;
}

void AdvanceGameClockOneSecond(GameClock& c) {
    // A game minute lasts 20 seconds, so a game day takes 24 x 60 x 20 = 28800.
    if (++c.second >= 20) {
        c.second = 0;
        if (++c.minute >= 60) {
            c.minute = 0;
            if (++c.hour >= 24) c.hour = 0;
        }
    }
}

uint32_t StepGameClock(State& s, uint32_t now) {
    const uint32_t seconds = (now - s.lastSecondStep) / 1000;
    if (seconds == 0) return 0;
    s.lastSecondStep = now;
    // A whole day of the game's clock (24 hours of 60 minutes of 20 seconds) brings the same time.
    for (uint32_t n = 0; n < seconds % (24 * 60 * 20); ++n) AdvanceGameClockOneSecond(s.clock);
    return seconds;
}

bool KeepAliveDue(State& s, uint64_t nowMonotonicSeconds, bool connected) {
    if (!connected) {
        // The mark follows the time while disconnected, so a new connection waits a full period
        // before its first keep-alive.
        s.lastKeepAlive = nowMonotonicSeconds;
        return false;
    }
    if (nowMonotonicSeconds - s.lastKeepAlive > static_cast<uint64_t>(kKeepAliveSeconds)) {
        s.lastKeepAlive = nowMonotonicSeconds;
        return true;
    }
    return false;
}

}  // namespace CApp
