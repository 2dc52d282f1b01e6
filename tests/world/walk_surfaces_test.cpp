/*
 * Checks which cells a step can enter and at what height it lands, and how a step in progress is
 * drawn. Most tests lay a few cells with a CellWriter, set up the global player or a mobile, call
 * the walking code directly and compare heights, directions or drawing offsets with small tables.
 * The player pointer and the walk state are globals, so the fixture builds them before a test and
 * takes them down after it. Tables that share one fixture also undo by hand what an earlier row
 * changed.
 */
#include "world/walk_surfaces.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/player_movement.h"
#include "world/walk_cells.h"

namespace {

using walkfix::CellWriter;

// The table rows of CellRulesTable receive this fixture by pointer, so that a row can add mobiles
// as well as cells. The player it makes is the one the walking code reads through pPlayerObject.
class WalkSurfacesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetWalkTileTest(nullptr);
        ResetWalkState();
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        // Current and largest stamina are set equal, since passing through a mobile depends on
        // stamina being full. With a maximum of 10, a row that sets 9 is already low.
        pPlayerObject->stamina = pPlayerObject->maxStamina = 10;
    }
    void TearDown() override {
        cells_.Clear();
        // The vector itself is not emptied here, because GoogleTest constructs a new fixture
        // object for the next test.
        for (CMobile* m : mobiles_) delete m;
        delete pPlayerObject;
        // The global outlives the fixture, so it must not keep pointing at the deleted player.
        pPlayerObject = nullptr;
        ResetWalkState();
    }

  public:
    // Public because the rows reach mobiles_ through a WalkSurfacesTest pointer. TEST_F places the
    // test body in a derived class, and C++ does not allow protected access there through a
    // pointer to the base.
    CellWriter cells_;
    std::vector<CMobile*> mobiles_;
};

