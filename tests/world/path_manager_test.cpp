#include "world/path_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/player_movement.h"
#include "world/walk_cells.h"

namespace {

using walkfix::CellWriter;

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
        {"a server goal 2000 cells away, bounded by the server's limit of 500", 2000, 0, 500, 1, {}, false, 0},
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

TEST_F(PathManagerTest, AnEnclosedGoalStopsAtTheHardLimitWithoutRunningOutOfNodes) {
    for (int32_t y = -1; y <= 1; ++y)
        for (int32_t x = 29; x <= 31; ++x) walls_.blocked.insert({x, y});
    EXPECT_EQ(PathManager::FindPath(0, 0, 0, 30, 0, 0, 99999, 0), nullptr);
    EXPECT_EQ(PathManager::ExpansionCount(), PathManager::kMaxExpansions + 1);
}

// Only the listed cells are open, each at its own height; a listed step (the cell stepped onto
// and the direction) is refused, so that a cell can be entered from one side only.
struct Terrain : WalkTileTest {
    std::map<std::pair<int32_t, int32_t>, int32_t> heights;
    std::set<std::tuple<int32_t, int32_t, int32_t>> refused;
    bool Test(int32_t x, int32_t y, int32_t, int32_t direction, int32_t& zOut) override {
        const auto it = heights.find({x, y});
        if (it == heights.end() || refused.count({x, y, direction & 7})) return false;
        zOut = it->second;
        return true;
    }
};

class PathOrderTest : public ::testing::Test {
  protected:
    void SetUp() override { SetWalkTileTest(&terrain_); }
    void TearDown() override {
        PathManager::FreeNodes();
        SetWalkTileTest(nullptr);
    }
    // The cells of the path from the start to the goal.
    static std::vector<std::pair<int32_t, int32_t>> Cells(PathNode* goal) {
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (PathNode* at = RelinkPathNodes(goal); at; at = at->nextOnPath) cells.push_back({at->x, at->y});
        return cells;
    }
    // Row y 0: the start S (0, 0), a raised corridor A, B (z 40), the cell X (3, 0), a raised Y,
    // the goal G (5, 0); a low detour from S through (0, 1), (0..3, 2) and (3, 1) reaches X in
    // seven steps. The raised cells look far from the goal (the distance counts z), so the detour
    // is searched first and X is closed at g 7 before the corridor, three steps, reaches it.
    void Detour() {
        for (auto [x, y, z] : {std::tuple{0, 0, 0},
                               {1, 0, 40},
                               {2, 0, 40},
                               {3, 0, 0},
                               {4, 0, 40},
                               {5, 0, 0},
                               {0, 1, 0},
                               {0, 2, 0},
                               {1, 2, 0},
                               {2, 2, 0},
                               {3, 2, 0},
                               {3, 1, 0}})
            terrain_.heights[{x, y}] = z;
    }
    Terrain terrain_;
};

TEST_F(PathOrderTest, AmongEqualCostsTheNewestNodeIsExpandedFirst) {
    // Round a blocked (1, 0) to the goal (2, 0): north and south are the same length, and the
    // south cell (direction 4) is added after the north one (direction 0).
    for (int32_t y = -1; y <= 1; ++y)
        for (int32_t x = 0; x <= 2; ++x)
            if (x != 1 || y != 0) terrain_.heights[{x, y}] = 0;
    using Cells = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(this->Cells(PathManager::FindPath(0, 0, 0, 2, 0, 0, 500, 0)),
              (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 0}}));
}

