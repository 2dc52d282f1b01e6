#include "login/login_connect.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "core/gfx/main_window.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "platform/tcp_socket.h"
#include "support/test_env.h"

namespace {

// A loopback port nobody listens at: taken, then given back.
uint16_t ClosedPort() {
    platform::TcpListener l;
    if (!l.listen({platform::kLoopback, 0})) return 0;
    const uint16_t port = l.port();
    l.close();
    return port;
}

// N different such ports: all taken at once, then given back (one taken and given back at a time
// may come again, and a server listed twice is tried twice).
template <size_t N>
std::array<uint16_t, N> ClosedPorts() {
    std::array<platform::TcpListener, N> held;
    std::array<uint16_t, N> ports{};
    for (size_t i = 0; i < N; ++i)
        if (held[i].listen({platform::kLoopback, 0})) ports[i] = held[i].port();
    for (platform::TcpListener& l : held) l.close();
    return ports;
}

std::string Entry(uint16_t port) { return "127.0.0.1," + std::to_string(port); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class ConnectToLogin : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetLoginStateForTest();
        g_clientSock = std::make_unique<CClientSock>();
        g_connected = false;
    }
    void TearDown() override {
        g_clientSock.reset();
        g_connected = false;
        ResetLoginStateForTest();
        Login::ResetStateForTest();
        MainWindowState().closing = false;
    }
    mvtest::ScopedSteppedClock clock;
};

// Three login servers that refuse, then the backups: each refusing one is tried exactly once,
// whatever the random start, and the first backup that answers takes the connection.
TEST_F(ConnectToLogin, EachLoginServerOnceThenTheBackups) {
    platform::TcpListener backup;
    ASSERT_TRUE(backup.listen({platform::kLoopback, 0}));
    const std::array<uint16_t, 4> closed = ClosedPorts<4>();
    const uint16_t refusing[3] = {closed[0], closed[1], closed[2]};
    const uint16_t deadBackup = closed[3];
    for (uint16_t p : closed) ASSERT_NE(p, 0);
    for (uint16_t p : refusing) AddLoginServer(false, Entry(p));
    AddLoginServer(true, Entry(deadBackup));
    AddLoginServer(true, Entry(backup.port()));
    for (uint32_t seed : {1u, 2u, 3u}) {
        clock.clock.SetTick(seed);
        g_clientSock = std::make_unique<CClientSock>();
        bool connected = false;
        const std::string log = mvtest::LogDuring([&] { connected = ConnectToLoginServer(); });
        ASSERT_TRUE(connected);
        EXPECT_TRUE(g_connected);
        for (uint16_t p : refusing) EXPECT_EQ(Count(log, "127.0.0.1:" + std::to_string(p) + " "), 1u) << log;
        EXPECT_LE(Count(log, "127.0.0.1:" + std::to_string(deadBackup) + " "), 1u);
        platform::TcpSocket peer = backup.accept(1000);
        EXPECT_TRUE(peer.isOpen());
        // Connected already: nothing more is tried.
        EXPECT_TRUE(ConnectToLoginServer());
        EXPECT_FALSE(backup.accept(0).isOpen());
    }
}

// An entry that does not resolve is skipped: the address of the entry before it is not tried a
// second time in its name. Nothing reachable: false, the connected flag clear, and the program
// goes on (no closing); no entry at all is said in the log.
TEST_F(ConnectToLogin, NothingReachableReturnsFalseAndTheProgramGoesOn) {
    const uint16_t refusing = ClosedPort();
    AddLoginServer(false, Entry(refusing));
    AddLoginServer(false, "not a host!,7775");
    bool connected = true;
    std::string log = mvtest::LogDuring([&] { connected = ConnectToLoginServer(); });
    EXPECT_FALSE(connected);
    EXPECT_FALSE(g_connected);
    EXPECT_EQ(Count(log, "127.0.0.1:" + std::to_string(refusing) + " "), 1u) << log;
    EXPECT_NE(log.find("skipped"), std::string::npos);
    EXPECT_FALSE(MainWindowState().closing);

    ResetLoginStateForTest();
    log = mvtest::LogDuring([&] { connected = ConnectToLoginServer(); });
    EXPECT_FALSE(connected);
    EXPECT_NE(log.find("names no login server"), std::string::npos);
    EXPECT_FALSE(MainWindowState().closing);
}

// The choice clears the in-world flag and the game phase and stores the entry's address.
TEST_F(ConnectToLogin, ChooseServerTakesTheCurrentEntry) {
    AddLoginServer(false, "10.1.2.3,2593");
    AddLoginServer(true, "10.9.9.9,7000");
    CApp::state().inWorld = 1;
    Login::state().gamePhase = true;
    g_clientSock->setGameMode(true);
    ChooseServer(0);
    EXPECT_EQ(CApp::state().inWorld, 0u);
    EXPECT_FALSE(Login::state().gamePhase);
    EXPECT_FALSE(g_clientSock->gameMode());
    EXPECT_TRUE(Login::ChosenLogin().valid);
    EXPECT_EQ(Login::ChosenLogin().address, 0x0A010203u);
    EXPECT_EQ(Login::ChosenLogin().port, 2593);
    g_login.currentBackupServer = 0;
    ChooseServer(1);
    EXPECT_EQ(Login::ChosenLogin().address, 0x0A090909u);
    g_login.currentLoginServer = 5;
    ChooseServer(0);
    EXPECT_FALSE(Login::ChosenLogin().valid);
    EXPECT_FALSE(MainWindowState().closing);
}

}  // namespace
