// The client's walk against the test server's world in one process: the client's own requests
// (RequestWalk, RequestWalkByKey) build the real 0x02 through a walk sink of the test, the world
// answers on the stepped clock, and its answers go through the client's dispatch to the real
// handlers. Both sides keep their own idea of where the player is; after each exchange they agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "forge/shard_files.h"
#include "dialogs/text/object_barks.h"
#include "forge/world_files.h"
#include "gumps/object_window_gumps.h"
#include "input/world_mouse.h"
#include "login/enter_world.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_manager.h"
#include "scene/item_painter.h"
#include "support/forged_world.h"
#include "support/scene_world.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "testshard/login_replies.h"
#include "testshard/shard_world.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/position_messages.h"
#include "world/world_requests.h"
#include "world/world_sinks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The client's side of the wire: the real messages, kept until the test delivers them.
struct WireSink : WalkSink {
    std::deque<Bytes> out;
    std::vector<Bytes> walks;  // every 0x02 sent
    int resyncs = 0;
    bool Connected() override { return true; }
    void SendWalk(uint8_t direction, uint8_t sequence, uint32_t key) override {
        uint8_t m[16];
        const size_t n = PacketManager::buildWalk(m, sizeof m, direction, sequence, key);
        out.emplace_back(m, m + n);
        walks.push_back(out.back());
    }
    void SendResync() override {
        uint8_t m[8];
        const size_t n = PacketManager::buildMoveAck(m, sizeof m);
        out.emplace_back(m, m + n);
        ++resyncs;
    }
};

class WalkProtocolTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    // The window manager closes, opens and raises the windows the world holds.
    ObjectWindowGumps objectWindows_;
    mvtest::ScopedObjectWindows installedWindows_{objectWindows_};
    // The texts over objects are bark windows.
    mvtest::ScopedObjectBarks barks_{ObjectBarksImpl()};
    // The world asks the mouse manager for the target cursor and the pointer's distance.
    mvtest::ScopedWorldMouse mouse_{MouseManager::WorldMouseImpl()};
    void SetUp() override {
        ASSERT_TRUE(forged_.ok());
        SetWalkTileTest(nullptr);
        Login::ResetStateForTest();
        pPlayerObject = new CPlayerMobile(1, 400, 0);
        InstallEnterWorldMessages();
        InstallWorldRequests();
        InstallPositionMessages();
        SetWalkSink(&sink_);
        Walk().resyncSent = false;
    }
    void TearDown() override {
        SetWalkSink(nullptr);
        Walk().resyncSent = false;
        ResetWalkState();
        Login::ResetStateForTest();
    }

    // The login's entry point through the real 0x1B, then the world's first messages.
    void Enter(const char* script) {
        world_ = std::make_unique<testshard::ShardWorld>(forged_.install().dir(), script);
        const forge::ShardEntry e = forge::ForgedShard().entry;
        testshard::EnterWorldFields f;
        f.serial = e.serial, f.body = e.body, f.x = e.x, f.y = e.y, f.z = e.z, f.direction = e.direction;
        f.areaWidth = 6144, f.areaHeight = 4096;
        Dispatch(testshard::BuildEnterWorld(f));
        for (const Bytes& m : world_->Enter(Now())) Dispatch(m);
    }
    uint32_t Now() { return clock_.clock.TickCount(); }
    void Dispatch(const Bytes& m) {
        received_.push_back(m[0]);
        PacketManager::DispatchMessage({m.data(), m.size()}, sock_);
    }
    // Delivers what each side sent until neither has anything more.
    void Pump() {
        for (int rounds = 0; rounds < 100; ++rounds) {
            std::vector<Bytes> replies = world_->Tick(Now());
            while (!sink_.out.empty()) {
                const Bytes m = sink_.out.front();
                sink_.out.pop_front();
                for (Bytes& r : world_->Receive(m.data(), m.size(), Now())) replies.push_back(std::move(r));
            }
            if (replies.empty()) return ExpectInvariants();
            for (const Bytes& r : replies) Dispatch(r);
        }
        FAIL() << "the exchange never ends";
    }
    // Shows every queued step, a game tick at a time.
    void ShowAll() {
        for (int i = 0; i < 200 && Walk().shown < Walk().count; ++i) {
            clock_.clock.Advance(25);
            UpdatePlayerStep();
        }
        ASSERT_EQ(Walk().shown, Walk().count);
        ExpectInvariants();
    }
    // Outside a resync: the count of unacknowledged steps and the cells of both sides of the queue.
    static void ExpectInvariants() {
        if (IsWalkResyncing()) return;
        std::string why;
        EXPECT_TRUE(WalkInvariantsHold(&why)) << why;
    }
    bool WorldLogged(const std::string& part) const {
        for (const std::string& line : world_->Log())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // Steps one way until the cell (x, y) is reached, each answered and shown before the next.
    void WalkTo(int32_t direction, int32_t x, int32_t y) {
        for (int i = 0; i < 40 && (pPlayerObject->locX != x || pPlayerObject->locY != y); ++i) {
            ASSERT_EQ(RequestWalk(Code(direction), 0), 1);
            Pump();
            ShowAll();
        }
        ASSERT_EQ(pPlayerObject->locX, x);
        ASSERT_EQ(pPlayerObject->locY, y);
    }
    void ExpectBothAgree() {
        EXPECT_EQ(pPlayerObject->locX, world_->playerX());
        EXPECT_EQ(pPlayerObject->locY, world_->playerY());
        EXPECT_EQ(pPlayerObject->z, world_->playerZ());
        EXPECT_EQ(pPlayerObject->direction & 7, world_->facing());
    }
    int Received(uint8_t id) const { return int(std::count(received_.begin(), received_.end(), id)); }
    static int32_t Code(int32_t direction) { return (direction & 7) + 1; }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld forged_;
    mvtest::SceneWorld scene_;  // after the files it reads
    CClientSock sock_;
    WireSink sink_;
    std::unique_ptr<testshard::ShardWorld> world_;
    std::vector<uint8_t> received_;
};

