#include "world/player_movement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/files/file_manager.h"
#include "core/gfx/graphic_manager.h"
#include "forge/forge.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/draw_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"

namespace {

constexpr int32_t kCentre = 1000;
constexpr int32_t kDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

struct RecordingWalk : WalkSink {
    struct Sent {
        uint8_t direction, sequence;
        uint32_t key;
    };
    std::vector<Sent> walks;
    int resyncs = 0;
    bool connected = true;
    bool Connected() override { return connected; }
    void SendWalk(uint8_t direction, uint8_t sequence, uint32_t key) override {
        walks.push_back({direction, sequence, key});
    }
    void SendResync() override { ++resyncs; }
};

struct RecordingHooks : WalkHooks {
    std::vector<int32_t> sounds;
    int closes = 0;
    void PlaySound(int32_t sound) override { sounds.push_back(sound); }
    void CloseContainersOnWalk() override { ++closes; }
};

struct RecordingPaths : WalkPathSink {
    struct Search {
        int32_t fromX, fromY, fromZ, x, y, z, limit, tolerance;
    };
    std::vector<Search> searches;
    int stops = 0;
    bool found = true;
    bool WalkPathTo(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t x, int32_t y, int32_t z, int32_t limit,
                    int32_t tolerance, int32_t) override {
        searches.push_back({fromX, fromY, fromZ, x, y, z, limit, tolerance});
        return found;
    }
    void StopPathWalk() override { ++stops; }
};

// A tile test over a small map: every cell open at its height (0 unless given), some closed.
struct MapTileTest : WalkTileTest {
    std::vector<std::pair<int32_t, int32_t>> closed;
    struct Height {
        int32_t x, y, z;
    };
    std::vector<Height> heights;
    bool Test(int32_t x, int32_t y, int32_t, int32_t, int32_t& zOut) override {
        for (auto& c : closed)
            if (c.first == x && c.second == y) return false;
        zOut = 0;
        for (const Height& h : heights)
            if (h.x == x && h.y == y) zOut = h.z;
        return true;
    }
};

// What the view is told of the player's step.
struct ViewHooks : SceneHooks {
    std::vector<Point> offsets;
    std::vector<int32_t> drawZs;
    bool deathFade = false;
    bool DeathFadeOn() override { return deathFade; }
    std::vector<std::pair<CObj*, Point>> lit;  // each light redrawn, with the view's step offset then
    void DirtyLightRect(CObj* o) override { lit.push_back({o, Walk().viewOffset}); }
    void FollowPlayer(int32_t, int32_t, int32_t drawZ, Point stepOffset) override {
        offsets.push_back(stepOffset);
        drawZs.push_back(drawZ);
    }
};

class PlayerMovementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetWalkSink(&sink_);
        SetWalkTileTest(&map_);
        SetWalkHooks(&hooks_);
        SetWalkPathSink(&paths_);
        ResetWalkState();
        MapManager::SetPlayerPlaced(false);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        pPlayerObject->direction = 2;
        pPlayerObject->locX = pPlayerObject->locY = kCentre;
        pPlayerObject->stamina = pPlayerObject->maxStamina = 10;
    }
    void TearDown() override {
        CloseBarks();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetWalkSink(nullptr);
        SetWalkTileTest(nullptr);
        SetWalkHooks(nullptr);
        SetWalkPathSink(nullptr);
        DrawManager::SetSceneHooks(nullptr);
        ResetWalkState();
        MapManager::Reset();
    }
    // Game ticks until every queued step is shown, checking the walk after each.
    void ShowAll() {
        for (int tick = 0; tick < 64 && Walk().shown < Walk().count; ++tick) {
            UpdatePlayerStep();
            ExpectInvariants();
        }
        ASSERT_EQ(Walk().shown, Walk().count);
    }
    void ExpectInvariants() {
        std::string why;
        EXPECT_TRUE(WalkInvariantsHold(&why)) << why;
    }
    std::vector<uint8_t> SentSequences() const {
        std::vector<uint8_t> s;
        for (auto& w : sink_.walks) s.push_back(w.sequence);
        return s;
    }
    // The texts said over an object since the last CloseBarks.
    std::vector<std::string> Barks(CObj* over) const { return barks_.Said(over); }
    void CloseBarks() { barks_.said.clear(); }
    mvtest::RecordingBarks barks_;
    mvtest::ScopedObjectBarks installedBarks_{barks_};
    mvtest::ScopedSteppedClock clock_;
    MapTileTest map_;
    RecordingWalk sink_;
    RecordingHooks hooks_;
    RecordingPaths paths_;
};

