// The whole game tick over a stepped clock: what it sends through the connection.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_startup.h"
#include "core/app/app.h"
#include "net/client_sock.h"
#include "support/test_env.h"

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