TEST_F(WalkProtocolTest, TheWorldsPositionPutsTheClientOnTheCourse) {
    Enter("at-once");
    EXPECT_EQ(pPlayerObject->locX, forge::kCourseStartX);
    EXPECT_EQ(pPlayerObject->locY, forge::kCourseStartY);
    ExpectBothAgree();
}

TEST_F(WalkProtocolTest, FivePressesSendFourRequestsAndAllAreAcknowledged) {
    Enter("at-once");
    const int32_t south = 4;  // open ground south of the start
    ASSERT_EQ(RequestWalkByKey(Code(south), 0, false), 1) << "a turn first when facing elsewhere";
    Pump();
    ShowAll();
    sink_.walks.clear();
    int sent = 0;
    for (int i = 0; i < 5; ++i) sent += RequestWalkByKey(Code(south), 0, false);
    EXPECT_EQ(sent, 4);
    EXPECT_EQ(sink_.walks.size(), 4u);
    Pump();
    ShowAll();
    EXPECT_EQ(UnacknowledgedSteps(), 0);
    EXPECT_EQ(pPlayerObject->locY, forge::kCourseStartY + 4) << "on past the stairs' row, under the platform";
    ExpectBothAgree();
}

TEST_F(WalkProtocolTest, SequencesRunFromZeroThrough255ToOneAndStartAgainAfterAPosition) {
    Enter("at-once");
    std::vector<uint8_t> sequences;
    for (int i = 0; i < 258; ++i) {
        // Turns east and west: acknowledged without moving.
        ASSERT_EQ(RequestWalk(Code(i % 2 ? 6 : 2), 0), 1) << i;
        sequences.push_back(sink_.walks.back()[2]);
        Pump();
        ShowAll();
    }
    EXPECT_EQ(sequences[0], 0);
    EXPECT_EQ(sequences[1], 1);
    EXPECT_EQ(sequences[255], 255);
    EXPECT_EQ(sequences[256], 1);
    EXPECT_EQ(Received(0x21), 0);
    EXPECT_EQ(sink_.resyncs, 0);

    // A teleport (0x20): the next request carries 0 again, and the world takes it.
    const std::string teleport = "teleport";
    Bytes speech{0x03, 0, 0, 0, 0, 0, 0, 3};
    speech.insert(speech.end(), teleport.begin(), teleport.end());
    speech.push_back(0);
    speech[2] = uint8_t(speech.size());
    for (const Bytes& m : world_->Receive(speech.data(), speech.size(), Now())) Dispatch(m);
    ASSERT_EQ(RequestWalk(Code(pPlayerObject->direction), 0), 1);
    EXPECT_EQ(sink_.walks.back()[2], 0);
    Pump();
    ShowAll();
    ExpectBothAgree();
}

