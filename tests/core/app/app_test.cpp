// The pacing rules of the main loop and the game tick, stepped with an injected clock.
#include "core/app/app.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/files/config.h"
#include "support/test_env.h"

TEST(FrameStep, IntervalsDecideTheTicksAndTheStepTime) {
    struct Case {
        uint32_t elapsed;
        bool skipping;
        bool noDraw, draw;
        uint32_t stepAdvance;  // how far the step time moves (UINT32_MAX: to now)
    } cases[] = {
        {49, false, false, false, 0},   {50, false, false, true, 50}, {99, false, false, true, 50},
        {100, false, false, true, ~0u}, {100, true, true, true, ~0u}, {5000, true, true, true, ~0u},
        {99, true, false, true, 50},
    };
    for (const Case& c : cases) {
        for (uint32_t base : {1000u, 0xFFFFFFF0u}) {  // and across the wrap of the tick counter
            uint32_t last = base;
            uint32_t now = base + c.elapsed;
            CApp::FrameStep s = CApp::DecideFrameStep(now, last, 50, c.skipping);
            SCOPED_TRACE(testing::Message() << "elapsed " << c.elapsed << " base " << base);
            EXPECT_EQ(s.tickWithoutDrawing, c.noDraw);
            EXPECT_EQ(s.tickWithDrawing, c.draw);
            EXPECT_EQ(last, c.stepAdvance == ~0u ? now : base + c.stepAdvance);
        }
    }
}

TEST(GameTick, FloorOf76msAndTheGameClock) {
    CApp::State s;
    s.lastFullRun = 1000;
    EXPECT_FALSE(CApp::BeginTick(s, 1075));
    EXPECT_TRUE(CApp::BeginTick(s, 1076));
    EXPECT_EQ(s.lastFullRun, 1076u);
    s.lastFullRun = 0xFFFFFFD0u;  // 48 ms before the wrap
    EXPECT_TRUE(CApp::BeginTick(s, 40));

    CApp::GameClock c;
    for (int i = 0; i < 20; ++i) CApp::AdvanceGameClockOneSecond(c);
    EXPECT_EQ(c.minute, 1u);
    EXPECT_EQ(c.second, 0u);
    c.hour = 23;
    c.minute = 59;
    c.second = 19;
    CApp::AdvanceGameClockOneSecond(c);
    EXPECT_EQ(c.hour, 0u);
    EXPECT_EQ(c.minute, 0u);

    CApp::State t;
    t.lastSecondStep = 0;
    EXPECT_FALSE(CApp::StepGameClock(t, 999));
    EXPECT_TRUE(CApp::StepGameClock(t, 1000));
    EXPECT_EQ(t.clock.second, 1u);
}

TEST(KeepAlive, FirstAfter61SecondsThenEvery60AndNoneWhileDisconnected) {
    CApp::State s;
    uint64_t t = 5000;
    EXPECT_FALSE(CApp::KeepAliveDue(s, t, false));
    EXPECT_FALSE(CApp::KeepAliveDue(s, t + 200, false));  // never while disconnected
    t += 200;  // the connection starts here
    int pings = 0;
    uint64_t first = 0;
    for (uint64_t now = t; now <= t + 200; ++now) {
        if (CApp::KeepAliveDue(s, now, true)) {
            if (!pings) first = now;
            ++pings;
        }
    }
    EXPECT_EQ(first, t + 61);
    EXPECT_EQ(pings, 3);  // 61, 122, 183
}
