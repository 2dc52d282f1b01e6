// The round-trip measurement against the test server's responders on loopback, under a stepped
// clock: an answer that comes while the clock stands takes 1 ms, a silent peer is not sat out in
// real time (a quiet wait really blocks for the clock's cap of 250 ms, then counts as over), and
// whatever does not answer the measured server's own burst changes nothing.
#include "login/ping_servers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/config.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "platform/udp_socket.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"
#include "testshard/ping_echo.h"

namespace {

using testshard::PingManner;
using testshard::PingResponder;

std::vector<Login::ServerRow> RowsFor(const std::vector<PingResponder>& responders) {
    std::vector<Login::ServerRow> rows;
    for (const PingResponder& r : responders) {
        Login::ServerRow row;
        row.id = uint16_t(rows.size() + 1);
        row.address = r.address;
        rows.push_back(row);
    }
    return rows;
}

std::vector<uint16_t> Values(const std::vector<Login::ServerRow>& rows) {
    std::vector<uint16_t> out;
    for (const Login::ServerRow& r : rows) out.push_back(r.roundTrip);
    return out;
}

// Every reading moves the clock on (answers then take as long as the readings between them).
struct ReadingClock : platform::SteppedClock {
    uint32_t TickCount() override {
        Advance(step);
        kinds.push_back(MouseManager::GetCursorKind());
        return platform::SteppedClock::TickCount();
    }
    uint32_t step = 0;
    std::vector<int> kinds;  // the cursor kind requested at each reading
};

class PingServersTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
        clock_.realWaitCapMs = 250;  // a prompt responder answers well within it
        platform::SetClock(&clock_);
    }
    void TearDown() override {
        platform::SetClock(nullptr);
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        Login::state().servers.clear();
        g_settings = Settings{};
    }
    int Boxes() {
        int n = 0;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) n += g->IsWaitingGump();
        return n;
    }
    // Starts the responders on a free port and measures rows on it.
    Login::PingOutcome Measure(const std::vector<PingResponder>& responders, std::vector<Login::ServerRow>& rows) {
        EXPECT_TRUE(echo_.start(responders, 0));
        return Login::MeasureRoundTrips(rows, echo_.port());
    }

    ReadingClock clock_;
    mvtest::ForgedWorld world_;
    mvtest::ScopedTextWindows textWindows_;
    testshard::PingEcho echo_;
};

TEST_F(PingServersTest, EachMannerOfAnswerGivesItsValue) {
    struct Case {
        const char* name;
        PingManner manner;
        uint16_t value;
        int32_t taken, ignoredOfItsKind;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"echo", PingManner::Echo, 20, 20, 0, {}},
        {"silent", PingManner::Silent, 4000, 0, 0, {}},
        {"bogus", PingManner::Bogus, 4000, 0, 20, {Login::kPingBogus}},
        {"foreign", PingManner::Foreign, 4000, 0, 20, {}},
        {"short", PingManner::Short, 4000, 0, 20, {}},
        {"twice", PingManner::Twice, 20, 20, -1, {}},  // the last copies may come after the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The measured server answers in its manner; a second one echoes, so that the first's
        // answers must be told from the second's.
        std::vector<PingResponder> responders = {{testshard::kFirstPingAddress, c.manner, 0},
                                                 {testshard::kFirstPingAddress + 1, PingManner::Echo, 0}};
        std::vector<Login::ServerRow> rows = RowsFor(responders);
        const bool quiet = c.taken == 0;
        const uint32_t before = clock_.TickCount();
        const auto realBefore = std::chrono::steady_clock::now();
        const Login::PingOutcome out = Measure(responders, rows);

        EXPECT_EQ(Values(rows), (std::vector<uint16_t>{c.value, 20}));
        EXPECT_EQ(out.sent, 40);
        EXPECT_EQ(out.taken, c.taken + 20);
        const int32_t ignored = c.manner == PingManner::Bogus     ? out.bogus
                                : c.manner == PingManner::Foreign ? out.foreign
                                : c.manner == PingManner::Short   ? out.wrongSize
                                                                  : out.stray;
        if (c.ignoredOfItsKind >= 0) {
            EXPECT_EQ(ignored, c.ignoredOfItsKind);
        }
        EXPECT_EQ(out.messages, c.boxes);
        EXPECT_EQ(Boxes(), int(c.boxes.size()));
        // Every answer in: done at once. One missing: the whole 8 seconds by the clock, not in
        // real time.
        if (quiet) {
            EXPECT_GE(clock_.TickCount() - before, Login::kPingReceiveWindowMs);
        } else {
            EXPECT_LT(clock_.TickCount() - before, 100u);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - realBefore, std::chrono::seconds(3));
        echo_.stop();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
    }
}