TEST_F(WalkProtocolTest, ATurnThenAMoveAndCtrlRuns) {
    Enter("at-once");
    const int32_t facing = pPlayerObject->direction & 7, other = (facing + 4) & 7;
    const int32_t x = pPlayerObject->locX, y = pPlayerObject->locY;
    ASSERT_EQ(RequestWalkByKey(Code(other), 0, false), 1);
    Pump();
    ShowAll();
    EXPECT_EQ(pPlayerObject->locX, x);
    EXPECT_EQ(pPlayerObject->locY, y);
    ExpectBothAgree();
    ASSERT_EQ(RequestWalkByKey(Code(other), 0, true), 1);
    EXPECT_EQ(sink_.walks.back()[1], 0x80 | other) << "Ctrl runs";
    Pump();
    ShowAll();
    EXPECT_NE(std::make_pair(int32_t(pPlayerObject->locX), int32_t(pPlayerObject->locY)), std::make_pair(x, y));
    ExpectBothAgree();
}

// However the acks come (at once, late, four at a time), the walk ends where the server has it.
TEST_F(WalkProtocolTest, AcksAtOnceDelayedOrHeldEndInAgreement) {
    for (const char* script : {"at-once", "delayed", "held"}) {
        SCOPED_TRACE(script);
        sink_.resyncs = 0;
        Enter(script);
        const int32_t south = 4;
        for (int i = 0; i < 7; ++i) {
            RequestWalk(Code(south), 0);
            clock_.clock.Advance(100);
            Pump();
            ShowAll();
        }
        clock_.clock.Advance(2000);
        Pump();
        EXPECT_EQ(UnacknowledgedSteps(), 0);
        EXPECT_EQ(Walk().count, 0);
        EXPECT_EQ(sink_.resyncs, 0);
        EXPECT_GT(pPlayerObject->locY, forge::kCourseStartY);
        ExpectBothAgree();
    }
}

TEST_F(WalkProtocolTest, ALostAckIsAnsweredByOneResyncAndAPosition) {
    Enter("drop-ack");
    const int32_t south = 4;
    // The turn (ack 1), then a step whose ack is lost, then one more step, both shown before the
    // acks come: the later ack finds an earlier shown step still waiting.
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);
    Pump();
    ShowAll();
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);
    ShowAll();
    Pump();
    EXPECT_EQ(sink_.resyncs, 1);
    EXPECT_EQ(Received(0x20), 2) << "the one of the entry and the resync's answer";
    EXPECT_FALSE(IsWalkResyncing());
    ExpectBothAgree();
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);
    EXPECT_EQ(sink_.walks.back()[2], 0);
    Pump();
    ShowAll();
    ExpectBothAgree();
    EXPECT_TRUE(WorldLogged("resync requested"));
}

// The ack of a step that waits behind one whose ack was lost: the client asks once, the server's
// position ends the episode, and both go on from sequence 0.
TEST_F(WalkProtocolTest, AnAckPastALostOneIsNotTakenButResynchronises) {
    Enter("drop-ack");
    const int32_t south = 4;
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);
    Pump();
    ShowAll();
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);  // its ack is lost
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);
    Pump();  // the second's ack comes for a step not yet shown while the first still waits
    EXPECT_EQ(sink_.resyncs, 1);
    ShowAll();
    Pump();
    EXPECT_EQ(sink_.resyncs, 1) << "one per episode";
    EXPECT_EQ(UnacknowledgedSteps(), 0);
    ExpectBothAgree();
    ASSERT_EQ(RequestWalk(Code(south), 0), 1);
    EXPECT_EQ(sink_.walks.back()[2], 0);
    Pump();
    ShowAll();
    ExpectBothAgree();
}

