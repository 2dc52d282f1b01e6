// The whole game tick over a stepped clock: what it sends through the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/app_startup.h"
#include "core/app/app.h"
#include "net/client_sock.h"
#include "support/test_env.h"

namespace {
// A connection in the game phase whose keep-alive starts now (the tick floor passed by now too).
CClientSock& ConnectInGamePhase(mvtest::ScopedSteppedClock& sc) {
    g_clientSock = std::make_unique<CClientSock>();
    CApp::State& s = CApp::state();
    s.inWorld = 0;
    s.lastFullRun = sc.clock.TickCount();
    s.lastKeepAlive = sc.clock.MonotonicSeconds();
    g_clientSock->setGamePhaseForTest(true);
    return *g_clientSock;
}

// The pings among what the tick sent, then nothing is pending.
int TakePings(CClientSock& sock) {
    int pings = 0;
    for (size_t k = 0; k + 1 < sock.pendingSend().size(); k += 2)
        if (sock.pendingSend()[k] == 0x73) ++pings;
    sock.clearPendingForTest();
    return pings;
}
}  // namespace

// The whole tick with a stepped clock: a connected client sends one Ping after 61 seconds.
TEST(GameTick, SendsPingThroughTheConnectionWhileInTheGamePhase) {
    mvtest::ScopedSteppedClock sc;
    CClientSock& sock = ConnectInGamePhase(sc);
    int pings = 0;
    for (int i = 0; i < 61000 / 100 + 2; ++i) {
        sc.clock.Advance(100);
        CApp::Update(1);
        pings += TakePings(sock);
    }
    EXPECT_EQ(pings, 1);
    g_clientSock = nullptr;
}

// The calendar clock set back by an hour while connected (a time sync) neither stops the pings
// nor delays them: they keep their 61 / 60 second rhythm.
TEST(GameTick, KeepAliveKeepsItsRhythmWhenTheCalendarClockStepsBack) {
    mvtest::ScopedSteppedClock sc;
    CClientSock& sock = ConnectInGamePhase(sc);
    std::vector<int> pingAtSecond;
    for (int ms = 100; ms <= 130000; ms += 100) {
        sc.clock.Advance(100);
        if (ms == 30000) sc.clock.SetCalendar(sc.clock.CalendarSeconds() - 3600);
        CApp::Update(1);
        if (TakePings(sock)) pingAtSecond.push_back(ms / 1000);
    }
    EXPECT_EQ(pingAtSecond, (std::vector<int>{61, 122}));
    g_clientSock = nullptr;
}

// An idle client runs a tick only when the game's next timer is due (what the main loop does once
// nothing changes at every tick): far fewer ticks, and the pings still come at 61 and 122 s.
TEST(GameTick, AnIdleClientSleepsThroughTicksAndStillPingsOnTime) {
    mvtest::ScopedSteppedClock sc;
    CClientSock& sock = ConnectInGamePhase(sc);
    const uint32_t start = sc.clock.TickCount();
    std::vector<int> pingAtSecond;
    int ticks = 0;
    for (uint32_t ms = 0; ms <= 130000;) {
        const uint32_t wait = std::max<uint32_t>(CApp::MsUntilTickWork(sc.clock.TickCount()), 100);
        sc.clock.Advance(wait);
        ms = sc.clock.TickCount() - start;
        CApp::Update(1);
        ++ticks;
        if (TakePings(sock)) pingAtSecond.push_back(int(ms / 1000));
    }
    EXPECT_EQ(pingAtSecond, (std::vector<int>{61, 122}));
    EXPECT_LT(ticks, 130 / 2) << "at least two seconds a tick on average (1300 at the full pace)";
    g_clientSock = nullptr;
}