TEST_F(PathOrderTest, AnImprovedOpenNodeKeepsItsPlace) {
    // X's expansion adds Y (f 48.0) and then B (f 48.1) behind it; A lowers B to g 2 (f 42.1),
    // but B stays behind Y, so Y is taken first and the goal is found along the detour. Sorting
    // the improved B forward would find the corridor (five steps) instead.
    Detour();
    PathNode* goal = PathManager::FindPath(0, 0, 0, 5, 0, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(Cells(goal).size(), 10u) << "nine steps, by the detour";
    EXPECT_EQ(goal->g, 9);
}

TEST_F(PathOrderTest, AClosedNodeMadeCheaperPassesItOnToItsNeighbours) {
    // B cannot be entered from X (west), so only A adds it and it goes before Y: B improves the
    // closed X to g 3, and the improvement reaches X's open neighbour Y, then the goal.
    Detour();
    terrain_.refused = {{2, 0, 6}};
    PathNode* goal = PathManager::FindPath(0, 0, 0, 5, 0, 0, 500, 0);
    ASSERT_NE(goal, nullptr);
    using Cells = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(this->Cells(goal), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    // Every node's cost is its parent's plus one: the costs followed the new parents.
    for (PathNode* at = goal; at->parent; at = at->parent) EXPECT_EQ(at->g, at->parent->g + 1) << at->x;
    EXPECT_EQ(goal->g, 5);
}

// Every step answered stands at a height never answered before, so no node is ever met again:
// each expansion makes eight new nodes, the most a search can make, and the pool holds them all.
// The client's path walker against the walk queue: the player steps from the centre moved over the
// queued steps, facing the last queued direction, so the walker's path starts there too.
class PathWalkerTest : public PathManagerTest {
  protected:
    static constexpr int32_t kC = 1000;
    struct ConnectedSink : WalkSink {
        bool Connected() override { return true; }
    };
    void SetUp() override {
        PathManagerTest::SetUp();
        SetWalkSink(&sink_);
        ResetWalkState();
        MapManager::SetPlayerPlaced(false);
        MapManager::SetCenter(kC, kC, 0, 0);
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        pPlayerObject->locX = pPlayerObject->locY = kC;
    }
    void TearDown() override {
        EndPathWalk();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        SetWalkSink(nullptr);
        ResetWalkState();
        MapManager::Reset();
        PathManagerTest::TearDown();
    }
    // One game tick of the walker: a step along the path, the server's answer, the step shown.
    void Tick() {
        StepAlongPath();
        AnswerAndShow();
    }
    static void AnswerAndShow() {
        std::vector<uint8_t> unanswered;
        for (int32_t i = 0; i < Walk().count; ++i)
            if (!Walk().entries[i].acknowledged) unanswered.push_back(Walk().entries[i].sequence);
        for (uint8_t sequence : unanswered) HandleWalkAck(sequence);
        for (int i = 0; i < 16 && Walk().shown < Walk().count; ++i) UpdatePlayerStep();
    }
    // While the walk is on, its node is the cell the next step starts from.
    void ExpectWalkerOnTheStart() {
        if (!ClientPath().active) return;
        int32_t x = 0, y = 0, z = 0;
        WalkStart(&x, &y, &z);
        EXPECT_EQ(ClientPath().current->x, x);
        EXPECT_EQ(ClientPath().current->y, y);
    }
    ConnectedSink sink_;
};

TEST_F(PathWalkerTest, TheWalkerStaysOnTheCellThePlayerStepsFrom) {
    struct Case {
        const char* what;
        uint8_t facing;
        std::vector<int32_t> queued;  // direction codes requested before the walk begins
        std::pair<int32_t, int32_t> blockedAfterSearch;
        int32_t goalX, goalY;
        std::pair<int32_t, int32_t> end;  // where the player ends
    } cases[] = {
        {"nothing queued", 2, {}, {0, 0}, kC + 4, kC, {kC + 3, kC}},
        {"a step east queued", 2, {3}, {0, 0}, kC + 4, kC, {kC + 3, kC}},
        {"a turn south queued", 2, {5}, {0, 0}, kC + 4, kC, {kC + 3, kC}},
        // The east side of the first diagonal closes: the step slides into a turn south.
        {"a diagonal that slides", 3, {}, {kC + 1, kC}, kC + 3, kC + 3, {kC, kC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetWalkState();
        MapManager::SetCenter(kC, kC, 0, 0);
        pPlayerObject->locX = pPlayerObject->locY = kC;
        pPlayerObject->direction = c.facing;
        walls_.blocked.clear();
        for (int32_t code : c.queued) ASSERT_EQ(RequestWalk(code, 0), 1);
        ASSERT_TRUE(StartFollowPath(c.goalX, c.goalY, 0));
        ExpectWalkerOnTheStart();
        if (c.blockedAfterSearch.first) walls_.blocked.insert(c.blockedAfterSearch);
        for (int tick = 0; tick < 12 && ClientPath().active; ++tick) {
            Tick();
            ExpectWalkerOnTheStart();
        }
        AnswerAndShow();
        EXPECT_FALSE(ClientPath().active);
        EXPECT_EQ(std::make_pair(int32_t(pPlayerObject->locX), int32_t(pPlayerObject->locY)), c.end);
    }
}

TEST(PathPoolTest, ASearchMakingEightNodesPerExpansionStaysInThePool) {
    struct Climb : WalkTileTest {
        int32_t height = 0;
        bool Test(int32_t, int32_t, int32_t, int32_t, int32_t& zOut) override {
            zOut = ++height;
            return true;
        }
    } climb;
    SetWalkTileTest(&climb);
    EXPECT_EQ(PathManager::FindPath(0, 0, 0, 50, 0, -100, 99999, 0), nullptr);
    EXPECT_EQ(PathManager::ExpansionCount(), PathManager::kMaxExpansions + 1);
    EXPECT_EQ(PathManager::NodeCount(), PathManager::kMaxExpansions * 8 + 1);
    PathManager::FreeNodes();
    SetWalkTileTest(nullptr);
}

// Searches over the scene's cells: ground at 0 with a wall (a gap at its south end), a ramp
// rising 4 a cell to a plateau at 20.
class PathCourseTest : public ::testing::Test {
  protected:
    static constexpr int32_t kLeft = 200, kTop = 200, kSize = 30, kWallX = 208, kRampX = 215, kPlateauX = 220;
    void SetUp() override {
        SetWalkTileTest(nullptr);
        ResetWalkState();
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        for (int32_t y = kTop; y < kTop + kSize; ++y)
            for (int32_t x = kLeft; x < kLeft + kSize; ++x) {
                if (x < kRampX) {
                    cells_.Flat(x, y, 0);
                } else if (x < kPlateauX) {
                    const int8_t w = int8_t(4 * (x - kRampX)), e = int8_t(w + 4);
                    cells_.Slope(x, y, w, e, e, w);
                } else {
                    cells_.Flat(x, y, 20);
                }
                if (x == kWallX && y < kTop + kSize - 3) cells_.Static(walkfix::kWall, x, y, 0);
            }
    }
    void TearDown() override {
        PathManager::FreeNodes();
        cells_.Clear();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        ResetWalkState();
    }
    // Each step of the path is one the walk itself takes: CheckStep from the node, facing the
    // step, keeps the direction and stands at the next node's height.
    static void Replay(PathNode* goal) {
        for (PathNode* at = RelinkPathNodes(goal); at->nextOnPath; at = at->nextOnPath) {
            const PathNode* next = at->nextOnPath;
            const int32_t d = PathDirectionOf(next->x - at->x, next->y - at->y);
            ASSERT_GE(d, 0) << "steps are continuous";
            MapManager::SetCenter(at->x, at->y, at->z, 0);
            pPlayerObject->direction = uint8_t(d);
            int32_t dir = d, z = -1;
            ASSERT_TRUE(CheckStep(&dir, &z, 1)) << at->x << "," << at->y << " dir " << d;
            EXPECT_EQ(dir, d);
            EXPECT_EQ(z, next->z);
        }
    }
    CellWriter cells_;
};

TEST_F(PathCourseTest, PathsBetweenRandomPairsReplayThroughTheWalksOwnTest) {
    std::mt19937 pick(16);
    std::uniform_int_distribution<int32_t> cell(0, kSize - 1);
    auto standZ = [](int32_t x) { return x < kRampX ? 0 : x < kPlateauX ? 4 * (x - kRampX) + 2 : 20; };
    int32_t found = 0;
    for (int32_t i = 0; i < 40; ++i) {
        int32_t sx = kLeft + cell(pick), gx = kLeft + cell(pick);
        const int32_t sy = kTop + cell(pick), gy = kTop + cell(pick);
        if (sx == kWallX) ++sx;
        if (gx == kWallX) ++gx;
        SCOPED_TRACE(testing::Message() << sx << "," << sy << " -> " << gx << "," << gy);
        PathNode* goal = PathManager::FindPath(sx, sy, standZ(sx), gx, gy, standZ(gx), 5000, 0);
        ASSERT_NE(goal, nullptr);
        ++found;
        Replay(goal);
    }
    EXPECT_EQ(found, 40);
    // The wall is passed round its open end only.
    PathNode* goal = PathManager::FindPath(kWallX - 2, kTop, 0, kWallX + 2, kTop, 0, 5000, 0);
    ASSERT_NE(goal, nullptr);
    bool throughGap = false;
    for (PathNode* at = goal; at; at = at->parent) throughGap |= at->x == kWallX && at->y >= kTop + kSize - 3;
    EXPECT_TRUE(throughGap);
}

// The scene's slot of a cell also holds the cells 64 away. Land 64 cells long fills every slot
// of its rows, so a search that took a slot's items for its cell would walk on past the land.
TEST_F(PathCourseTest, AGoalPastTheLoadedLandIsNotReachedThroughTheCells64Away) {
    cells_.Clear();
    cells_.Ground(300, 300, 363, 302);
    MapManager::SetCenter(302, 301, 0, 0);
    EXPECT_EQ(PathManager::FindPath(302, 301, 0, 380, 301, 0, 5000, 0), nullptr);
    EXPECT_EQ(PathManager::ExpansionCount(), 64 * 3) << "each cell of the land once, then the open list is empty";
    EXPECT_NE(PathManager::FindPath(302, 301, 0, 360, 301, 0, 5000, 0), nullptr);
}

// Over the surface's seam the draw items stay continuous (5120 and on are x 0 and on, -10 is
// 5110); a path across it keeps to those cells and steps one cell at a time. A goal given wrapped,
// as the server sends it, is the copy nearest the start.
TEST_F(PathCourseTest, PathsOverTheSeamStayContinuous) {
    cells_.Clear();
    cells_.Ground(5110, 300, 5130, 304);
    cells_.Ground(-8, 310, 8, 314);
    cells_.Ground(100, 4090, 104, 4101);
    struct Case {
        int32_t sx, sy, gx, gy;
        int32_t endX, endY;  // the goal node's cell
    };
    const Case cases[] = {
        {5112, 302, 5128, 302, 5128, 302}, {5128, 300, 5111, 304, 5111, 304},
        {-6, 312, 6, 312, 6, 312},         {2, 312, 5117, 312, -3, 312},  // wrapped goals
        {5112, 302, 8, 302, 5128, 302},    {102, 4092, 102, 3, 102, 4099},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << "," << c.sy << " -> " << c.gx << "," << c.gy);
        MapManager::SetCenter(c.sx, c.sy, 0, 0);
        PathNode* goal = PathManager::FindPath(c.sx, c.sy, 0, c.gx, c.gy, 0, 500, 0);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(goal->x, c.endX);
        EXPECT_EQ(goal->y, c.endY);
        Replay(goal);
    }
}

}  // namespace