// ---- the queue against the server ---------------------------------------------------------------

TEST_F(PlayerMovementTest, FivePressesSendFourAndTheFifthWaitsForAnAcknowledgement) {
    for (int i = 0; i < 5; ++i) RequestWalkByKey(3, 0, false);  // screen right-up: map east
    ASSERT_EQ(sink_.walks.size(), 4u);
    EXPECT_EQ(UnacknowledgedSteps(), 4);
    EXPECT_EQ(hooks_.closes, 4) << "containers are looked at after each request";
    ShowAll();
    EXPECT_EQ(pPlayerObject->locX, kCentre + 4) << "every step east shown";
    EXPECT_EQ(MapManager::CenterX(), kCentre) << "the centre waits for the server";
    HandleWalkAck(0);
    ExpectInvariants();
    EXPECT_EQ(MapManager::CenterX(), kCentre + 1);
    EXPECT_EQ(RequestWalkByKey(3, 0, true), 1);
    ASSERT_EQ(sink_.walks.size(), 5u);
    EXPECT_EQ(sink_.walks[4].direction, 0x82) << "Ctrl held runs";
    EXPECT_EQ(sink_.walks[0].direction, 0x02);
}

TEST_F(PlayerMovementTest, SequencesRunFromZeroThroughTo255ThenFromOneAndAgainFromZeroAfterThePosition) {
    for (int i = 0; i < 257; ++i) {
        ASSERT_EQ(RequestWalk(3, 0), 1);
        ShowAll();
        HandleWalkAck(sink_.walks.back().sequence);
        ExpectInvariants();
    }
    const std::vector<uint8_t> s = SentSequences();
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 1);
    EXPECT_EQ(s[255], 255);
    EXPECT_EQ(s[256], 1);
    EXPECT_EQ(sink_.resyncs, 0);
    EXPECT_EQ(pPlayerObject->locX, kCentre + 257);
    EXPECT_EQ(MapManager::CenterX(), kCentre + 257);

    // The server's position, from 0x21 (a sequence) or 0x20 (-1), starts the numbers again.
    for (int32_t sequence : {7, -1}) {
        ASSERT_EQ(RequestWalk(3, 0), 1);
        SetPlayerPosition(sequence, kCentre, kCentre, 0);
        ASSERT_EQ(RequestWalk(3, 0), 1);
        EXPECT_EQ(sink_.walks.back().sequence, 0) << sequence;
        ShowAll();
        HandleWalkAck(0);
        ExpectInvariants();
    }
}

TEST_F(PlayerMovementTest, ANewDirectionTurnsFirstThenMoves) {
    pPlayerObject->direction = 2;
    ASSERT_EQ(RequestWalk(1, 0), 1);  // north while facing east: a turn
    ASSERT_EQ(RequestWalk(1, 0), 1);  // then the move
    EXPECT_FALSE(Walk().entries[0].isMove());
    EXPECT_TRUE(Walk().entries[1].isMove());
    UpdatePlayerStep();
    EXPECT_EQ(pPlayerObject->direction, 0) << "a turn is shown in one tick";
    EXPECT_EQ(pPlayerObject->locY, kCentre);
    ShowAll();
    EXPECT_EQ(pPlayerObject->locY, kCentre - 1);
    HandleWalkAck(0), HandleWalkAck(1);
    ExpectInvariants();
    EXPECT_EQ(Walk().count, 0);
    EXPECT_EQ(MapManager::CenterY(), kCentre - 1);
}

