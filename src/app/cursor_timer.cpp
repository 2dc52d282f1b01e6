/*
 * Runs a worker thread that sleeps on a condition variable until each deadline, then makes a timer
 * call that redraws the cursor if it moved or changed. The call compares its id with the shared
 * one, so a stopped timer's late call does no work. Stopping clears that id, raises the stop flag
 * and wakes the thread.
 */
#include "app/cursor_timer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/app/app.h"
#include "input/mouse_manager.h"
#include "platform/display_lock.h"

namespace {
std::thread g_thread;  // main thread only
std::mutex g_wait_lock;
std::condition_variable g_wake;
bool g_stop = false;  // under g_wait_lock
uint32_t g_next_id = 1;
std::atomic<CursorTimerWork> g_work{nullptr};
std::atomic<uint64_t> g_passes{0};
thread_local bool tl_on_timer_thread = false;

void MoveCursor() {
    int x = 0, y = 0, lastX = 0, lastY = 0;
    MouseManager::GetClientMousePosition(x, y);
    MouseManager::GetPosition(lastX, lastY);
    MouseManager::UpdateCursorShape();
    if (x != lastX || y != lastY || MouseManager::IsCursorChanged()) {
        MouseManager::MoveTo(x, y);
        MouseManager::DrawCursor(1);
    }
}

void TimerThread(uint32_t id, uint32_t periodMs) {
    tl_on_timer_thread = true;
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lk(g_wait_lock);
    for (;;) {
        // Counted from the last deadline, not from now, so delays do not add up: at 25 ms, a call
        // running from 25 to 60 is followed at once by the one due at 50, then by 75.
        next += std::chrono::milliseconds(periodMs);
        if (g_wake.wait_until(lk, next, [] { return g_stop; })) return;
        // Released for the call, because KillCursorTimer may run inside it and takes this same
        // non-recursive lock.
        lk.unlock();
        CursorTimerProc(id, 0, 1, 0, 0);
        lk.lock();
    }
}
}  // namespace

void CursorTimerProc(uint32_t timerId, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    CApp::State& s = CApp::state();
    if (!TryLockAudioBusy()) return;  // music or sound files are being opened: skip this tick
    if (timerId == s.cursorTimerId.load() && user == 1 && !s.cursorReentry.load()) {
        s.cursorReentry.store(1);
        CursorTimerWork work = g_work.load();
        if (work)
            work();
        else
            MoveCursor();
        g_passes.fetch_add(1);
        s.cursorReentry.store(0);
    }
    UnlockAudioBusy();
}

uint32_t StartCursorTimer(uint32_t periodMs) {
    CApp::State& s = CApp::state();
    if (s.cursorTimerId.load()) return s.cursorTimerId.load();
    // Must come before g_stop is cleared, or the old thread could miss its stop; assigning over a
    // joinable thread would also end the process.
    if (g_thread.joinable()) g_thread.join();  // stopped from its own thread: reap it now
    {
        std::lock_guard<std::mutex> g(g_wait_lock);
        g_stop = false;
    }
    uint32_t id = g_next_id++;
    // 0 means no timer, so it is skipped when the counter wraps.
    if (id == 0) id = g_next_id++;
    s.cursorTimerId.store(id);
    g_thread = std::thread(TimerThread, id, periodMs ? periodMs : kCursorTimerPeriodMs);
    return id;
}

void KillCursorTimer() {
    {
        std::lock_guard<std::recursive_mutex> display(platform::DisplayLock());
        if (CApp::state().cursorTimerId.exchange(0)) {
            std::lock_guard<std::mutex> g(g_wait_lock);
            g_stop = true;
        }
    }
    g_wake.notify_all();
    // A thread cannot join itself; the next start (or a later kill on the main thread) reaps it,
    // and a fatal exit ends the process without static destructors anyway.
    if (tl_on_timer_thread) return;
    if (g_thread.joinable()) g_thread.join();
}

uint64_t CursorTimerPasses() { return g_passes.load(); }

void SetCursorTimerWorkForTest(CursorTimerWork work) { g_work.store(work); }
