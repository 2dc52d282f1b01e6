// The threads stage: the real cursor timer thread (1 ms period, the real cursor work) drawing on
// the screen copy while the main thread moves the mouse and presents 1,000 frames. Run under
// ThreadSanitizer by scripts/test; in every build it checks that the picture and the frame agree
// once the timer is stopped.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/cursor_timer.h"
#include "core/app/app.h"
#include "core/gfx/presentation.h"
#include "input/mouse_manager.h"
#include "support/cursor_screen.h"

namespace {

// Waits (yielding, never sleeping) until the timer has done more passes than `after`.
bool WaitForPassAfter(uint64_t after) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CursorTimerPasses() <= after) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(ThreadsCursor, TimerThreadAgainstPresentAndMoveCycles) {
    mvtest::CursorScreen screen(true);
    ASSERT_TRUE(screen.ok());
    screen.MoveSystemMouse({5, 5});
    PresentFrame();  // publishes MouseThread and makes the screen copy
    SetCursorTimerWorkForTest(nullptr);  // the real cursor work
    CApp::state().cursorTimerId = 0;
    ASSERT_NE(StartCursorTimer(1), 0u);
    const Point path[] = {{10, 10}, {63, 20}, {40, 47}, {-3, -3}, {62, 46}, {30, 0}, {0, 30}, {33, 24}};
    const uint64_t first = CursorTimerPasses();
    for (int i = 0; i < 1000; ++i) {
        const Point p = path[i % 8] + Point{i % 3, (i / 8) % 2};
        screen.MoveSystemMouse(p);
        if (i % 3 == 0) MarkFrameChanged();  // a frame that the game drew
        PresentFrame();
        PresentScreenCopyIfFlagged();
        // Every so often make sure the timer has run in between.
        if (i % 50 == 0) {
            ASSERT_TRUE(WaitForPassAfter(CursorTimerPasses()));
        }
    }
    KillCursorTimer();
    EXPECT_EQ(CApp::state().cursorTimerId.load(), 0u);
    EXPECT_GE(CursorTimerPasses() - first, 20u);
    // Stopped: the next frame shows the cursor once, where the mouse is, and the frame is clean.
    screen.MoveSystemMouse({20, 21});
    MarkFrameChanged();
    PresentFrame();
    EXPECT_EQ(screen.video.Picture(), screen.Expected({20, 21}));
    EXPECT_EQ(screen.Buffer(), screen.scene);
}

}  // namespace