// One resync request per episode, however many unmatched acknowledgements come; whichever
// position message ends the episode (0x20, 0x21, or a reset), the next one may ask again.
TEST_F(PlayerMovementTest, OneResyncPerEpisodeAndEachEpisodeMayAskAgain) {
    const std::function<void()> enders[] = {
        [] { SetPlayerPosition(0, kCentre, kCentre, 0); },  // 0x21
        [] { SetPlayerPosition(-1, -1, -1, -1); },  // 0x20
        [] { ResetWalkState(); },
    };
    int expected = 0;
    for (const auto& end : enders) {
        ASSERT_EQ(RequestWalk(3, 0), 1);
        HandleWalkAck(9);
        HandleWalkAck(10);
        HandleWalkAck(0);
        EXPECT_EQ(sink_.resyncs, ++expected);
        EXPECT_TRUE(IsWalkResyncing());
        EXPECT_EQ(RequestWalk(3, 0), 0);
        EXPECT_EQ(RequestWalkByMouse(3, 0), 0);
        EXPECT_EQ(Walk().count, 0);
        end();
        EXPECT_FALSE(IsWalkResyncing());
        ExpectInvariants();
    }
}

// An acknowledgement is taken only for the oldest step waiting: when one was lost, the next is
// not taken (the lost step would stay counted for ever and click walking refused); the walk
// resynchronises before the centre moves.
TEST_F(PlayerMovementTest, AnAcknowledgementPastALostOneResynchronisesBeforeTheCentreMoves) {
    struct Case {
        const char* what;
        int shownTicks;  // ticks before the acknowledgement
    };
    const Case cases[] = {{"nothing shown", 0}, {"the first half shown", 2}, {"everything shown", 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPlayerPosition(-1, -1, -1, -1);
        const int resyncs = sink_.resyncs;
        ASSERT_EQ(RequestWalk(3, 0), 1);
        ASSERT_EQ(RequestWalk(3, 0), 1);
        for (int t = 0; t < c.shownTicks && Walk().shown < Walk().count; ++t) UpdatePlayerStep();
        HandleWalkAck(1);  // 0's was lost
        EXPECT_EQ(sink_.resyncs, resyncs + 1);
        EXPECT_TRUE(IsWalkResyncing());
        EXPECT_EQ(MapManager::CenterX(), kCentre);
        pPlayerObject->locX = kCentre;
    }
}

TEST_F(PlayerMovementTest, ARejectMidQueueUndoesEverythingQueuedAndPutsThePlayerThere) {
    pPlayerObject->direction = 4;
    for (int i = 0; i < 3; ++i) ASSERT_EQ(RequestWalk(5, 0), 1);  // south
    UpdatePlayerStep();  // the first frames of the first step
    HandleWalkAck(0);
    ExpectInvariants();
    SetPlayerPosition(1, kCentre + 7, kCentre + 8, 5);  // sequence 1 rejected
    EXPECT_EQ(Walk().count, 0);
    EXPECT_EQ(UnacknowledgedSteps(), 0);
    EXPECT_EQ(Walk().stepFrame, 0);
    EXPECT_EQ(Walk().viewOffset, Point{});
    EXPECT_EQ(pPlayerObject->locX, kCentre + 7);
    EXPECT_EQ(pPlayerObject->locY, kCentre + 8);
    EXPECT_EQ(pPlayerObject->z, 5);
    EXPECT_EQ(MapManager::CenterX(), kCentre + 7);
    EXPECT_EQ(MapManager::CenterY(), kCentre + 8);
    ExpectInvariants();
    EXPECT_EQ(RequestWalk(5, 0), 1);
    EXPECT_EQ(sink_.walks.back().sequence, 0);
}

TEST_F(PlayerMovementTest, ForcedStepsTurnAndMoveWithoutARequestAndWithoutTouchingTheCount) {
    ASSERT_EQ(RequestWalk(3, 0), 1);  // one of our own in flight, east
    HandleForcedStep(4);  // the server turns the player south...
    HandleForcedStep(4);  // ...and moves it
    EXPECT_EQ(sink_.walks.size(), 1u) << "forced steps send nothing";
    EXPECT_EQ(UnacknowledgedSteps(), 1);
    EXPECT_EQ(MapManager::CenterY(), kCentre + 1) << "taken by the server: the centre moves at once";
    ExpectInvariants();
    ShowAll();
    EXPECT_EQ(pPlayerObject->locX, kCentre + 1);
    EXPECT_EQ(pPlayerObject->locY, kCentre + 1);
    EXPECT_EQ(pPlayerObject->direction, 4);
    HandleWalkAck(0);
    ExpectInvariants();
    EXPECT_EQ(sink_.resyncs, 0);
    EXPECT_EQ(Walk().count, 0);
    EXPECT_EQ(RequestWalk(5, 0), 1);
    EXPECT_EQ(sink_.walks.back().sequence, 3) << "a forced step uses a number too";
}

TEST_F(PlayerMovementTest, AForcedStepTheCellsRefuseOrSlideResynchronises) {
    struct Case {
        const char* what;
        uint8_t direction;
        std::vector<std::pair<int32_t, int32_t>> closed;
    };
    const Case cases[] = {
        {"a wall ahead", 2, {{kCentre + 1, kCentre}}},
        {"a diagonal that slides along its open side", 3, {{kCentre, kCentre + 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetPlayerPosition(-1, -1, -1, -1);
        pPlayerObject->direction = c.direction;
        map_.closed = c.closed;
        const int resyncs = sink_.resyncs;
        HandleForcedStep(c.direction);
        EXPECT_TRUE(IsWalkResyncing());
        EXPECT_EQ(sink_.resyncs, resyncs + 1);
        EXPECT_EQ(MapManager::CenterX(), kCentre);
        EXPECT_EQ(MapManager::CenterY(), kCentre);
    }
    // A full queue resynchronises too.
    map_.closed.clear();
    SetPlayerPosition(-1, -1, -1, -1);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(RequestWalk(3, 0), 1);
    HandleForcedStep(2);
    EXPECT_TRUE(IsWalkResyncing());
}

TEST_F(PlayerMovementTest, KeysAndMouseSectorsWalkOnlyFromDirectionCodes) {
    struct Case {
        int32_t code;
        int expectedDirection;  // -1: nothing requested
    };
    const Case cases[] = {{0, 7}, {1, 0}, {3, 2}, {7, 6}, {8, 7}, {-1, -1}, {9, -1}, {-100, -1}};
    for (bool mouse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (mouse ? "mouse " : "key ") << c.code);
            SetPlayerPosition(-1, -1, -1, -1);
            sink_.walks.clear();
            const int32_t sent = mouse ? RequestWalkByMouse(c.code, 0) : RequestWalkByKey(c.code, 0, false);
            EXPECT_EQ(sent, c.expectedDirection >= 0 ? 1 : 0);
            if (c.expectedDirection >= 0) {
                ASSERT_EQ(sink_.walks.size(), 1u);
                EXPECT_EQ(sink_.walks[0].direction, c.expectedDirection);
            } else {
                EXPECT_TRUE(sink_.walks.empty());
            }
        }
    }
}

TEST_F(PlayerMovementTest, RepeatedKeysAndTheMouseWaitUntilEveryStepIsShown) {
    constexpr uint32_t kRepeat = 0x40000000;
    ASSERT_EQ(RequestWalkByKey(3, 0, false), 1);
    EXPECT_EQ(RequestWalkByKey(3, kRepeat, false), 0) << "a repeat waits";
    EXPECT_EQ(RequestWalkByMouse(3, 0), 0);
    EXPECT_EQ(RequestWalkByKey(3, 0, false), 1) << "a fresh press queues";
    ShowAll();
    EXPECT_EQ(RequestWalkByKey(3, kRepeat, false), 1);
    ShowAll();
    EXPECT_EQ(RequestWalkByMouse(3, 0), 1);
}

TEST_F(PlayerMovementTest, WalkingByHandSaysStoppedFollowingOnlyWhenFollowing) {
    pPlayerObject->following = 1;
    Walk().acknowledgedOnly = true;
    RequestWalkByMouse(3, 0);
    ShowAll();
    RequestWalkByMouse(3, 0);  // the button held: called again each tick
    RequestWalkByKey(3, 0, false);
    EXPECT_EQ(Barks(pPlayerObject), std::vector<std::string>{"Stopped following."});
    EXPECT_EQ(pPlayerObject->following, 0);
    EXPECT_FALSE(Walk().acknowledgedOnly);
    CloseBarks();
}

// While the server makes the player follow, a step is shown only once acknowledged.
TEST_F(PlayerMovementTest, AcknowledgedOnlyShowsAStepOnceTheServerTookIt) {
    pPlayerObject->following = 1;
    Walk().acknowledgedOnly = true;
    ASSERT_EQ(RequestWalk(3, 0), 1);
    for (int t = 0; t < 8; ++t) UpdatePlayerStep();
    EXPECT_EQ(pPlayerObject->locX, kCentre);
    EXPECT_EQ(Walk().stepFrame, 0);
    HandleWalkAck(0);
    ShowAll();
    EXPECT_EQ(pPlayerObject->locX, kCentre + 1);
    EXPECT_EQ(Walk().count, 0);
    ExpectInvariants();
}

// Only the 19th, 38th, ... path request acts; it searches from where the next step would start
// (the centre moved over the step in flight), with the limit 500 and tolerance 1. A failed search
// stops path walking and says nothing more.
TEST_F(PlayerMovementTest, OneServerPathRequestIn19ActsFromWhereTheNextStepStarts) {
    ASSERT_EQ(RequestWalk(3, 0), 1);  // east, in flight
    const std::string where = std::to_string(kCentre + 5) + " " + std::to_string(kCentre) + " 0";
    const std::string going = "Pathfinding to " + std::to_string(kCentre + 5) + ", " + std::to_string(kCentre) + ", 0.";
    std::vector<int> acted;
    for (int i = 1; i <= 40; ++i) {
        const size_t before = paths_.searches.size();
        PathfindTo(kCentre + 5, kCentre, 0);
        if (paths_.searches.size() == before) continue;
        acted.push_back(i);
        EXPECT_EQ(Barks(pPlayerObject), (std::vector<std::string>{where, going}));
        CloseBarks();
    }
    EXPECT_EQ(acted, (std::vector<int>{19, 38}));
    ASSERT_EQ(paths_.searches.size(), 2u);
    const RecordingPaths::Search& s = paths_.searches[0];
    EXPECT_EQ(s.fromX, kCentre + 1);
    EXPECT_EQ(s.fromY, kCentre);
    EXPECT_EQ(s.x, kCentre + 5);
    EXPECT_EQ(s.limit, 500);
    EXPECT_EQ(s.tolerance, 1);
    EXPECT_EQ(paths_.stops, 0);

    paths_.found = false;
    for (int i = 0; i < 19; ++i) PathfindTo(kCentre + 5, kCentre, 0);
    EXPECT_EQ(paths_.stops, 1);
    EXPECT_EQ(Barks(pPlayerObject), std::vector<std::string>{where}) << "only the position is said";
    CloseBarks();
}

// Each request takes the first filled walk-key slot and empties it; with none left it sends 0.
TEST_F(PlayerMovementTest, RequestsTakeTheWalkKeysInSlotOrder) {
    pPlayerObject->SetWalkKey(0x33, 3);
    pPlayerObject->AddWalkKey(0x11);
    pPlayerObject->AddWalkKey(0x22);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(RequestWalk(3, 0), 1);
    std::vector<uint32_t> keys;
    for (auto& w : sink_.walks) keys.push_back(w.key);
    EXPECT_EQ(keys, (std::vector<uint32_t>{0x11, 0x22, 0x33, 0}));
}

// Over the surface's seam the centre wraps while the player's cell goes on as the draw items
// keep it; the walk compares the two wrapped.
TEST_F(PlayerMovementTest, WalkingOverTheSeamKeepsTheInvariants) {
    for (const auto& [x, y, code] :
         {std::tuple{5118, 50, 3}, std::tuple{1, 50, 7}, std::tuple{50, 4094, 5}, std::tuple{50, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        MapManager::SetCenter(x, y, 0, 0);
        SetPlayerPosition(-1, -1, -1, -1);
        pPlayerObject->direction = uint8_t((code - 1) & 7);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(RequestWalk(code, 0), 1);
            ExpectInvariants();
            ShowAll();
            HandleWalkAck(sink_.walks.back().sequence);
            ExpectInvariants();
        }
        EXPECT_EQ(sink_.resyncs, 0);
    }
}

// A random soak of requests, acknowledgements (right, lost and unsent), forced steps, rejects
// and ticks: outside a resync the walk's invariants hold after every one.
TEST_F(PlayerMovementTest, TheInvariantsHoldAfterEveryStepOfAMixedSession) {
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % n;
    };
    map_.closed = {{kCentre + 3, kCentre + 3}, {kCentre - 2, kCentre}};
    int resyncEpisodes = 0;
    for (int i = 0; i < 4000; ++i) {
        switch (next(8)) {
            case 0:
            case 1:
                RequestWalk(int32_t(next(8)) + 1, int32_t(next(2)), 1);
                break;
            case 2:
            case 3: {
                // The oldest unacknowledged step's answer, as a well-behaved server sends it.
                for (int32_t k = 0; k < Walk().count; ++k)
                    if (!Walk().entries[k].acknowledged) {
                        HandleWalkAck(Walk().entries[k].sequence);
                        break;
                    }
                break;
            }
            case 4:
                if (next(10) == 0) HandleWalkAck(uint8_t(next(256)));  // lost or never sent
                break;
            case 5:
                HandleForcedStep(uint8_t(next(8)));
                break;
            case 6:
                if (IsWalkResyncing()) {
                    ++resyncEpisodes;
                    SetPlayerPosition(-1, -1, -1, -1);
                }
                break;
            default:
                UpdatePlayerStep();
                break;
        }
        std::string why;
        ASSERT_TRUE(WalkInvariantsHold(&why)) << "after action " << i << ": " << why;
    }
    EXPECT_GT(resyncEpisodes, 0) << "the soak reached resyncs";
}

// ---- showing the steps --------------------------------------------------------------------------

class PlayerStepShowingTest : public PlayerMovementTest {
  protected:
    void SetUp() override {
        PlayerMovementTest::SetUp();
        // Bodies 0, 1, 2 walk at 4, 0 and 8 frames, run at 2, 0 and 1; every other body at 4 and 2.
        install_.emplace(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
        ASSERT_TRUE(install_->ok());
        ASSERT_TRUE(forge::WriteFile(install_->dir() + "/animinfo.mul", {4, 2, 0, 0, 8, 1}, nullptr));
        FileManager::shutdown();
        FileManager::startup();
        mvtest::LogDuring([] { GraphicManager::loadAnimInfo(); });
        DrawManager::SetSceneHooks(&view_);
    }
    void TearDown() override {
        CloseBarks();
        GraphicManager::ResetForTest();
        FileManager::shutdown();
        install_.reset();
        PlayerMovementTest::TearDown();
    }
    // Ticks until the queue is shown; the frames each step took.
    std::vector<int> FramesOfSteps() {
        std::vector<int> frames;
        int f = 0;
        for (int tick = 0; tick < 200 && Walk().shown < Walk().count; ++tick) {
            const int32_t shown = Walk().shown, count = Walk().count;
            UpdatePlayerStep();
            ++f;
            if (Walk().shown != shown || Walk().count != count) frames.push_back(f), f = 0;
        }
        return frames;
    }
    std::optional<mvtest::ForgedInstall> install_;
    ViewHooks view_;
};

TEST_F(PlayerStepShowingTest, FramesPerTileByBodyRunMountAndZero) {
    struct Case {
        const char* what;
        uint16_t body;
        bool mounted;
        int32_t run;
        std::vector<int> frames;  // of two steps: the second is shown at the first's run flag
    };
    const Case cases[] = {
        {"walking at 4", 400, false, 0, {4, 4}},
        {"running: the first step still at walking speed", 400, false, 1, {4, 2}},
        {"walking at 8", 2, false, 0, {8, 8}},
        {"running at 1", 2, false, 1, {8, 1}},
        {"mounted halves", 400, true, 0, {2, 2}},
        {"mounted running at 2 halves to 1", 400, true, 1, {2, 1}},
        {"0 counts as 1", 1, false, 0, {1, 1}},
        {"mounted at 1 halves to 0: 1", 2, true, 1, {4, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWalkState();
        SetPlayerPosition(-1, -1, -1, -1);
        pPlayerObject->direction = 2;
        pPlayerObject->graphic = c.body;
        pPlayerObject->mounted = c.mounted;
        ASSERT_EQ(RequestWalk(3, c.run), 1);
        ASSERT_EQ(RequestWalk(3, c.run), 1);
        EXPECT_EQ(FramesOfSteps(), c.frames);
        HandleWalkAck(0), HandleWalkAck(1);
        ExpectInvariants();
    }
}

TEST_F(PlayerStepShowingTest, ViewOffsetsPerDirectionFrameByFrame) {
    // One step of four frames per direction: the view's offset at frames 1..3, then 0 on the cell.
    const int32_t kX[8] = {22, 44, 22, 0, -22, -44, -22, 0}, kY[8] = {-22, 0, 22, 44, 22, 0, -22, -44};
    for (int32_t d = 0; d < 8; ++d) {
        SCOPED_TRACE(d);
        SetPlayerPosition(-1, -1, -1, -1);
        pPlayerObject->direction = uint8_t(d);
        pPlayerObject->locX = pPlayerObject->locY = kCentre;
        view_.offsets.clear();
        ASSERT_EQ(RequestWalk(d + 1, 0), 1);
        for (int t = 0; t < 4; ++t) UpdatePlayerStep();
        const std::vector<Point> expected = {
            {kX[d] / 4, kY[d] / 4}, {kX[d] * 2 / 4, kY[d] * 2 / 4}, {kX[d] * 3 / 4, kY[d] * 3 / 4}, {0, 0}};
        EXPECT_EQ(view_.offsets, expected);
        EXPECT_EQ(pPlayerObject->locX, kCentre + kDirX[d]);
        EXPECT_EQ(pPlayerObject->locY, kCentre + kDirY[d]);
        HandleWalkAck(0);
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
    }
    // Two frames a tile (running): the half step, then the cell.
    SetPlayerPosition(-1, -1, -1, -1);
    pPlayerObject->direction = 2;
    Walk().lastRun = 1;
    view_.offsets.clear();
    ASSERT_EQ(RequestWalk(3, 1), 1);
    for (int t = 0; t < 2; ++t) UpdatePlayerStep();
    EXPECT_EQ(view_.offsets, (std::vector<Point>{{11, 11}, {0, 0}}));
}

// A move down of 22 or more says "ouch!" and plays one of five fall sounds by the body's parity;
// 11 is only a big drop (shown as a fall, silently). Ghosts fall silently.
TEST_F(PlayerStepShowingTest, FallsOf22SayOuchWithTheSoundOfTheBodysParity) {
    struct Case {
        const char* what;
        int32_t drop;
        uint16_t body;
        uint32_t random;
        bool ouch;
        int32_t sound;
    };
    const Case cases[] = {
        {"11 down: no ouch", 11, 400, 0, false, 0},    {"21 down: no ouch", 21, 400, 0, false, 0},
        {"22 down, even body", 22, 400, 0, true, 340}, {"even body, last sound", 30, 400, 4, true, 344},
        {"odd body", 22, 401, 7, true, 333},           {"a ghost", 40, 402, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mvtest::ScopedRandom random({c.random});
        SetPlayerPosition(-1, -1, -1, -1);
        pPlayerObject->graphic = c.body;
        pPlayerObject->z = int16_t(c.drop);
        map_.heights = {{kCentre + 1, kCentre, 0}};
        hooks_.sounds.clear();
        CloseBarks();
        ASSERT_EQ(RequestWalk(3, 0), 1);
        ASSERT_TRUE(Walk().entries[0].bigDrop);
        ShowAll();
        EXPECT_EQ(pPlayerObject->z, 0);
        const std::vector<std::string> barks = Barks(pPlayerObject);
        EXPECT_EQ(barks, c.ouch ? std::vector<std::string>{"ouch!"} : std::vector<std::string>{});
        EXPECT_EQ(hooks_.sounds, c.ouch ? std::vector<int32_t>{c.sound} : std::vector<int32_t>{});
        HandleWalkAck(0);
        pPlayerObject->locX = kCentre;
        MapManager::SetCenter(kCentre, kCentre, 0, 0);
    }
    map_.heights.clear();
}

// A big drop takes more frames (2 per 11 down) and is drawn at the start height for two frames,
// then evenly down.
TEST_F(PlayerStepShowingTest, ABigDropIsDrawnFallingAfterTwoFrames) {
    pPlayerObject->z = 22;
    map_.heights = {{kCentre + 1, kCentre, 0}};
    view_.drawZs.clear();
    ASSERT_EQ(RequestWalk(3, 0), 1);
    const std::vector<int> frames = FramesOfSteps();
    EXPECT_EQ(frames, std::vector<int>{8}) << "walk 4 + 22 / 11 * 2";
    // Frames 1..7 of 8, then on the cell: 22, 22 (frames 0-1 at the start), then 22 - 22 * (g - 2) / 6.
    EXPECT_EQ(view_.drawZs, (std::vector<int32_t>{22, 22, 19, 15, 11, 8, 4, 0}));
}

// While the death fade darkens the view nothing of the player moves; the queued step is shown once
// the fade is over.
TEST_F(PlayerStepShowingTest, NoStepIsShownWhileTheDeathFadeRuns) {
    ASSERT_EQ(RequestWalk(3, 0), 1);
    view_.deathFade = true;
    for (int t = 0; t < 8; ++t) UpdatePlayerStep();
    EXPECT_EQ(Walk().stepFrame, 0);
    EXPECT_EQ(Walk().shown, 0);
    EXPECT_EQ(pPlayerObject->locX, kCentre);
    EXPECT_TRUE(view_.offsets.empty());
    view_.deathFade = false;
    EXPECT_EQ(FramesOfSteps(), std::vector<int>{4});
    EXPECT_EQ(pPlayerObject->locX, kCentre + 1);
}

// The player's torch is redrawn where its light fell before each frame of a step and where it
// falls after.
TEST_F(PlayerStepShowingTest, ACarriedLightIsRedrawnBeforeAndAfterEachFrameOfAStep) {
    auto* torch = new CItemObj();  // the player releases what it wears
    torch->serial = 0x40000077;
    torch->graphic = 14612;  // a graphic that always gives light
    ASSERT_TRUE(torch->Equip(pPlayerObject, 2));
    ASSERT_TRUE(torch->inLightList);
    pPlayerObject->AddToDrawList();
    ASSERT_EQ(RequestWalk(3, 0), 1);
    std::vector<std::pair<CObj*, Point>> expected;
    Point before{};
    for (int frame = 0; frame < 4; ++frame) {
        UpdatePlayerStep();
        expected.push_back({torch, before});
        before = Walk().viewOffset;
        expected.push_back({torch, before});
    }
    EXPECT_EQ(view_.lit, expected);
}

}  // namespace