// Stepping east from (100, 100) at z onto (101, 100), or, for the edge cases, from the start given.
TEST_F(WalkSurfacesTest, CellRulesTable) {
    struct Case {
        const char* what;
        // Runs after the per-row reset, so it can override the player's graphic and stamina for
        // its own row without undoing them.
        std::function<void(CellWriter&, WalkSurfacesTest*)> build;
        // z is the height the player stands at before the step, not that of the cell entered. In
        // the slope row it is 1, the centre of the start cell, while the floor reached is at 4.
        int32_t x, y, z, direction;  // the cell stepped onto
        bool walkable;
        int32_t zOut;
    };
    constexpr int32_t X = 101, Y = 100;
    // Lays the usual start cell. Rows that test the start surface itself, or the map's edges, lay
    // their own instead.
    auto start = [](CellWriter& c) { c.Flat(100, 100, 0); };
    const Case cases[] = {
        {"flat land", [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0); }, X, Y, 0, 2, true, 0},
        {"a blocking object 15 above the surface leaves too little head room",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0), c.Static(walkfix::kWall, X, Y, 15); }, X, Y, 0, 2,
         false, 0},
        {"16 above is enough",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0), c.Static(walkfix::kWall, X, Y, 16); }, X, Y, 0, 2, true,
         0},
        {"a wall on the cell",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0), c.Static(walkfix::kWall, X, Y, 0); }, X, Y, 0, 2, false,
         0},
        {"a top 2 above is within reach",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0, 2), c.Static(walkfix::kFloor, X, Y, 2); }, X, Y, 0, 2,
         true, 2},
        {"a top 3 above is out of reach",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0, 2), c.Static(walkfix::kFloor, X, Y, 3); }, X, Y, 0, 2,
         false, 0},
        {"unless the land's edge toward the step raises the reach",
         [&](CellWriter& c, auto*) {
             // From the centre height 1 a reach of 2 would end at 3, short of the floor at 4. The
             // row passes because the reach is counted from the east edge: 3 + 2 = 5.
             c.Slope(100, 100, 0, 3, 3, 0);  // centre 1, east edge 3
             c.Flat(X, Y, 0, 2), c.Static(walkfix::kFloor, X, Y, 4);
         },
         X, Y, 1, 2, true, 4},
        {"or a bridge stood on: its full height counts",
         [&](CellWriter& c, auto*) {
             // Counted from the standing height 5 the reach would be 7 and the floor at 8 would be
             // refused. Counting the bridge's full height of 10 gives 10 + 2 = 12, which covers
             // it.
             c.Flat(100, 100, 0, 2), c.Static(walkfix::kBridge, 100, 100, 0);  // top 5, reach 12
             c.Flat(X, Y, 0, 2), c.Static(walkfix::kFloor, X, Y, 8);
         },
         X, Y, 5, 2, true, 8},
        {"a floor stood on at the same height does not",
         [&](CellWriter& c, auto*) {
             // The player stands at 5 as in the bridge row, but a floor adds no height beyond its
             // own z, so the reach stays 5 + 2 = 7 and misses the floor at 8.
             c.Flat(100, 100, 0, 2), c.Static(walkfix::kFloor, 100, 100, 5);
             c.Flat(X, Y, 0, 2), c.Static(walkfix::kFloor, X, Y, 8);
         },
         X, Y, 5, 2, false, 0},
        {"stairs lift the step onto their middle",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0), c.Static(walkfix::kStairsEast, X, Y, 0); }, X, Y, 0, 2,
         true, 5},
        {"impassable land", [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0, walkfix::kWater); }, X, Y, 0, 2,
         false, 0},
        {"a bridge over impassable water",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, -5, walkfix::kWater), c.Static(walkfix::kFloor, X, Y, 0); },
         X, Y, 0, 2, true, 0},
        {"land 2 is skipped", [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0, 2); }, X, Y, 0, 2, false, 0},
        {"land 430 is skipped", [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0, 430); }, X, Y, 0, 2, false, 0},
        {"a mobile in the way at full stamina is passed",
         [&](CellWriter& c, WalkSurfacesTest* t) {
             start(c), c.Flat(X, Y, 0);
             auto* m = new CMobile(0x200, 400, 0);
             m->locX = X, m->locY = Y;
             // Hands the mobile to the fixture, which deletes it before the next row or in
             // TearDown.
             t->mobiles_.push_back(m);
         },
         X, Y, 0, 2, true, 0},
        {"and blocks at low stamina",
         [&](CellWriter& c, WalkSurfacesTest* t) {
             start(c), c.Flat(X, Y, 0);
             auto* m = new CMobile(0x200, 400, 0);
             m->locX = X, m->locY = Y;
             t->mobiles_.push_back(m);
             // One below the maximum of 10 is enough to be stopped.
             pPlayerObject->stamina = 9;
         },
         X, Y, 0, 2, false, 0},
        {"a ghost passes a mobile at low stamina",
         [&](CellWriter& c, WalkSurfacesTest* t) {
             start(c), c.Flat(X, Y, 0);
             auto* m = new CMobile(0x200, 400, 0);
             m->locX = X, m->locY = Y;
             t->mobiles_.push_back(m);
             // Stamina 1 would stop a living player here, so the row passes through the ghost
             // graphic 402 set next and not through stamina.
             pPlayerObject->stamina = 1;
             pPlayerObject->graphic = 402;
         },
         X, Y, 0, 2, true, 0},
        {"graphic 1682 stops the living",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0), c.Static(walkfix::kGhostGraphic, X, Y, 0); }, X, Y, 0,
         2, false, 0},
        {"but not a ghost",
         [&](CellWriter& c, auto*) {
             start(c), c.Flat(X, Y, 0), c.Static(walkfix::kGhostGraphic, X, Y, 0);
             pPlayerObject->graphic = 402;
         },
         X, Y, 0, 2, true, 0},
        {"nor body 987 through a ghost-passable static",
         [&](CellWriter& c, auto*) {
             start(c), c.Flat(X, Y, 0), c.Static(walkfix::kGhostWall, X, Y, 0);
             pPlayerObject->graphic = 987;
         },
         X, Y, 0, 2, true, 0},
        {"a ghost is still stopped by a wall",
         [&](CellWriter& c, auto*) {
             start(c), c.Flat(X, Y, 0), c.Static(walkfix::kWall, X, Y, 0);
             pPlayerObject->graphic = 402;
         },
         X, Y, 0, 2, false, 0},
        // The surface's edges wrap: the cells east of x 5119 and south of y 4095 are x 0 and y 0,
        // whichever way the draw items hold them.
        {"east over x 5119 onto the continuous cell 5120",
         [&](CellWriter& c, auto*) { c.Flat(5119, 100, 0), c.Flat(5120, 100, 0); }, 5120, 100, 0, 2, true, 0},
        {"east over x 5119 onto cell 0 held unwrapped",
         [&](CellWriter& c, auto*) { c.Flat(5119, 100, 0), c.Flat(0, 100, 0); }, 5120, 100, 0, 2, true, 0},
        {"west over x 0 onto 5119", [&](CellWriter& c, auto*) { c.Flat(0, 100, 0), c.Flat(5119, 100, 0); }, -1, 100, 0,
         6, true, 0},
        {"south over y 4095", [&](CellWriter& c, auto*) { c.Flat(100, 4095, 0), c.Flat(100, 0, 0); }, 100, 4096, 0, 4,
         true, 0},
        {"north over y 0", [&](CellWriter& c, auto*) { c.Flat(100, 0, 0), c.Flat(100, 4095, 0); }, 100, -1, 0, 0, true,
         0},
        // The slot of a cell also holds the cells 64 away: their items are not this cell's.
        {"a cell whose slot holds only a cell 64 away is empty",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X + 64, Y, 0); }, X, Y, 0, 2, false, 0},
        {"nor does the cell 64 away lend its wall",
         [&](CellWriter& c, auto*) { start(c), c.Flat(X, Y, 0), c.Static(walkfix::kWall, X, Y + 64, 0); }, X, Y, 0, 2,
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cells_.Clear();
        for (CMobile* m : mobiles_) delete m;
        // Must follow the deletes: pointers left in the vector would be deleted a second time by
        // the next row or by TearDown.
        mobiles_.clear();
        // Some rows turn the player into a ghost or lower the stamina. Without this reset, the
        // rows after them would be tested with the wrong player.
        pPlayerObject->graphic = 400;
        pPlayerObject->stamina = 10;
        c.build(cells_, this);
        // No row expects -999, so a walkable result that leaves z unwritten is caught.
        int32_t z = -999;
        EXPECT_EQ(TestWalkTile(c.x, c.y, c.z, c.direction, z), c.walkable);
        // A refused step makes no promise about z, so the 0 given as zOut in those rows is only a
        // filler.
        if (c.walkable) {
            EXPECT_EQ(z, c.zOut);
        }
    }
}

