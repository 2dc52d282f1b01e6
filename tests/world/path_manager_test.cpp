#include "world/path_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "world/player_movement.h"

namespace {

// Cells listed as walls refuse every step onto them; all others stand at height 0.
struct Walls : WalkTileTest {
    std::set<std::pair<int32_t, int32_t>> blocked;
    bool Test(int32_t x, int32_t y, int32_t, int32_t, int32_t& zOut) override {
        zOut = 0;
        return !blocked.count({x, y});
    }
};

class PathManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { SetWalkTileTest(&walls_); }
    void TearDown() override {
        PathManager::FreeNodes();
        SetWalkTileTest(nullptr);
    }
    static int32_t Length(PathNode* goal) {
        int32_t n = 0;
        for (PathNode* at = goal; at && at->parent; at = at->parent) ++n;
        return n;
    }
    Walls walls_;
};

TEST_F(PathManagerTest, SearchesTable) {
    struct Case {
        const char* what;
        int32_t gx, gy, limit, tolerance;
        std::set<std::pair<int32_t, int32_t>> blocked;
        bool found;
        int32_t steps;  // of the path found; -1: any
    };
    // A wall from (5, -3) to (5, 3) between the start (0, 0) and the goal (10, 0), and a longer one.
    std::set<std::pair<int32_t, int32_t>> wall, longWall;
    for (int32_t y = -3; y <= 3; ++y) wall.insert({5, y});
    for (int32_t y = -30; y <= 30; ++y) longWall.insert({5, y});
    const Case cases[] = {
        {"the start is the goal", 0, 0, 500, 0, {}, true, 0},
        {"diagonals cost one step", 4, 4, 500, 0, {}, true, 4},
        {"around a wall", 10, 0, 500, 0, wall, true, -1},
        {"a blocked goal is reached beside it with tolerance 1", 3, 0, 500, 1, {{3, 0}}, true, 2},
        {"a blocked goal without tolerance is not", 3, 0, 40, 0, {{3, 0}}, false, 0},
        {"a goal twenty cells away behind a long wall with a limit of 100", 20, 0, 100, 0, longWall, false, 0},
        {"the same with a limit of 5000", 20, 0, 5000, 0, longWall, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        walls_.blocked = c.blocked;
        PathNode* goal = PathManager::FindPath(0, 0, 0, c.gx, c.gy, 0, c.limit, c.tolerance);
        ASSERT_EQ(goal != nullptr, c.found);
        if (!goal) {
            EXPECT_LE(PathManager::ExpansionCount(), c.limit + 1);
            continue;
        }
        if (c.steps >= 0) {
            EXPECT_EQ(Length(goal), c.steps);
        }
        // The chain linked forward runs from the start through neighbours only, around the walls.
        PathNode* at = RelinkPathNodes(goal);
        EXPECT_EQ(at->x, 0);
        for (; at->nextOnPath; at = at->nextOnPath) {
            EXPECT_NE(PathDirectionOf(at->nextOnPath->x - at->x, at->nextOnPath->y - at->y), -1);
            EXPECT_FALSE(c.blocked.count({at->nextOnPath->x, at->nextOnPath->y}));
        }
        EXPECT_EQ(at, goal);
    }
    EXPECT_EQ(PathManager::FindPath(0, 0, 0, 1, 1, 0, 500, 0) != nullptr, true);
    EXPECT_EQ(PathManager::ExpansionCount(), 2) << "the start, then the diagonal neighbour";
}

TEST_F(PathManagerTest, DiagonalNeedsBothSidesOpen) {
    walls_.blocked = {{1, 0}};
    PathNode* goal = PathManager::FindPath(0, 0, 0, 1, 1, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(Length(goal), 2) << "the corner is cut by no diagonal";
}

TEST_F(PathManagerTest, FreeingTheNodesEndsTheWalkThatStoodOnThem) {
    ASSERT_TRUE(BeginPathWalk(PathManager::FindPath(0, 0, 0, 3, 0, 0, 500, 0), 2));
    EXPECT_TRUE(ClientPath().active);
    PathManager::FindPath(0, 0, 0, 2, 0, 0, 500, 0);  // a new search frees the old nodes
    EXPECT_FALSE(ClientPath().active);
    EXPECT_EQ(ClientPath().current, nullptr);
    EXPECT_FALSE(BeginPathWalk(nullptr, 0));
}

}  // namespace
