// The forged walking course loaded through the map into the scene's cells: each of its features
// answers the walk's cell test as it should, and searches over it replay through CheckStep.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "core/gfx/graphic_manager.h"
#include "forge/table_files.h"
#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/scene_world.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/world_sinks.h"

namespace {

using namespace forge;

// Puts a living player, body 400, on the course and loads the land around him. Each test then asks
// the walk code directly, with no walking in real time.
class WalkCourseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        SetWalkTileTest(nullptr);
        ResetWalkState();
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        pPlayerObject->PlaceInWorld(kCourseLeft + 4, kCourseTop + 16, 0);
        // Comes before SetCenter, because centring loads the land only while the player counts as
        // placed.
        MapManager::SetPlayerPlaced(true);
        MapManager::SetCenter(kCourseLeft + 4, kCourseTop + 16, 0, 0);
    }
    // Frees the nodes that searches leave in the path manager and resets the walk state, both of
    // which outlive the fixture.
    void TearDown() override {
        PathManager::FreeNodes();
        ResetWalkState();
    }
    // Members are destroyed in reverse order, so the files also outlast the scene.
    mvtest::ForgedWorld world_;
    mvtest::SceneWorld scene_;  // after the files it reads
};

TEST_F(WalkCourseTest, EachFeatureAnswersTheCellTest) {
    // z is the height the step starts from and direction the heading, 2 for east and 4 for south.
    // zOut counts only where the cell is walkable.
    struct Case {
        const char* what;
        int32_t x, y, z, direction;
        uint16_t body;
        bool walkable;
        int32_t zOut;
    };
    // The stair cases build on each other: the first stair ends at 3, which is where the step to
    // the second starts. The ghost cases come in pairs on one cell with only the body changed, so
    // the body alone decides the answer. The platform's cells are tried from above and from the
    // ground, as the starting height picks the surface.
    const Case cases[] = {
        {"the wall", kCourseWallLeft, kCourseWallY, 0, 4, 400, false, 0},
        {"its doorway", kDoorwayX, kCourseWallY, 0, 4, 400, true, 0},
        {"round its end", kCourseWallLeft - 1, kCourseWallY, 0, 4, 400, true, 0},
        {"the first stair", kStairsLeft, kStairsY, 0, 2, 400, true, 3},
        {"the second", kStairsLeft + 1, kStairsY, 3, 2, 400, true, 9},
        {"the platform from the top stair", kPlatformLeft, kStairsY, 21, 2, 400, true, kPlatformZ},
        {"off its open edge", kPlatformLeft + kPlatformSize, kStairsY, kPlatformZ, 2, 400, true, 0},
        {"under the platform from the ground", kPlatformLeft, kStairsY + 1, 0, 0, 400, true, 0},
        {"water", kWaterLeft + kCourseBridgeCells, kWaterY, 0, 4, 400, false, 0},
        {"the bridge over it", kWaterLeft, kWaterY, 0, 4, 400, true, 0},
        {"land 2", kSkippedLandX, kOddRowY, 0, 4, 400, false, 0},
        {"land 430", kSkippedLand430X, kOddRowY, 0, 4, 400, false, 0},
        {"the ghost-passable static, alive", kGhostPassableX, kOddRowY, 0, 4, 400, false, 0},
        {"the same as a ghost", kGhostPassableX, kOddRowY, 0, 4, 402, true, 0},
        {"graphic 1682, alive", kGhostThroughX, kOddRowY, 0, 4, 400, false, 0},
        {"graphic 1682, body 987", kGhostThroughX, kOddRowY, 0, 4, 987, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cell test takes no body argument; it reads the body from the player object.
        pPlayerObject->graphic = c.body;
        // A height no case expects, so a walkable answer that never writes z fails the check
        // below.
        int32_t z = -999;
        EXPECT_EQ(TestWalkTile(c.x, c.y, c.z, c.direction, z), c.walkable);
        if (c.walkable) {
            EXPECT_EQ(z, c.zOut);
        }
    }
}

TEST_F(WalkCourseTest, TheRampRisesToTwentyAndTheSlowBodyWalksAtEight) {
    int32_t z = 6;  // the first row's tile: corners 4 and 8
    // Takes one step south per row, each starting at the height the last one gave, so an error in
    // one row carries on to the next.
    for (int32_t y = kCourseTop; y < kCourseTop + kRampCells - 1; ++y) {
        int32_t next = z;
        ASSERT_TRUE(TestWalkTile(kCourseLeft + 3, y + 1, z, 4, next)) << y + 1;
        EXPECT_GE(next, z) << "never down on the way up";
        z = next;
    }
    EXPECT_EQ(z, kRampZ);
    // Must run before the step frames are asked for, since it loads the table they are read from.
    GraphicManager::loadAnimInfo();
    EXPECT_EQ(GraphicManager::stepFrames(kEightFrameBody).walk, 8);
}

// Searches between random cells of the course: every step found is one CheckStep takes.
TEST_F(WalkCourseTest, PathsReplayThroughCheckStep) {
    // A fixed seed, so a failing pair of cells turns up again on the next run.
    std::mt19937 pick(2108);
    std::uniform_int_distribution<int32_t> cx(0, kCourseWidth - 1), cy(0, kCourseHeight - 1);
    MapManager::SetPlayerPlaced(false);  // the centre moves below; the land stays as loaded
    int32_t found = 0;
    for (int32_t i = 0; i < 30; ++i) {
        const int32_t sx = kCourseLeft + cx(pick), sy = kCourseTop + cy(pick);
        const int32_t gx = kCourseLeft + cx(pick), gy = kCourseTop + cy(pick);
        // Start where a step from the west would stand.
        int32_t sz = 0;
        // Skips cells that cannot be stood on and otherwise fills in the height the search needs.
        if (!TestWalkTile(sx, sy, 0, 2, sz)) continue;
        int32_t gz = 0;
        if (!TestWalkTile(gx, gy, 0, 2, gz)) continue;
        PathNode* goal = PathManager::FindPath(sx, sy, sz, gx, gy, gz, PathManager::kMaxExpansions, 0);
        // Two cells may simply have no path between them, so this is no failure; the count after
        // the loop keeps the test from passing with nothing checked.
        if (!goal) continue;
        ++found;
        EXPECT_EQ(goal->x, gx);
        EXPECT_EQ(goal->y, gy);
        // The search accepts an end height near the one asked for, so the heights are compared
        // within its tolerance.
        EXPECT_LE(std::abs(goal->z - gz), PathManager::kGoalZTolerance);
        // Relinking makes the chain run from start to goal. The loop stops at the last node
        // because each pass needs a pair.
        for (PathNode* at = RelinkPathNodes(goal); at->nextOnPath; at = at->nextOnPath) {
            const PathNode* next = at->nextOnPath;
            const int32_t d = PathDirectionOf(next->x - at->x, next->y - at->y);
            // A negative direction means that the two nodes are not neighbours; it must stop here,
            // before the cast to uint8_t below.
            ASSERT_GE(d, 0);
            // CheckStep gets no start cell. It works from the centre and the player's facing, so
            // both are set to the node being left.
            MapManager::SetCenter(at->x, at->y, at->z, 0);
            pPlayerObject->direction = uint8_t(d);
            int32_t dir = d, z = -1;
            ASSERT_TRUE(CheckStep(&dir, &z, 1)) << at->x << "," << at->y << " dir " << d;
            // CheckStep may change the direction, as when it slides along an obstacle; an
            // unchanged one shows that the step was taken as planned.
            EXPECT_EQ(dir, d);
            EXPECT_EQ(z, next->z);
        }
    }
    EXPECT_GT(found, 10);
    // Up the stairs onto the platform.
    PathNode* goal =
        PathManager::FindPath(kStairsLeft - 2, kStairsY, 0, kPlatformLeft + 1, kStairsY, kPlatformZ, 5000, 0);
    // A fixed search beside the random ones, which may never happen to climb the stairs. It starts
    // on the ground two cells west of the first stair and must end at platform height, not beneath
    // it.
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->z, kPlatformZ);
}

}  // namespace
