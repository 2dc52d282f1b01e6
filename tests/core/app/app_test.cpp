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

// The main loop on a stepped clock: the loop that sleeps until the next step whose tick can run
// (and takes the refused steps as passed) runs the same ticks at the same times, drawing or not as
// the loop that looked every millisecond did, and wakes once a tick instead of 100 times a second.
TEST(FrameStep, SleepingThroughRefusedStepsRunsTheSameTicks) {
    struct Tick {
        uint32_t at;
        bool drawn;
        bool operator==(const Tick&) const = default;
    };
    auto pass = [](CApp::State& s, uint32_t now, bool skipping, std::vector<Tick>& ticks) {
        const CApp::FrameStep step = CApp::DecideFrameStep(now, s.lastStepTime, s.frameInterval, skipping);
        if (step.tickWithoutDrawing && CApp::BeginTick(s, now)) ticks.push_back({now, false});
        if (step.tickWithDrawing && CApp::BeginTick(s, now)) ticks.push_back({now, true});
    };
    for (bool skipping : {false, true})
        for (uint32_t base : {1000u, 0xFFFFF000u}) {  // and across the wrap of the tick counter
            SCOPED_TRACE(testing::Message() << "skipping " << skipping << " base " << base);
            constexpr uint32_t kRun = 10000;
            std::vector<Tick> looked, slept;
            CApp::State a;
            a.lastStepTime = base;
            for (uint32_t t = 0; t <= kRun; ++t) pass(a, base + t, skipping, looked);

            CApp::State b;
            b.lastStepTime = base;
            int wakes = 0;
            for (uint32_t now = base; now - base <= kRun; ++wakes) {
                CApp::PassIdleFrameSteps(now, b.lastStepTime, b.lastFullRun, b.frameInterval);
                pass(b, now, skipping, slept);
                const uint32_t wait = CApp::MsUntilWorkingStep(now, b.lastStepTime, b.lastFullRun, b.frameInterval);
                ASSERT_GT(wait, 0u) << "a pass left a step due: the loop would spin";
                now += wait;
            }
            EXPECT_EQ(slept, looked);
            EXPECT_EQ(looked.size(), 100u);  // every other 50 ms step: 10 ticks a second
            EXPECT_LE(wakes, int(looked.size()) + 1);
        }
    // An early wake (an event) between steps changes nothing, and no interval is no wait.
    CApp::State s;
    s.lastStepTime = 1000;
    s.lastFullRun = 1000;
    EXPECT_EQ(CApp::MsUntilWorkingStep(1010, s.lastStepTime, s.lastFullRun, 50), 90u);
    CApp::PassIdleFrameSteps(1060, s.lastStepTime, s.lastFullRun, 50);
    EXPECT_EQ(s.lastStepTime, 1050u);
    EXPECT_EQ(CApp::MsUntilWorkingStep(1060, s.lastStepTime, s.lastFullRun, 50), 40u);
    EXPECT_EQ(CApp::MsUntilWorkingStep(1200, s.lastStepTime, s.lastFullRun, 50), 0u);
    EXPECT_EQ(CApp::MsUntilWorkingStep(1200, s.lastStepTime, s.lastFullRun, 0), 0u);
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
    // An idle client that slept through ticks: the clock catches up on every whole second (the
    // part of a second left over is dropped, as at every step).
    EXPECT_EQ(CApp::StepGameClock(t, 4700), 3u);
    EXPECT_EQ(t.clock.second, 4u);
    EXPECT_EQ(CApp::StepGameClock(t, 4700 + 25 * 1000), 25u);
    EXPECT_EQ(t.clock.minute, 1u);
    EXPECT_EQ(t.clock.second, 9u);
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
