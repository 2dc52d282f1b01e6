// The position messages as the connection hands them over: each one's effect on the walk, the
// follow and group texts, and the messages that are cut, off the map or before the player.
#include "world/position_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/text/bark_gump.h"
#include "dialogs/text/object_barks.h"
#include "dialogs/text/text_manager.h"
#include "gumps/gump_manager.h"
#include "input/world_mouse.h"
#include "net/client_sock.h"
#include "scene/item_painter.h"
#include "support/bark_fonts.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPlayer = 0x1234, kMobile = 0x55;
constexpr int32_t kCentre = 1000;

// Takes the place of the connection for the walk code. It keeps the sequence of each step sent and
// counts the resync requests, so a test can tell a step asked of the server from one the server
// ordered.
struct RecordingWalk : WalkSink {
    std::vector<uint8_t> sequences;
    int resyncs = 0;
    bool Connected() override { return true; }
    void SendWalk(uint8_t, uint8_t sequence, uint32_t) override { sequences.push_back(sequence); }
    void SendResync() override { ++resyncs; }
};

// Nine bytes: the id, then two serials with the high byte first, so 0x1234 travels as 00 00 12 34.
// Messages 0x15 and 0x39 share this layout.
Bytes Serials(uint8_t id, uint32_t a, uint32_t b) {
    return {id,         uint8_t(a >> 24), uint8_t(a >> 16), uint8_t(a >> 8),
            uint8_t(a), uint8_t(b >> 24), uint8_t(b >> 16), uint8_t(b >> 8),
            uint8_t(b)};
}
// The position is unsigned, so a test can send 0xFFFF, while z is a signed byte: -5 travels as
// 0xFB.
Bytes Reject(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z) {
    return {0x21, sequence, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), direction, uint8_t(z)};
}
Bytes Pathfind(int16_t x, int16_t y, int16_t z) {
    return {0x38, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), uint8_t(z >> 8), uint8_t(z)};
}

// Puts a player on the map's centre cell and feeds whole messages through the packet dispatcher.
// The scoped hooks are members, so they are in place before SetUp makes the player and stay until
// TearDown has deleted the objects.
class PositionMessagesTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // The world asks the mouse manager for the target cursor and the pointer's distance.
    mvtest::ScopedWorldMouse mouse_{MouseManager::WorldMouseImpl()};
    // The texts over objects are bark windows.
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    // Texts in a font that is not loaded make no bark: the bark font is there.
    mvtest::ScopedBlockFont barkFont_{3};
    void SetUp() override {
        CGumpManager::startup();
        InstallPositionMessages();
        SetWalkSink(&sink_);
        SetWalkTileTest(&open_);
        ResetWalkState();
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        MakePlayer();
    }
    // The windows go first, while the objects their texts stand over still exist. The walk sink
    // and the tile test are fixture members, so the global pointers to them must be cleared before
    // the fixture dies.
    void TearDown() override {
        PathManager::FreeNodes();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        delete mobile_;
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetWalkSink(nullptr);
        SetWalkTileTest(nullptr);
        ResetWalkState();
        MapManager::Reset();
    }
    // Direction 2 is east, so a step east moves the player instead of only turning it. The
    // position equals the map centre, which lets the tests read a step from CenterX.
    void MakePlayer() {
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        pPlayerObject->locX = pPlayerObject->locY = kCentre;
        pPlayerObject->direction = 2;
    }
    // The fixture owns a single mobile: call this at most once in a test, since a second call
    // would overwrite the pointer TearDown deletes.
    CMobile* MakeMobile(int32_t x, int32_t y) {
        mobile_ = new CMobile(kMobile, 400, 0);
        mobile_->locX = int16_t(x), mobile_->locY = int16_t(y);
        return mobile_;
    }
    // Dispatches the message at once and returns what was logged meanwhile. Tests that look only
    // at the effects drop the result.
    std::string Send(const Bytes& m) {
        return mvtest::LogDuring([&] { PacketManager::DispatchMessage(MessageView{m.data(), m.size()}, sock_); });
    }
    // Texts still alive over the object, in list order. The handle of a window that is gone gives
    // null, which the cast passes on, so it is skipped; a null object gives an empty list.
    static std::vector<std::string> Barks(CObj* over) {
        std::vector<std::string> texts;
        if (!over) return texts;
        for (const GumpHandle& h : over->barks)
            if (auto* b = dynamic_cast<CBarkGump*>(h.get())) texts.push_back(b->text);
        return texts;
    }
    mvtest::ScopedSteppedClock clock_;
    CClientSock sock_;
    RecordingWalk sink_;
    OpenWalkTileTest open_;
    CMobile* mobile_ = nullptr;
};

