// The application object's state: the frame step, the game tick, the game clock, the keep-alive
// and the shutdown sequence, with the rules that pace them. CApp::startup, CApp::shutdown and the
// tick itself call into every subsystem, so they live with the program's entry (src/app); the
// rules here are pure so they can be stepped with an injected clock.
//
// CApp is one namespace over several modules; each declares its own functions:
//   state and pacing rules                 core/app/app.h (here)
//   startup, shutdown, Update              app/app_startup.h
//   LoadPlayerFile, LoadCharData           core/app/player_data.h
//   get_HDpath, get_CDpath                 core/files/file_manager.h
//   readConfig, readLoginServerFile        core/files/config.h
#pragma once
#include <atomic>
#include <cstdint>

namespace CApp {

constexpr uint32_t kFrameIntervalMs = 50;
constexpr uint32_t kTickFloorMs = 76;
constexpr int64_t kKeepAliveSeconds = 60;

struct GameClock {
    uint32_t hour = 0, minute = 0, second = 0;  // second runs 0..19
};

struct State {
    uint32_t frameInterval = kFrameIntervalMs;
    uint32_t lastStepTime = 0;
    uint32_t lastFullRun = 0;
    uint32_t lastSecondStep = 0;
    uint32_t lastTickTime = 0;  // when the last tick ran (not refused by the floor)
    bool lastTickRun = false;
    uint32_t now = 0;  // tick count sampled at the start of the tick
    int64_t nowCalendar = 0;  // calendar seconds sampled at the start of the tick
    uint64_t lastKeepAlive = 0;  // monotonic seconds (a calendar step backwards must not stop pings)
    GameClock clock;
    uint32_t inWorld = 0;
    uint8_t desktopRestoreFinished = 1;
    // Shared with the cursor timer thread, which reads them on every call while the main thread
    // starts and stops the timer: atomics. Everything else here is main-thread only.
    std::atomic<uint32_t> cursorTimerId{0};
    std::atomic<uint32_t> cursorReentry{0};
    bool started = false;
};

State& state();

// What one frame step asks of the tick: a tick without drawing first, then one with drawing.
struct FrameStep {
    bool tickWithoutDrawing = false;
    bool tickWithDrawing = false;
};
// Decide the frame step at `now` (unsigned differences: the tick counter's wrap is harmless) and
// move the last step time as the rule says.
FrameStep DecideFrameStep(uint32_t now, uint32_t& lastStepTime, uint32_t interval, bool frameSkipping);

// Frame steps that come before the tick floor has passed do nothing (the tick refuses to run), so
// the main loop sleeps through them: up to now, they count as taken (lastStepTime moves over
// them) and the step after them is not counted late.
void PassIdleFrameSteps(uint32_t now, uint32_t& lastStepTime, uint32_t lastFullRun, uint32_t interval);
// Milliseconds from now until the next frame step whose tick can run; 0 when one is due.
uint32_t MsUntilWorkingStep(uint32_t now, uint32_t lastStepTime, uint32_t lastFullRun, uint32_t interval);

// The 76 ms floor of the game tick: true (and the last full run becomes now) when the tick runs.
bool BeginTick(State& s, uint32_t now);
// The once-a-second step of the game clock: the whole seconds passed since the last step (more
// than one after an idle client slept through ticks), 0 when none.
uint32_t StepGameClock(State& s, uint32_t now);
void AdvanceGameClockOneSecond(GameClock& c);
// Keep-alive: true when a ping is due now. While not connected the last time follows now, so the
// first ping comes 61 seconds after the connection starts.
bool KeepAliveDue(State& s, uint64_t nowMonotonicSeconds, bool connected);

}  // namespace CApp

// Set by the first exit-list handler; data-cache and music requests are refused after it.
extern uint8_t shutdownSequenceStarted;
void SetShutdownSequenceStarted();
inline bool IsShutdownSequenceStarted() { return shutdownSequenceStarted != 0; }

// The audio busy flag: music and sound hold it while opening files, and the cursor timer skips
// its tick while it is held. It lives under its own lock; LockAudioBusy waits on a condition
// variable that UnlockAudioBusy signals. Never wait for it while holding the display lock.
void LockAudioBusy();
void UnlockAudioBusy();
// The cursor timer's side: take the flag only if free.
bool TryLockAudioBusy();
