// The pacing rules of the main loop and the game tick, stepped with an injected clock.
#include "core/app/app.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/app_startup.h"
#include "core/files/config.h"
#include "net/client_sock.h"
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

// The whole tick with a stepped clock: a connected client sends one Ping after 61 seconds.
TEST(GameTick, SendsPingThroughTheConnectionWhileInTheGamePhase) {
    mvtest::ScopedSteppedClock sc;
    g_clientSock = std::make_unique<CClientSock>();
    CClientSock& sock = *g_clientSock;
    CApp::State& s = CApp::state();
    s.lastFullRun = sc.clock.TickCount();
    s.lastKeepAlive = sc.clock.MonotonicSeconds();
    sock.setGamePhaseForTest(true);
    int pings = 0;
    for (int i = 0; i < 61000 / 100 + 2; ++i) {
        sc.clock.Advance(100);
        CApp::Update(1);
        for (size_t k = 0; k + 1 < sock.pendingSend().size(); k += 2)
            if (sock.pendingSend()[k] == 0x73) ++pings;
        sock.clearPendingForTest();
    }
    EXPECT_EQ(pings, 1);
    g_clientSock = nullptr;
}

// The calendar clock set back by an hour while connected (a time sync) neither stops the pings
// nor delays them: they keep their 61 / 60 second rhythm.
TEST(GameTick, KeepAliveKeepsItsRhythmWhenTheCalendarClockStepsBack) {
    mvtest::ScopedSteppedClock sc;
    g_clientSock = std::make_unique<CClientSock>();
    CClientSock& sock = *g_clientSock;
    CApp::State& s = CApp::state();
    s.inWorld = 0;
    s.lastFullRun = sc.clock.TickCount();
    s.lastKeepAlive = sc.clock.MonotonicSeconds();
    sock.setGamePhaseForTest(true);
    std::vector<int> pingAtSecond;
    for (int ms = 100; ms <= 130000; ms += 100) {
        sc.clock.Advance(100);
        if (ms == 30000) sc.clock.SetCalendar(sc.clock.CalendarSeconds() - 3600);
        CApp::Update(1);
        for (size_t k = 0; k + 1 < sock.pendingSend().size(); k += 2)
            if (sock.pendingSend()[k] == 0x73) pingAtSecond.push_back(ms / 1000);
        sock.clearPendingForTest();
    }
    EXPECT_EQ(pingAtSecond, (std::vector<int>{61, 122}));
    g_clientSock = nullptr;
}