// Steps queued north through the closed doorway: shown in the doorway (and beyond), put back to the
// cell before it by 0x21, the request after the rejected one dropped by the server.
TEST_F(WalkProtocolTest, TheClosedDoorwayRejectsMidQueueAndThePlayerIsPutBack) {
    for (const int queued : {3, 4}) {
        SCOPED_TRACE(testing::Message() << queued << " queued");
        sink_.resyncs = 0;
        Enter("closed-doorway");
        WalkTo(6, forge::kDoorwayX, forge::kCourseStartY);
        const int32_t north = 0;
        ASSERT_EQ(RequestWalk(Code(north), 0), 1);  // the turn
        Pump();
        ShowAll();
        for (int i = 0; i < queued; ++i) ASSERT_EQ(RequestWalk(Code(north), 0), 1);
        ShowAll();
        EXPECT_EQ(pPlayerObject->locY, forge::kCourseStartY - queued);
        if (queued == 3) {
            EXPECT_EQ(pPlayerObject->locY, forge::kCourseWallY) << "in the doorway";
        }
        Pump();
        EXPECT_EQ(pPlayerObject->locX, forge::kDoorwayX);
        EXPECT_EQ(pPlayerObject->locY, forge::kCourseWallY + 1) << "back before the doorway";
        EXPECT_EQ(Walk().count, 0);
        EXPECT_EQ(sink_.resyncs, 0);
        ExpectBothAgree();
        EXPECT_TRUE(WorldLogged("the doorway is closed"));
        EXPECT_EQ(WorldLogged("dropped: sequence 0 expected"), queued == 4);
        ASSERT_EQ(RequestWalk(Code(4), 0), 1);
        EXPECT_EQ(sink_.walks.back()[2], 0) << "0 again after 0x21";
        Pump();
        ShowAll();
        ExpectBothAgree();
    }
}

// The world's nineteen path requests: the last acts, and the client walks the path beyond the
// wall, every step answered by the world.
TEST_F(WalkProtocolTest, TheNineteenthPathRequestIsWalkedToItsGoal) {
    Enter("pathfind");
    clock_.clock.Advance(100);
    Pump();
    ASSERT_EQ(Received(0x38), 19);
    ASSERT_TRUE(ClientPath().active);
    for (int i = 0; i < 200 && ClientPath().active; ++i) {
        StepAlongPath();
        Pump();
        ShowAll();
    }
    EXPECT_FALSE(ClientPath().active);
    Pump();
    ShowAll();
    EXPECT_EQ(Received(0x21), 0);
    EXPECT_EQ(sink_.resyncs, 0);
    EXPECT_LE(std::abs(pPlayerObject->locX - (forge::kCourseLeft + 4)), 1);
    EXPECT_LE(std::abs(pPlayerObject->locY - (forge::kCourseWallY - 2)), 1) << "beyond the wall";
    ExpectBothAgree();
}

TEST_F(WalkProtocolTest, ForcedTurnAndMoveKeepBothSidesInStep) {
    Enter("forced");
    const int32_t x = pPlayerObject->locX, y = pPlayerObject->locY;
    clock_.clock.Advance(500);
    Pump();
    ShowAll();
    ExpectBothAgree();
    clock_.clock.Advance(500);
    Pump();
    ShowAll();
    ExpectBothAgree();
    EXPECT_NE(std::make_pair(int32_t(pPlayerObject->locX), int32_t(pPlayerObject->locY)), std::make_pair(x, y));
    EXPECT_TRUE(WorldLogged("forced step: 0x97 moves"));
    // The forced steps took 0 and 1: the next request carries 2 and the world takes it.
    ASSERT_EQ(RequestWalk(Code(pPlayerObject->direction), 0), 1);
    EXPECT_EQ(sink_.walks.back()[2], 2);
    Pump();
    ShowAll();
    EXPECT_EQ(Received(0x21), 0);
    ExpectBothAgree();
}

}  // namespace