// Diagonals: from (100, 100) facing north, a step south-east (3) with the east (2) and south (4)
// cells open or walled.
TEST_F(WalkSurfacesTest, DiagonalsSlideToTheOpenSideOrOnlyTurn) {
    struct Case {
        const char* what;
        bool eastWall, southWall, diagonalWall;
        // The direction the player already faces. It matters when no cell can be entered: facing 3
        // the request does nothing, while facing 0 it still counts as allowed, because the player
        // turns.
        int32_t facing;
        bool allowed;
        int32_t direction;
    };
    // The order of the side cells shows in the fourth row: with east and south both open, 4 is
    // taken before 2. Direction 2 comes out only when the south is walled.
    const Case cases[] = {
        {"all open", false, false, false, 3, true, 3},
        {"walled east: slides south", true, false, false, 3, true, 4},
        {"walled south: slides east", false, true, false, 3, true, 2},
        {"the diagonal walled: slides south first", false, false, true, 3, true, 4},
        {"walled on both sides, facing it: nothing", true, true, false, 3, false, 3},
        {"walled on both sides, facing away: a turn", true, true, false, 0, true, 3},
    };
    // CheckStep is given no start cell, so the centre is put on the (100, 100) around which the
    // walls are laid.
    MapManager::SetCenter(100, 100, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cells_.Clear();
        cells_.Ground(99, 99, 102, 102);
        if (c.eastWall) cells_.Static(walkfix::kWall, 101, 100, 0);
        if (c.southWall) cells_.Static(walkfix::kWall, 100, 101, 0);
        if (c.diagonalWall) cells_.Static(walkfix::kWall, 101, 101, 0);
        pPlayerObject->direction = uint8_t(c.facing);
        // d goes in as the wanted direction and comes back as the one taken. z starts at -1 so
        // that the expected 0 must have been written, which holds for a refused step and a bare
        // turn too.
        int32_t d = 3, z = -1;
        EXPECT_EQ(CheckStep(&d, &z, 1), c.allowed);
        EXPECT_EQ(d, c.direction);
        EXPECT_EQ(z, 0);
    }
}

