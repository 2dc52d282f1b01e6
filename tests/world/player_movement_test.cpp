#include "world/player_movement.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_env.h"
#include "world/mobile.h"

namespace {

struct RecordingWalk : WalkSink {
    struct Sent {
        uint8_t direction, sequence;
    };
    std::vector<Sent> walks;
    int resyncs = 0;
    bool Connected() override { return true; }
    void SendWalk(uint8_t direction, uint8_t sequence, uint32_t) override { walks.push_back({direction, sequence}); }
    void SendResync() override { ++resyncs; }
};

class PlayerMovementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetWalkSink(&sink_);
        SetWalkTileTest(&open_);
        Walk().resyncSent = false;
        ResetWalkState();
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        pPlayerObject->direction = 2;
        pPlayerObject->locX = pPlayerObject->locY = 0;
    }
    void TearDown() override {
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetWalkSink(nullptr);
        SetWalkTileTest(nullptr);
        Walk().resyncSent = false;
        ResetWalkState();
    }
    mvtest::ScopedSteppedClock clock_;
    OpenWalkTileTest open_;
    RecordingWalk sink_;
};

TEST_F(PlayerMovementTest, FourStepsQueueAndTheFifthWaitsForAnAcknowledgement) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RequestWalk(3, 0), 1);
    EXPECT_EQ(RequestWalk(3, 0), 0);
    EXPECT_EQ(UnacknowledgedSteps(), 4);
    UpdatePlayerStep();
    EXPECT_EQ(pPlayerObject->locX, 4) << "every step east shown";
    HandleWalkAck(0);
    EXPECT_EQ(RequestWalk(3, 1), 1);
    ASSERT_EQ(sink_.walks.size(), 5u);
    EXPECT_EQ(sink_.walks[4].direction, 0x82) << "running adds 0x80";
}

TEST_F(PlayerMovementTest, SequenceStartsAtZeroAndWrapsFrom255To1) {
    std::vector<uint8_t> sequences;
    for (int i = 0; i < 257; ++i) {
        ASSERT_EQ(RequestWalk(3, 0), 1);
        sequences.push_back(sink_.walks.back().sequence);
        UpdatePlayerStep();
        HandleWalkAck(sequences.back());
    }
    EXPECT_EQ(sequences[0], 0);
    EXPECT_EQ(sequences[1], 1);
    EXPECT_EQ(sequences[255], 255);
    EXPECT_EQ(sequences[256], 1);
    EXPECT_EQ(sink_.resyncs, 0);
}

TEST_F(PlayerMovementTest, UnmatchedAcknowledgementsSendOneResyncAndRefuseWalking) {
    ASSERT_EQ(RequestWalk(3, 0), 1);
    HandleWalkAck(9);
    HandleWalkAck(10);
    EXPECT_EQ(sink_.resyncs, 1);
    EXPECT_TRUE(IsWalkResyncing());
    EXPECT_EQ(RequestWalk(3, 0), 0);
    EXPECT_EQ(RequestWalkByMouse(3, 0), 0);
}

TEST_F(PlayerMovementTest, ANewDirectionTurnsWithoutMovingAndMouseWalkingStopsFollowing) {
    pPlayerObject->following = 1;
    ASSERT_EQ(RequestWalkByMouse(1, 0), 1);  // north while facing east
    EXPECT_EQ(pPlayerObject->following, 0);
    EXPECT_FALSE(Walk().entries[0].isMove());
    EXPECT_EQ(RequestWalkByMouse(1, 0), 0) << "the turn is not shown yet";
    UpdatePlayerStep();
    EXPECT_EQ(pPlayerObject->direction, 0);
    EXPECT_EQ(pPlayerObject->locY, 0) << "a turn does not move";
}

}  // namespace
