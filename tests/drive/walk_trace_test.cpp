#include "drive/walk_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "support/test_env.h"
#include "world/mobile.h"
#include "world/player_movement.h"

namespace {

std::vector<std::vector<uint8_t>> g_handled;
void Record(MessageView m, CClientSock&) { g_handled.emplace_back(m.data, m.data + m.size); }

class WalkTraceTest : public ::testing::Test {
  protected:
    CClientSock sock;
    CPlayerMobile* player = nullptr;
    MessageHandler saved[2] = {};
    void SetUp() override {
        g_handled.clear();
        saved[0] = PacketManager::HandlerFor(0x22);
        saved[1] = PacketManager::HandlerFor(0x21);
        PacketManager::SetHandler(0x22, &Record);
        PacketManager::SetHandler(0x21, &Record);
        player = new CPlayerMobile(1, 400, 0);
        pPlayerObject = player;
        player->locX = 1036, player->locY = 983;
        ResetWalkState();
    }
    void TearDown() override {
        WalkTrace::Stop();
        PacketManager::SetHandler(0x22, saved[0]);
        PacketManager::SetHandler(0x21, saved[1]);
        delete player;
        pPlayerObject = nullptr;
        ResetWalkState();
    }
    void Dispatch(std::vector<uint8_t> bytes) {
        PacketManager::DispatchMessage(MessageView{bytes.data(), bytes.size()}, sock);
    }
};

// The traced messages still reach their handlers, each with one line saying what the server said
// and where the player is after it; a cut message is said to be cut; Stop puts the handlers back.
TEST_F(WalkTraceTest, TellsEachPositionMessageAndLeavesItToItsHandler) {
    WalkTrace::Start();
    WalkTrace::Start();  // a second start changes nothing
    const std::string log = mvtest::LogDuring([&] {
        Dispatch({0x22, 0x05, 0x01});
        Dispatch({0x21, 0x07, 0x04, 0x0B, 0x03});  // cut inside y
    });
    ASSERT_EQ(g_handled.size(), 2u);
    EXPECT_EQ(g_handled[0], (std::vector<uint8_t>{0x22, 0x05, 0x01}));
    EXPECT_NE(log.find("WalkTrace: 0x22 the step of sequence 5 is acknowledged (notoriety 1) -> player at 1036,983,0"),
              std::string::npos)
        << log;
    const size_t reject = log.find("0x21 the step of sequence 7 is rejected: back to 1035,");
    ASSERT_NE(reject, std::string::npos) << log;
    EXPECT_NE(log.find("(cut short) -> player at", reject), std::string::npos) << log;
    WalkTrace::Stop();
    EXPECT_EQ(PacketManager::HandlerFor(0x22), &Record);
    EXPECT_EQ(PacketManager::HandlerFor(0x21), &Record);
    EXPECT_EQ(mvtest::LogDuring([&] { Dispatch({0x22, 0x06, 0x01}); }).find("WalkTrace"), std::string::npos);
}

// A queued step is told once however many ticks it waits; a resync once as it is sent; the
// player's cell each time it changes.
TEST_F(WalkTraceTest, TellsEachRequestResyncAndPlaceOnce) {
    WalkTrace::Start();
    WalkState& w = Walk();
    w.entries[0] = {2, 2, 1, 0, 0, 0, 100, 0};
    w.count = 1;
    const std::string first = mvtest::LogDuring([] {
        WalkTrace::Look();
        WalkTrace::Look();
    });
    EXPECT_NE(first.find("WalkTrace: request sequence 1 direction 2 (a step, to z 0)"), std::string::npos) << first;
    EXPECT_EQ(first.find("request sequence 1", first.find("request sequence 1") + 1), std::string::npos) << first;

    w.entries[1] = {4, 2, 2, 0, 0, 0, 150, 0};
    w.count = 2;
    w.resyncSent = true;
    player->locX = 1037;
    const std::string second = mvtest::LogDuring([] { WalkTrace::Look(); });
    EXPECT_EQ(second.find("request sequence 1"), std::string::npos) << second;
    EXPECT_NE(second.find("request sequence 2 direction 4 (a turn"), std::string::npos) << second;
    EXPECT_NE(second.find("resync sent"), std::string::npos) << second;
    EXPECT_NE(second.find("position: player at 1037,983,0"), std::string::npos) << second;
    EXPECT_EQ(mvtest::LogDuring([] { WalkTrace::Look(); }), "");
}

}  // namespace