TEST_F(WalkSurfacesTest, GetZValOverCornersAndItsBadArgumentsAreLogged) {
    const int8_t corners[4] = {0, 8, 12, 4};  // |c1 - c3| 4 < |c0 - c2| 12: centre (8 + 4) / 2 = 6
    struct Case {
        int32_t offset, direction, z;
    };
    // Offset 0 is the centre, 2 the rim and 1 halfway between. At the rim an even direction
    // averages two corners, as 0 gives (0 + 8) / 2 = 4 and 6 gives (4 + 0) / 2 = 2, while an odd
    // one takes a single corner, as 3 gives 12. Halfway toward 3 is (6 + 12) / 2 = 9.
    const Case cases[] = {{0, 3, 6}, {2, 0, 4}, {2, 1, 8}, {2, 3, 12}, {2, 6, 2}, {1, 3, 9}, {1, 7, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(WalkRules::GetZVal(corners, c.offset, c.direction), c.z) << c.offset << c.direction;
    // A bad offset or direction must still return a usable height, the centre's 6, besides being
    // reported.
    const std::string log = mvtest::LogDuring([&] {
        EXPECT_EQ(WalkRules::GetZVal(corners, 3, 0), 6);
        EXPECT_EQ(WalkRules::GetZVal(corners, -1, 0), 6);
        EXPECT_EQ(WalkRules::GetZVal(corners, 1, 8), 6);
    });
    EXPECT_NE(log.find("offset 3 is outside"), std::string::npos);
    EXPECT_NE(log.find("direction 8 is outside"), std::string::npos);
}

TEST_F(WalkSurfacesTest, ViewOffsetsPerDirectionAndStepPhases) {
    // One frame of four in each direction, one of two, and a walk value of 0 counted as 1.
    const Point quarter[8] = {{5, -5}, {11, 0}, {5, 5}, {0, 11}, {-5, 5}, {-11, 0}, {-5, -5}, {0, -11}};
    // A whole step is 44 pixels along one screen axis for odd directions and 22 along both for
    // even ones. A quarter of 22 is 5.5, which the table above has as 5 or -5, so fractions are
    // cut toward zero on both sides.
    const Point half[8] = {{11, -11}, {22, 0}, {11, 11}, {0, 22}, {-11, 11}, {-22, 0}, {-11, -11}, {0, -22}};
    for (int32_t d = 0; d < 8; ++d) {
        EXPECT_EQ(WalkRules::ViewStepOffset(d, 1, 4), quarter[d]) << d;
        EXPECT_EQ(WalkRules::ViewStepOffset(d, 1, 2), half[d]) << d;
    }
    // With the walk value 0 counted as 1, one frame done is the whole step, hence the full 44.
    EXPECT_EQ(WalkRules::ViewStepOffset(1, 1, 0), (Point{44, 0}));
    EXPECT_EQ(WalkRules::ViewStepOffset(1, 0, 8), (Point{0, 0}));
    struct Case {
        int32_t done, n;
        bool firstHalf;
        int32_t offset;
    };
    // n 2 and 4 as the walk values always gave; 8 stays within 0..2 and reaches the target cell.
    const Case cases[] = {{0, 4, true, 0}, {1, 4, true, 1}, {2, 4, true, 2},  {3, 4, false, 1}, {1, 2, true, 1},
                          {3, 8, true, 2}, {4, 8, true, 2}, {5, 8, false, 2}, {7, 8, false, 1}, {1, 1, false, 0}};
    for (const Case& c : cases) {
        const WalkRules::StepPhase p = WalkRules::PhaseOfStep(c.done, c.n);
        EXPECT_EQ(p.firstHalf, c.firstHalf) << c.done << "/" << c.n;
        EXPECT_EQ(p.offset, c.offset) << c.done << "/" << c.n;
    }
}

// A mobile stepping east from (100, 100) onto (101, 100), four frames a tile.
TEST_F(WalkSurfacesTest, MobilesAreDrawnOnSlopeCornersStairsAndDrops) {
    CMobile m(0x300, 400, 0);
    // Works from the frames left, not those done: with four frames a tile, 3 left means one frame
    // into the step and 0 means arrived.
    auto drawZAt = [&](int32_t framesLeft) {
        m.stepFramesLeft = framesLeft;
        m.ComputeStepOffset();
        return m.drawZ;
    };
    auto place = [&](int32_t z) {
        m.prevX = 100, m.prevY = 100, m.prevZ = 0;
        m.locX = 101, m.locY = 100, m.z = int16_t(z);
        m.direction = 2;
        // Cleared so that a fall set up by an earlier block cannot change the next one. The fall
        // below therefore sets its fields after calling place.
        m.bigDrop = 0;
    };
    cells_.Flat(100, 100, 0);
    cells_.Slope(101, 100, 0, 8, 8, 0);  // centre 4, west edge 0
    place(4);
    EXPECT_EQ(drawZAt(3), 0) << "first half over the flat start";
    EXPECT_EQ(drawZAt(2), 0) << "second half from the west edge";
    // One frame from the end is halfway between the west edge at 0 and the centre at 4.
    EXPECT_EQ(drawZAt(1), 2);
    EXPECT_EQ(drawZAt(0), 4) << "at rest on the centre";

    cells_.Clear();
    cells_.Flat(100, 100, 0);
    cells_.Flat(101, 100, 0);
    cells_.Static(walkfix::kStairsEast, 101, 100, 0);  // rising east, height 10, top 5
    place(5);
    EXPECT_EQ(drawZAt(2), 0) << "the stair's foot";
    // A quarter of the stair's height of 10 is 2.5, drawn as 2.
    EXPECT_EQ(drawZAt(1), 2) << "a quarter up";
    EXPECT_EQ(drawZAt(0), 5) << "its middle";

    // A drop of 30: 4 + 30 / 11 * 2 = 8 frames, two at the start height, then evenly down.
    place(0);
    m.prevZ = 30, m.bigDrop = 1, m.dropAmount = 30;
    EXPECT_EQ(GetFramesPerTile(&m), 8);
    EXPECT_EQ(drawZAt(7), 30);
    EXPECT_EQ(drawZAt(6), 30);
    // Six of the eight frames do the falling, so with three left half the drop remains: 30 * 3 / 6
    // = 15.
    EXPECT_EQ(drawZAt(3), 15);
}

// The player's shown step: walk value 8 reaches the target cell past half the step and keeps the
// offsets within 0..2, with no report; the view offset follows the frame.
TEST_F(WalkSurfacesTest, ThePlayersStepAtWalkValueEight) {
    // Records what the player's step passes to the scene, which is where the drawn height and the
    // view offset can be observed.
    struct Hooks : SceneHooks {
        Point offset{-1, -1};
        int32_t drawZ = -1;
        void FollowPlayer(int32_t, int32_t, int32_t z, Point stepOffset) override { drawZ = z, offset = stepOffset; }
    } hooks;
    DrawManager::SetSceneHooks(&hooks);
    cells_.Flat(100, 100, 0);
    cells_.Slope(101, 100, 0, 8, 8, 0);
    // The player stays on the start cell during the step. The target's height comes from the queue
    // entry, whose z of 4 is the centre of the slope.
    pPlayerObject->locX = 100, pPlayerObject->locY = 100, pPlayerObject->z = 0, pPlayerObject->direction = 2;
    WalkState& w = Walk();
    w.count = 1, w.shown = 0;
    w.entries[0] = StepQueueEntry{};
    w.entries[0].direction = w.entries[0].previousDirection = 2;
    w.entries[0].z = 4;
    w.framesPerTile = 8;
    struct Case {
        int32_t frame, drawZ, offsetX;
    };
    // Moving east, the view offset is 22 * frame / 8 cut to a whole number, so frame 5 gives 13
    // and frame 7 gives 19. The height stays at the slope's west edge, 0, through frame 6. Frame 7
    // is one frame from the target and lies halfway up to the centre at 4, giving 2.
    const Case cases[] = {{0, 0, 0}, {3, 0, 8}, {5, 0, 13}, {6, 0, 16}, {7, 2, 19}};
    const std::string log = mvtest::LogDuring([&] {
        for (const Case& c : cases) {
            w.stepFrame = c.frame;
            pPlayerObject->ComputeStepOffset();
            EXPECT_EQ(hooks.drawZ, c.drawZ) << c.frame;
            EXPECT_EQ(hooks.offset, (Point{c.offsetX, c.offsetX})) << c.frame;
        }
    });
    // An offset outside 0..2 makes GetZVal report it. Frame 3 of 8 would do so if the frame count
    // were passed on without its limit of 2.
    EXPECT_EQ(log.find("GetZVal"), std::string::npos);
    // hooks is a local object, so the draw manager must let go of it before the test returns.
    DrawManager::SetSceneHooks(nullptr);
}

}  // namespace