TEST_F(PositionMessagesTest, TheAcknowledgementSetsNotorietyAndTakesTheStep) {
    ASSERT_EQ(RequestWalk(3, 0), 1);
    Send({0x22, 0, 200});  // an out-of-range notoriety is kept: the scene reads it bounded
    EXPECT_EQ(pPlayerObject->notoriety, 200);
    EXPECT_EQ(UnacknowledgedSteps(), 0);
    EXPECT_EQ(MapManager::CenterX(), kCentre + 1);
    // No resync means sequence 0 was accepted as that of the first step after ResetWalkState.
    EXPECT_EQ(sink_.resyncs, 0);
}

TEST_F(PositionMessagesTest, ARejectPutsThePlayerBackAndOneOffTheMapIsSkipped) {
    ASSERT_EQ(RequestWalk(3, 0), 1);
    ASSERT_EQ(RequestWalk(3, 0), 1);
    // The reject names sequence 1, yet the queue must end up empty, step 0 included. Direction
    // 0x84 must be stored as 4, without its high bit.
    Send(Reject(1, 900, 950, 0x84, -5));
    EXPECT_EQ(Walk().count, 0);
    EXPECT_EQ(pPlayerObject->locX, 900);
    EXPECT_EQ(pPlayerObject->locY, 950);
    EXPECT_EQ(pPlayerObject->z, -5);
    EXPECT_EQ(pPlayerObject->direction, 4);
    EXPECT_EQ(MapManager::CenterX(), 900);

    // Valid x runs to 6143 and y to 4095, so the first two cases are one past the end on one axis
    // each. The player must stay where the earlier reject put it.
    for (const Bytes& off : {Reject(0, 6144, 10, 0, 0), Reject(0, 10, 4096, 0, 0), Reject(0, 0xFFFF, 0, 0, 0)}) {
        const std::string log = Send(off);
        EXPECT_NE(log.find("off the map"), std::string::npos) << log;
        EXPECT_EQ(pPlayerObject->locX, 900);
        EXPECT_EQ(MapManager::CenterX(), 900);
    }
    Send(Reject(0, 6143, 4095, 0, 0));
    EXPECT_EQ(pPlayerObject->locX, 6143) << "the map's last cell is on it";
}

TEST_F(PositionMessagesTest, AForcedStepWithJunkBitsIsSkippedAndARunningOneSteps) {
    // 0x0A has bit 0x08 set besides direction 2. Masking with 7 would turn it into a valid step
    // east, so the skip shows that the extra bit is checked.
    const std::string log = Send({0x97, 0x0A});
    EXPECT_NE(log.find("no direction"), std::string::npos) << log;
    EXPECT_EQ(Walk().count, 0);
    Send({0x97, 0x82});  // east, running: a move (the player faces east)
    ASSERT_EQ(Walk().count, 1);
    // The server ordered this step itself, so it is queued as already acknowledged and nothing is
    // sent for it.
    EXPECT_TRUE(Walk().entries[0].acknowledged);
    EXPECT_EQ(MapManager::CenterX(), kCentre + 1);
    EXPECT_TRUE(sink_.sequences.empty());
}

TEST_F(PositionMessagesTest, PathRequestsActOnceIn19) {
    int acted = 0;
    for (int i = 0; i < 19; ++i) {
        Send(Pathfind(kCentre + 4, kCentre, 0));
        // The path is ended after each request that acts. Left active, it would be counted again
        // on every later pass.
        if (ClientPath().active) ++acted, EndPathWalk();
    }
    EXPECT_EQ(acted, 1);
}

