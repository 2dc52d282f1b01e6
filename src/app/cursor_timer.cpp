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
std::thread g_thread;
std::mutex g_wait_lock;
std::condition_variable g_wake;
bool g_stop = false;
uint32_t g_next_id = 1;

void TimerThread(uint32_t id) {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lk(g_wait_lock);
    for (;;) {
        next += std::chrono::milliseconds(25);
        if (g_wake.wait_until(lk, next, [] { return g_stop; })) return;
        lk.unlock();
        CursorTimerProc(id, 0, 1, 0, 0);
        lk.lock();
    }
}
}  // namespace

void CursorTimerProc(uint32_t timerId, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
    CApp::State& s = CApp::state();
    if (!TryLockAudioBusy()) return;  // music or sound files are being opened: skip this tick
    if (timerId == s.cursorTimerId && user == 1 && !s.cursorReentry) {
        s.cursorReentry = 1;
        int x = 0, y = 0, lastX = 0, lastY = 0;
        MouseManager::GetClientMousePosition(x, y);
        MouseManager::GetPosition(lastX, lastY);
        MouseManager::UpdateCursorShape();
        if (x != lastX || y != lastY || MouseManager::IsCursorChanged()) {
            MouseManager::MoveTo(x, y);
            MouseManager::DrawCursor(1);
        }
        s.cursorReentry = 0;
    }
    UnlockAudioBusy();
}

uint32_t StartCursorTimer() {
    CApp::State& s = CApp::state();
    if (s.cursorTimerId) return s.cursorTimerId;
    {
        std::lock_guard<std::mutex> g(g_wait_lock);
        g_stop = false;
    }
    uint32_t id = g_next_id++;
    s.cursorTimerId = id;
    g_thread = std::thread(TimerThread, id);
    return id;
}

void KillCursorTimer() {
    {
        std::lock_guard<std::recursive_mutex> display(platform::DisplayLock());
        if (!CApp::state().cursorTimerId) return;
        CApp::state().cursorTimerId = 0;
        std::lock_guard<std::mutex> g(g_wait_lock);
        g_stop = true;
    }
    g_wake.notify_all();
    if (g_thread.joinable()) g_thread.join();
}