TEST_F(PingServersTest, OnlyTheFirst32AreMeasured) {
    const auto responders = testshard::EchoResponders(40);
    std::vector<Login::ServerRow> rows = RowsFor(responders);
    const Login::PingOutcome out = Measure(responders, rows);
    EXPECT_EQ(out.measured, 32);
    EXPECT_EQ(out.sent, 32 * 20);
    EXPECT_EQ(out.taken, 32 * 20);
    std::vector<uint16_t> want(32, 20);
    want.resize(40, Login::kNoPing);
    EXPECT_EQ(Values(rows), want);
    echo_.stop();
    EXPECT_EQ(echo_.received.load(), 32 * 20);  // nothing went to the others
}

TEST_F(PingServersTest, ALongTotalStopsAt65535) {
    // Every reading of the clock takes 400 ms: the answers come back thousands of ms after their
    // sends, 20 of them add up far beyond 16 bits.
    clock_.step = 400;
    const auto responders = testshard::EchoResponders(1);
    std::vector<Login::ServerRow> rows = RowsFor(responders);
    const Login::PingOutcome out = Measure(responders, rows);
    ASSERT_GE(out.taken, 4);
    EXPECT_EQ(rows[0].roundTrip, 65535);
}

TEST_F(PingServersTest, AServerTheSocketCannotReachIsNotRetried) {
    // A broadcast address is refused at once: its 20 bursts are not retried for 4 seconds each,
    // and the servers after it in the list are measured as usual.
    std::vector<PingResponder> responders = testshard::EchoResponders(2);
    std::vector<Login::ServerRow> rows = RowsFor(responders);
    rows.insert(rows.begin(), Login::ServerRow{});
    rows[0].address = 0xFFFFFFFF;
    const uint32_t before = clock_.TickCount();
    const Login::PingOutcome out = Measure(responders, rows);
    EXPECT_EQ(out.unsendable, 1);
    EXPECT_FALSE(out.sendTimedOut);
    EXPECT_EQ(out.sent, 40);
    EXPECT_EQ(Values(rows), (std::vector<uint16_t>{Login::kNoPing, 20, 20}));
    EXPECT_LT(clock_.TickCount() - before, 100u);
}

TEST_F(PingServersTest, ABoundPortIsReportedAndLeavesEveryServerUnanswered) {
    platform::UdpSocket holder;
    ASSERT_TRUE(holder.open() && holder.bind({0, 0}, false));
    std::vector<Login::ServerRow> rows = RowsFor(testshard::EchoResponders(3));
    rows[1].roundTrip = 17;  // an earlier measurement's value goes too
    const Login::PingOutcome out = Login::MeasureRoundTrips(rows, holder.port());
    EXPECT_EQ(out.messages, std::vector<std::string>{Login::kPingBindFailed});
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(Values(rows), std::vector<uint16_t>(3, Login::kNoPing));
}

TEST_F(PingServersTest, PingServersMeasuresTheListOnThePingPortUnderTheWaitCursor) {
    const auto responders = testshard::EchoResponders(2);
    ASSERT_TRUE(echo_.start(responders, 0));
    g_settings.PingPort = echo_.port();
    Login::state().servers = RowsFor(responders);
    CApp::state().inWorld = 0;
    clock_.kinds.clear();
    PingServers();
    EXPECT_EQ(Values(Login::state().servers), (std::vector<uint16_t>{20, 20}));
    ASSERT_FALSE(clock_.kinds.empty());
    for (int kind : clock_.kinds) EXPECT_EQ(kind, 20);  // the wait cursor while measuring
    EXPECT_EQ(MouseManager::WaitCount(), 0);
    EXPECT_EQ(MouseManager::GetCursorKind(), 17);
    EXPECT_EQ(CApp::state().inWorld, 0u);
}

TEST(PingDatagram, IsPortIndexBurstAndZeros) {
    const auto d = Login::BuildPingDatagram(12000, 5, 19);
    std::array<uint8_t, 40> want{};
    want[0] = 0x2E;
    want[1] = 0xE0;
    want[2] = 5;
    want[3] = 19;
    EXPECT_EQ(d, want);
}

}  // namespace