// Follow: "No longer following." when either serial is 0, then "Now following." over a known
// followed object, which the player then follows (serial and distance kept).
TEST_F(PositionMessagesTest, FollowTextsFlagSerialAndDistance) {
    CMobile* m = MakeMobile(kCentre + 3, kCentre - 2);
    pPlayerObject->followSerial = 0x99;  // an older follow click's
    Send(Serials(0x15, 0, kMobile));
    EXPECT_EQ(Barks(pPlayerObject), std::vector<std::string>{"No longer following."});
    EXPECT_EQ(Barks(m), std::vector<std::string>{"Now following."});
    EXPECT_EQ(pPlayerObject->following, 1);
    EXPECT_EQ(pPlayerObject->followSerial, kMobile);
    // The distance is the player's position minus the followed one's: 1000 - 1003 = -3 and 1000 -
    // 998 = 2.
    EXPECT_EQ(pPlayerObject->followDX, -3);
    EXPECT_EQ(pPlayerObject->followDY, 2);
    EXPECT_TRUE(Walk().acknowledgedOnly);

    Send(Serials(0x15, kPlayer, 0));
    EXPECT_EQ(pPlayerObject->following, 0);
    EXPECT_FALSE(Walk().acknowledgedOnly);
    // The first text is still over the player, so the second one makes two.
    EXPECT_EQ(Barks(pPlayerObject).size(), 2u);

    Send(Serials(0x15, kPlayer, 0x777));  // neither 0 nor known: nothing
    EXPECT_EQ(Barks(pPlayerObject).size(), 2u);
    EXPECT_EQ(pPlayerObject->following, 0);
}

// The follow texts' journal lines name their speakers: the player as "YOU", the followed object
// as "???"; the bark itself shows the text alone.
TEST_F(PositionMessagesTest, FollowJournalLinesNameTheSpeakers) {
    TextManager::startup();
    CMobile* m = MakeMobile(kCentre + 1, kCentre);
    Send(Serials(0x15, 0, kMobile));
    ASSERT_EQ(TextManager::journalCount(), 2u);
    EXPECT_EQ(TextManager::journalAt(0).text, "YOU: No longer following.");
    EXPECT_EQ(TextManager::journalAt(1).text, "???: Now following.");
    EXPECT_EQ(Barks(m), std::vector<std::string>{"Now following."});
    TextManager::shutdown();
}

TEST_F(PositionMessagesTest, GroupTexts) {
    // A null text means that nothing may appear over that object; both objects are checked in each
    // case.
    struct Case {
        uint32_t first, second;
        const char* overPlayer;
        const char* overMobile;
    };
    const Case cases[] = {
        {kPlayer, kMobile, nullptr, "Now grouped."}, {0, 1, "Removed from group.", nullptr},
        {0, 0, "Illegal group.", nullptr},           {0, 5, nullptr, nullptr},
        {0x77, kMobile, nullptr, nullptr},           {kPlayer, 0x777, nullptr, nullptr},
    };
    CMobile* m = MakeMobile(kCentre + 1, kCentre);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second);
        // Clears the texts of the previous case, which would otherwise be counted in this one.
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        Send(Serials(0x39, c.first, c.second));
        EXPECT_EQ(Barks(pPlayerObject),
                  c.overPlayer ? std::vector<std::string>{c.overPlayer} : std::vector<std::string>{});
        EXPECT_EQ(Barks(m), c.overMobile ? std::vector<std::string>{c.overMobile} : std::vector<std::string>{});
    }
}

// A message cut inside a field, and any position message before the player exists, is logged and
// skipped.
TEST_F(PositionMessagesTest, CutMessagesAndMessagesBeforeThePlayerAreSkipped) {
    const Bytes whole[] = {Reject(0, 5, 5, 0, 0), {0x22, 0, 1},        {0x97, 2},
                           Pathfind(5, 5, 0),     Serials(0x15, 0, 0), Serials(0x39, 0, 0)};
    for (const Bytes& m : whole) {
        SCOPED_TRACE(int(m[0]));
        // Without its last byte each message lacks part of its final field: the reject its z, the
        // forced step its direction.
        const Bytes cut(m.begin(), m.end() - 1);
        const std::string log = Send(cut);
        EXPECT_NE(log.find("short message"), std::string::npos) << log;
    }
    // A reject acted on in spite of the cut would have moved the player to 5, 5, and the zero
    // serials would have left texts over it.
    EXPECT_EQ(pPlayerObject->locX, kCentre);
    EXPECT_TRUE(Barks(pPlayerObject).empty());

    // The same messages are now complete, so only the missing player can stop them. The global
    // must be null, not just deleted, for the handlers to see that.
    delete pPlayerObject;
    pPlayerObject = nullptr;
    for (const Bytes& m : whole) {
        SCOPED_TRACE(int(m[0]));
        const std::string log = Send(m);
        EXPECT_NE(log.find("no player yet"), std::string::npos) << log;
    }
    EXPECT_EQ(MapManager::CenterX(), kCentre);
    // Gives TearDown a player again, as after the other tests.
    MakePlayer();
}

}  // namespace
