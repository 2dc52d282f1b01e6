#include "app/cursor_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/app/app.h"
#include "core/app/exit_list.h"
#include "core/app/mv_report.h"
#include "platform/display_lock.h"

namespace {

// What the timer's work saw, written on whichever thread runs it.
std::atomic<int> g_runs{0};
std::atomic<bool> g_audioHeldDuringWork{false};
std::atomic<bool> g_reentrySetDuringWork{false};

void RecordingWork() {
    ++g_runs;
    // The flag must be ours while the work runs: a second taker is refused.
    g_audioHeldDuringWork = !TryLockAudioBusy();
    g_reentrySetDuringWork = CApp::state().cursorReentry.load() == 1;
}

struct CursorTimerTest : testing::Test {
    void SetUp() override {
        g_runs = 0;
        SetCursorTimerWorkForTest(&RecordingWork);
    }
    void TearDown() override {
        KillCursorTimer();
        SetCursorTimerWorkForTest(nullptr);
        CApp::state().cursorTimerId = 0;
        CApp::state().cursorReentry = 0;
    }
};

// One call of the timer with the application state set up as each case says.
TEST_F(CursorTimerTest, RunsOnlyForItsOwnIdWithUserValueOneAndNoReentryWhileAudioIsFree) {
    struct Case {
        const char* what;
        uint32_t storedId, callId;
        uintptr_t user;
        uint32_t reentry;
        bool audioHeld;
        bool runs;
    };
    const Case cases[] = {
        {"all checks pass", 7, 7, 1, 0, false, true},     {"audio files being opened", 7, 7, 1, 0, true, false},
        {"a stale timer's id", 7, 6, 1, 0, false, false}, {"timer stopped (id 0)", 0, 7, 1, 0, false, false},
        {"user value not 1", 7, 7, 0, 0, false, false},   {"a call already inside", 7, 7, 1, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_runs = 0;
        g_audioHeldDuringWork = g_reentrySetDuringWork = false;
        CApp::state().cursorTimerId = c.storedId;
        CApp::state().cursorReentry = c.reentry;
        if (c.audioHeld) LockAudioBusy();
        CursorTimerProc(c.callId, 0, c.user, 0, 0);
        EXPECT_EQ(g_runs.load(), c.runs ? 1 : 0);
        if (c.runs) {
            EXPECT_TRUE(g_audioHeldDuringWork);
            EXPECT_TRUE(g_reentrySetDuringWork);
        }
        EXPECT_EQ(CApp::state().cursorReentry.load(), c.reentry);  // restored, or untouched
        // A skipped tick leaves the music's hold alone; otherwise the timer released its own.
        EXPECT_EQ(TryLockAudioBusy(), !c.audioHeld);
        UnlockAudioBusy();
    }
    CApp::state().cursorTimerId = 0;
}

// The music side waits for the timer's hold without polling: UnlockAudioBusy wakes it.
TEST(AudioBusy, LockWaitsForTheHolderAndWakesOnRelease) {
    ASSERT_TRUE(TryLockAudioBusy());
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        LockAudioBusy();
        got = true;
        UnlockAudioBusy();
    });
    EXPECT_FALSE(got.load());
    UnlockAudioBusy();
    waiter.join();
    EXPECT_TRUE(got.load());
    EXPECT_TRUE(TryLockAudioBusy());
    UnlockAudioBusy();
}

std::mutex g_m;
std::condition_variable g_cv;
std::atomic<bool> g_entered{false}, g_gotDisplayLock{false}, g_finished{false};

// The first call waits until the main thread has begun to stop the timer, then draws as the
// cursor does, under the display lock.
void DrawingWork() {
    {
        // Under the waiter's mutex: set between its check and its wait, the flag's wake-up was lost
        // and the waiter slept out its whole timeout.
        std::lock_guard<std::mutex> lk(g_m);
        if (g_entered.exchange(true)) return;
    }
    g_cv.notify_all();
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CApp::state().cursorTimerId.load() != 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
    while (std::chrono::steady_clock::now() < give_up) {
        if (platform::DisplayLock().try_lock()) {
            g_gotDisplayLock = true;
            platform::DisplayLock().unlock();
            break;
        }
        std::this_thread::yield();
    }
    g_finished = true;
}

void WaitEntered() {
    std::unique_lock<std::mutex> lk(g_m);
    ASSERT_TRUE(g_cv.wait_for(lk, std::chrono::seconds(10), [] { return g_entered.load(); }));
}

TEST_F(CursorTimerTest, KillReleasesTheDisplayLockBeforeJoiningAndReturnsOnlyWhenTheThreadEnded) {
    g_entered = g_gotDisplayLock = g_finished = false;
    SetCursorTimerWorkForTest(&DrawingWork);
    uint32_t id = StartCursorTimer(1);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(CApp::state().cursorTimerId.load(), id);
    WaitEntered();
    KillCursorTimer();
    EXPECT_TRUE(g_finished.load());  // joined: the call in flight has completed
    EXPECT_TRUE(g_gotDisplayLock.load());  // and it could draw while the timer was being stopped
    EXPECT_EQ(CApp::state().cursorTimerId.load(), 0u);
    KillCursorTimer();  // a second kill does nothing
}

std::atomic<int> g_selfKills{0};
void SelfKillingWork() {
    ++g_runs;
    if (g_selfKills++ == 0) KillCursorTimer();  // as the exit list of a fatal report would
}

TEST_F(CursorTimerTest, KillOnTheTimerThreadStopsWithoutJoiningItself) {
    g_selfKills = 0;
    SetCursorTimerWorkForTest(&SelfKillingWork);
    StartCursorTimer(1);
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CApp::state().cursorTimerId.load() != 0 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
    EXPECT_EQ(CApp::state().cursorTimerId.load(), 0u);
    KillCursorTimer();  // the main thread reaps the stopped thread
    EXPECT_EQ(g_runs.load(), 1);
    // And it can start again.
    SetCursorTimerWorkForTest(&RecordingWork);
    EXPECT_NE(StartCursorTimer(1), 0u);
}

void FatalWork() { MVReport::fatal("cursor timer: fatal on the timer thread\n"); }

// The real fatal path on the timer thread: the box, the exit list (with KillCursorTimer) and
// exit code 1, not an abort from a thread joining itself.
TEST(CursorTimerDeathTest, FatalReportOnTheTimerThreadExitsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MVReport::setFatalHandler(nullptr);
            ExitList::Clear();
            ExitList::Register(&KillCursorTimer, "KillCursorTimer");
            SetCursorTimerWorkForTest(&FatalWork);
            StartCursorTimer(1);
            std::mutex m;
            std::unique_lock<std::mutex> lk(m);
            std::condition_variable never;
            never.wait_for(lk, std::chrono::seconds(20));
            std::_Exit(3);
        },
        testing::ExitedWithCode(1), "fatal on the timer thread");
}

}  // namespace
