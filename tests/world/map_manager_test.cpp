/*
 * Drives MapManager over a forged world whose land and statics are known, and compares what it
 * loads with what the forge wrote. Setting or moving the centre picks an area of 6 x 6 blocks;
 * statics and land tiles then reach a recording sink, whose contents and counters the tests read.
 * The centre, the loaded blocks and the sink are state shared through the MapManager namespace, so
 * a test sets its sink before it sets the centre. Many cases sit on x 5120, where the wrapping
 * surface meets the separate area, which does not wrap.
 */
#include "world/map_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "forge/data_files.h"
#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace {

using MapManager::BlockArea;
using MapManager::LandTile;
using MapManager::StaticObject;

// What the world objects' code would hold: the placed statics and land tiles by position.
struct RecordingSink : MapManager::MapWorldSink {
    std::vector<StaticObject> statics;
    std::map<std::pair<int32_t, int32_t>, LandTile> land;
    // One entry for each wrap of the centre, in order; an empty list means that no coordinates
    // were shifted.
    std::vector<std::pair<int32_t, int32_t>> shifts;
    // placed only grows, also when statics are released later, so its difference across a move is
    // the number of statics handed over by that move.
    int placed = 0, cleared = 0;

    void ReleaseStaticsOutside(const BlockArea& area) override {
        // The shift turns a cell into its block and rounds downward, so cells west of 0 get a
        // block of their own: -4 >> 3 is -1, where a division by 8 would give 0.
        std::erase_if(statics, [&](const StaticObject& o) { return !area.Contains(o.x >> 3, o.y >> 3); });
    }
    void PlaceStatic(const StaticObject& o) override {
        statics.push_back(o);
        ++placed;
    }
    bool HasLandTile(int32_t x, int32_t y) override { return land.count({x, y}) != 0; }
    void PlaceLandTile(const LandTile& t) override { land[{t.x, t.y}] = t; }
    // Land is keyed by position, so changing the tiles alone would leave them under their old
    // keys. They go into a second map, because a shifted key put into the same map could overwrite
    // a tile not yet moved.
    void ShiftObjects(int32_t dx, int32_t dy) override {
        shifts.push_back({dx, dy});
        for (StaticObject& o : statics) o.x += dx, o.y += dy;
        std::map<std::pair<int32_t, int32_t>, LandTile> moved;
        for (auto& [at, t] : land) {
            t.x += dx;
            t.y += dy;
            moved[{t.x, t.y}] = t;
        }
        land = std::move(moved);
    }
    void ClearGameView() override { ++cleared; }
    // A missing cell gives a default tile, not a failure, so tests ask HasLandTile first where
    // absence matters.
    LandTile LandAt(int32_t x, int32_t y) {
        auto it = land.find({x, y});
        return it == land.end() ? LandTile{} : it->second;
    }
};

class MapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        MapManager::SetWorldSink(&sink_);
        // Set along with the sink before any test chooses a centre, so the first load already runs
        // with a placed player.
        MapManager::SetPlayerPlaced(true);
    }
    // Counts what the forge wrote for the 6 x 6 blocks from the area's first one. Blocks with a
    // negative index or beyond the given columns are skipped, since an area near the map's edge
    // reaches past it.
    size_t ForgedStaticsIn(const BlockArea& a, int32_t columns = MapManager::kBlockColumns) {
        size_t n = 0;
        for (int32_t bx = a.blockX; bx < a.blockX + 6; ++bx)
            for (int32_t by = a.blockY; by < a.blockY + 6; ++by)
                if (bx >= 0 && by >= 0 && bx < columns) n += forge::ForgedStatics(bx, by).size();
        return n;
    }
    mvtest::ForgedWorld world_;
    RecordingSink sink_;
};

TEST_F(MapTest, StaticsFollowTheCentreBlockByBlock) {
    MapManager::SetCenter(1000, 1000, 0, 0);
    BlockArea area = MapManager::LoadedArea();
    // The area starts at the block of the view's west edge, 18 cells from the centre: 982 >> 3 is
    // 122. Six blocks from there cover cells 976 to 1023, which holds the whole view from 982 to
    // 1018.
    EXPECT_EQ(area.blockX, (1000 - 18) >> 3);
    EXPECT_EQ(area.blockY, (1000 - 18) >> 3);
    EXPECT_EQ(sink_.statics.size(), ForgedStaticsIn(area));
    const std::vector<int32_t> blocks = MapManager::LoadedBlocks();
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), -1), 0);

    // The statics of the feature block, as the kept table sees them.
    const int32_t fx = forge::kFeatureBlockX, fy = forge::kFeatureBlockY;
    // A block's number is its column times 512 plus its row; the loop over the moves below takes
    // it apart again with / 512 and % 512.
    const std::vector<StaticObject>* spot = MapManager::LoadedStatics(fx * 512 + fy);
    ASSERT_NE(spot, nullptr);
    ASSERT_EQ(spot->size(), forge::ForgedStatics(fx, fy).size());
    auto find = [&](int32_t x, int32_t y, int z) {
        for (const StaticObject& o : *spot)
            if (o.x == x && o.y == y && o.z == z) return o;
        // The failure is recorded but the lambda still has to return something; the default static
        // lets the remaining checks run.
        ADD_FAILURE() << "no static at " << x << "," << y << "," << z;
        return StaticObject{};
    };
    EXPECT_EQ(find(forge::kWallX, forge::kWallY, 0).graphic, forge::kWallGraphic);
    EXPECT_EQ(find(fx * 8 + 5, fy * 8, 0).lightId, forge::kLightId);
    EXPECT_EQ(find(fx * 8 + 1, fy * 8 + 7, 0).graphic, 1) << "a graphic of 0x4000 or more becomes 1";
    const StaticObject chair = find(fx * 8 + 6, fy * 8 + 1, 0);
    EXPECT_EQ(chair.hue, 5) << "the record's hue";
    EXPECT_EQ(chair.amount, 7) << "the first 16 bits of the tile data's 4-byte field";
    EXPECT_EQ(chair.lightId, 0);

    // Moves: the area changes only when the first block does, and only new blocks are read.
    struct Move {
        int32_t dx, dy;
        int32_t areaX, areaY;
        int newBlocks;  // columns or rows read
    } moves[] = {
        {1, 0, 122, 122, 0},  // 983 >> 3 is still 122
        {7, 0, 123, 122, 6},  // one new column
        {0, -8, 123, 121, 6}, {16, 16, 125, 123, 20},  // two columns and two rows
        {0, 0, 125, 123, 0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(::testing::Message() << "move " << m.dx << "," << m.dy);
        const int before = sink_.placed;
        // Copied before the move, since the blocks that count as new are those the old area did
        // not contain.
        const BlockArea old = MapManager::LoadedArea();
        MapManager::MoveCenter(m.dx, m.dy, 0);
        area = MapManager::LoadedArea();
        EXPECT_EQ(area.blockX, m.areaX);
        EXPECT_EQ(area.blockY, m.areaY);
        // Statics of the entering blocks only. If a block that stayed were read again, placed
        // would grow by more than this.
        size_t fresh = 0;
        for (int32_t bx = area.blockX; bx < area.blockX + 6; ++bx)
            for (int32_t by = area.blockY; by < area.blockY + 6; ++by)
                if (!old.Contains(bx, by)) fresh += forge::ForgedStatics(bx, by).size();
        EXPECT_EQ(static_cast<size_t>(sink_.placed - before), fresh);
        EXPECT_EQ(sink_.statics.size(), ForgedStaticsIn(area)) << "the statics outside are released";
        for (int32_t b : MapManager::LoadedBlocks()) EXPECT_TRUE(area.Contains(b / 512, b % 512)) << b;
        int newBlocks = 0;
        for (int32_t bx = area.blockX; bx < area.blockX + 6; ++bx)
            for (int32_t by = area.blockY; by < area.blockY + 6; ++by) newBlocks += !old.Contains(bx, by);
        EXPECT_EQ(newBlocks, m.newBlocks);
    }
}

TEST_F(MapTest, SurfaceEdgeLoadsNoBlockOfTheSeparateAreaAndWrapShiftsEverything) {
    // Row 4 of a block in the seam's rows, so that the forged seam land and the wall near x 5120
    // lie in view.
    const int32_t y = static_cast<int32_t>(forge::kSeamFirstRow * 8 + 4);
    // The last surface column. The area starts at 5101 >> 3 = 637 and its six blocks run to 642,
    // so 640 and up would be the separate area's if they were not held back.
    MapManager::SetCenter(5119, y, 0, 0);
    const std::vector<int32_t> blocks = MapManager::LoadedBlocks();
    auto loaded = [&](int32_t b) { return std::find(blocks.begin(), blocks.end(), b) != blocks.end(); };
    EXPECT_TRUE(loaded(639 * 512 + static_cast<int32_t>(forge::kSeamFirstRow)));
    for (int32_t bx : {640, 641})
        EXPECT_FALSE(loaded(bx * 512 + static_cast<int32_t>(forge::kSeamFirstRow)))
            << "block " << bx << " of the separate area must not be loaded onto the wrapped surface";
    for (const StaticObject& o : sink_.statics) EXPECT_LT(o.x, 5120) << "static at " << o.x << "," << o.y;
    EXPECT_EQ(sink_.statics.size(), 1u) << "the one wall of block 639";

    // The land beyond x 5119 is the surface's first columns again.
    ASSERT_TRUE(sink_.HasLandTile(5125, y));
    EXPECT_EQ(sink_.LandAt(5125, y).id, forge::kWrapLandId);
    EXPECT_EQ(sink_.LandAt(5118, y).id, forge::kPlainLandId);

    // One step east: the centre is 0 and everything moved by -5120.
    MapManager::MoveCenter(1, 0, 0);
    EXPECT_EQ(MapManager::CenterX(), 0);
    ASSERT_EQ(sink_.shifts.size(), 1u);
    EXPECT_EQ(sink_.shifts[0], std::make_pair(-5120, 0));
    EXPECT_TRUE(sink_.HasLandTile(5, y));
    EXPECT_EQ(sink_.LandAt(5, y).id, forge::kWrapLandId);
    EXPECT_TRUE(sink_.HasLandTile(-18, y)) << "the view's west edge, built from x 5102";
    // -18 >> 3 is -3, rounded downward; a division would give -2 and leave the view's two western
    // cells without a block.
    EXPECT_EQ(MapManager::LoadedArea().blockX, -3);
    ASSERT_EQ(sink_.statics.size(), 1u) << "the wall of block 639 moved with the view";
    EXPECT_EQ(sink_.statics[0].x, 5116 - 5120);
    ASSERT_NE(MapManager::GetStaticAt(-4, y, 0), nullptr) << "the kept statics moved too";

    // And back west: +5120; the wall is not read a second time.
    MapManager::MoveCenter(-1, 0, 0);
    EXPECT_EQ(MapManager::CenterX(), 5119);
    EXPECT_EQ(sink_.shifts.back(), std::make_pair(5120, 0));
    // Still one: had the step back read block 639 again, the sink would hold the wall twice.
    ASSERT_EQ(sink_.statics.size(), 1u);
    EXPECT_EQ(sink_.statics[0].x, 5116);

    // In the separate area (reached from afar) nothing wraps and its own blocks load.
    MapManager::SetCenter(1000, 1000, 0, 1);
    MapManager::SetCenter(5124, y, 0, 1);
    EXPECT_TRUE(sink_.shifts.size() == 2u);
    const std::vector<int32_t> after = MapManager::LoadedBlocks();
    EXPECT_NE(std::find(after.begin(), after.end(), 640 * 512 + static_cast<int32_t>(forge::kSeamFirstRow)),
              after.end());
}

// The surface lookup wraps both axes, x by 5120 and y by 4096, while the separate area answers the
// void id for cells outside itself, 5119 just to its west included.
TEST_F(MapTest, LandOfBothAreas) {
    const int32_t y = static_cast<int32_t>(forge::kSeamFirstRow * 8 + 4);
    struct Case {
        bool surface;
        int32_t x, y;
        uint16_t id;
    } cases[] = {
        {true, 5125, y, forge::kWrapLandId},  // wraps to x 5
        {true, -3, y, forge::kPlainLandId},  // wraps to x 5117
        {true, 1000, 1000 + 4096, forge::kPlainLandId},
        {false, 5125, y, forge::kSeamLandId},
        {false, 6150, y, MapManager::kVoidLandId},
        {false, 5119, y, MapManager::kVoidLandId},
        {false, 5125, -1, MapManager::kVoidLandId},
    };
    for (const Case& c : cases) {
        LandTile t = c.surface ? MapManager::CreateLandTile(c.x, c.y) : MapManager::CreateDungeonLandTile(c.x, c.y);
        EXPECT_EQ(t.id, c.id) << c.surface << " " << c.x << "," << c.y;
        EXPECT_EQ(t.x, c.x) << "the view keeps the unwrapped cell";
        EXPECT_EQ(t.y, c.y);
    }
    // This lookup takes the cell as it is, without wrapping: column 6144 and row -1 both give the
    // outside id.
    EXPECT_EQ(MapManager::GetLandTile(6144, 0), MapManager::kOutsideLandId);
    EXPECT_EQ(MapManager::GetLandTile(0, -1), MapManager::kOutsideLandId);
}

// Corners run c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1), c3 (x, y + 1), so the one raised cell
// moves through c1, c2 and c0 as the tile changes. A tile is stretched when the 4 x 4 cells from
// (x - 1, y - 1) differ, even if its own corners are equal. Its z is the corners' average, 10 >> 2
// = 2. A flat tile keeps its cell's height: the untextured one has z 0, although its corners
// average 3.
TEST_F(MapTest, CornerHeightsAndTheStretchedTileChoice) {
    struct Case {
        int32_t x, y;
        int8_t corners[4];
        bool stretched;
        int8_t z;
    } cases[] = {
        // Corners equal, but the bump two cells east is higher.
        {forge::kBumpX - 2, forge::kBumpY, {0, 0, 0, 0}, true, 0},
        {forge::kBumpX - 1, forge::kBumpY, {0, 10, 0, 0}, true, 2},
        {forge::kBumpX - 1, forge::kBumpY - 1, {0, 0, 10, 0}, true, 2},
        {forge::kBumpX, forge::kBumpY, {10, 0, 0, 0}, true, 2},
        {forge::kHillLeft + 1, forge::kHillTop + 1, {60, 60, 60, 60}, false, 60},  // the 4 x 4 all at 60
        {forge::kHillLeft, forge::kHillTop, {60, 60, 60, 60}, true, 60},  // its neighbours at 0
        {forge::kUntexturedLeft, forge::kUntexturedTop, {0, 7, 0, 7}, false, 0},  // no texture: flat
        {990, 990, {0, 0, 0, 0}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        int8_t corners[4];
        MapManager::GetCornerZ(c.x, c.y, corners);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(corners[i], c.corners[i]) << "corner " << i;
        LandTile t = MapManager::CreateLandTile(c.x, c.y);
        EXPECT_EQ(t.stretched, c.stretched);
        EXPECT_EQ(t.z, c.z);
    }
    // Filled with ones so that the zeros expected below must have been written by the call.
    int8_t outside[4] = {1, 1, 1, 1};
    MapManager::GetCornerZ(-1, 5, outside);
    for (int8_t v : outside) EXPECT_EQ(v, 0);
}

// The land here is 60 high, and the player is underground while z + 16 lies below it. The cut
// level is that same sum, 16 at z 0 and 26 at z 10. Height 44 is the lowest that comes out, since
// 43 + 16 is 59.
TEST_F(MapTest, UndergroundWhileThePlayerStandsBelowTheLand) {
    const int32_t hx = forge::kHillLeft + 1, hy = forge::kHillTop + 1;
    MapManager::SetCenter(hx, hy, 0, 0);
    EXPECT_TRUE(MapManager::IsUnderground());
    EXPECT_EQ(MapManager::CutLevel(), 16);
    EXPECT_EQ(sink_.cleared, 1);
    MapManager::MoveCenter(0, 0, 10);
    EXPECT_TRUE(MapManager::IsUnderground());
    EXPECT_EQ(MapManager::CutLevel(), 26);
    EXPECT_EQ(sink_.cleared, 1) << "the game view is cleared only on the way in";
    MapManager::MoveCenter(0, 0, 44);
    EXPECT_FALSE(MapManager::IsUnderground()) << "44 + 16 is not below 60";
}

// The distance is the larger of the two axis distances, each taken the short way round on the
// surface. From (10, 10) to (5115, 4090) that is 5120 - 5105 = 15 and 4096 - 4080 = 16, so 16.
// Cells in different areas give 9999 even when they are neighbours. Column -10 is 5110 on the
// surface, five from 5115.
TEST(TileDistanceTest, SurfaceWrapsTheSeparateAreaDoesNot) {
    struct Case {
        int32_t ax, ay, bx, by, distance;
    } cases[] = {
        {10, 10, 5115, 4090, 16},     {5115, 4090, 10, 10, 16},
        {100, 100, 103, 98, 3},       {5200, 100, 6100, 100, 900},  // the separate area: no way round
        {5119, 100, 5120, 100, 9999}, {5120, 100, 5119, 100, 9999},
        {-10, 5, 5115, 5, 5},  // an announcement wrapped past the edge: never negative
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTileDistance(c.ax, c.ay, c.bx, c.by), c.distance)
            << c.ax << "," << c.ay << " " << c.bx << "," << c.by;
}

TEST_F(MapTest, LineOfSightThroughTheLoadedStatics) {
    MapManager::SetWorldSink(nullptr);  // the kept statics answer
    // Loads the block with the wall; the sink is already unset, so sight is judged by MapManager's
    // own table. In the rising case the line climbs 40 over four cells and is at 20 halfway, just
    // at the wall's top.
    MapManager::SetCenter(1000, 1000, 0, 0);
    const int32_t wx = forge::kWallX, wy = forge::kWallY;
    struct Case {
        int32_t fx, fy, fz, tx, ty, tz;
        uint32_t mask;
        int visible;
    } cases[] = {
        {wx - 1, wy, 0, wx, wy, 0, 0x40, 1},  // neighbours: no point between
        {wx - 1, wy - 1, 0, wx, wy, 0, 0x40, 1},
        {wx - 2, wy, 0, wx + 2, wy, 0, 0x40, 0},  // the wall in between
        {wx + 2, wy, 0, wx - 2, wy, 0, 0x40, 0},
        {wx - 2, wy - 2, 0, wx + 2, wy + 2, 0, 0x40, 0},  // diagonal through it
        {wx - 2, wy, 0, wx + 2, wy, 0, 0x10000000, 1},  // a mask the wall lacks
        {wx - 2, wy, 30, wx + 2, wy, 30, 0x40, 1},  // over its top (height 20)
        {wx - 2, wy, 0, wx + 2, wy, 40, 0x40, 1},  // rising: z 20 at the wall is above its span
        {wx - 2, wy + 1, 0, wx + 2, wy + 1, 0, 0x40, 1},  // beside it
        {wx, wy, 0, wx, wy, 50, 0x40, 1},  // same cell
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineOfSight(c.fx, c.fy, c.fz, c.tx, c.ty, c.tz, c.mask), c.visible)
            << c.fx << "," << c.fy << "," << c.fz << " -> " << c.tx << "," << c.ty << "," << c.tz;
}

}  // namespace

// The table of cell lists holds 64 x 64 cells round the centre: land that leaves it is gone, and
// a step looks only at the cells that entered the 37 x 37 area. After any walk (over the seam
// too) the land there must be what a fresh centre at that spot builds, cell for cell.
struct WindowedSink : RecordingSink {
    int32_t cx = 0, cy = 0;
    int looks = 0;
    // Drops the land outside the half-open window from centre - 32 to centre + 31 on both axes, 64
    // cells each way. A tile that left must then be built again when the walk returns, instead of
    // being found here.
    void Follow() {
        cx = MapManager::CenterX();
        cy = MapManager::CenterY();
        std::erase_if(land, [&](const auto& e) {
            return e.first.first < cx - 32 || e.first.first >= cx + 32 || e.first.second < cy - 32 ||
                   e.first.second >= cy + 32;
        });
    }
    // Prunes before it answers, so a query made during a move sees the table as it stands round
    // the centre reported at that moment.
    bool HasLandTile(int32_t x, int32_t y) override {
        Follow();
        ++looks;
        return RecordingSink::HasLandTile(x, y);
    }
};

TEST_F(MapTest, StepsBuildTheLandAFreshCentreBuilds) {
    struct Walk {
        const char* what;
        int32_t x, y;
    } walks[] = {
        {"inland", 1000, 1000},
        {"over the surface's seam", 5116, static_cast<int32_t>(forge::kSeamFirstRow * 8 + 4)},
        {"over the top edge", 1000, 2},
        {"in the separate area", 5140, static_cast<int32_t>(forge::kSeamFirstRow * 8 + 4)},
    };
    // The fixed seed makes the same walks on each run, so a failing step can be repeated.
    std::mt19937 random(16);
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.what);
        WindowedSink walked;
        MapManager::SetWorldSink(&walked);
        // Clears what the walk before left behind, so that SetCenter builds this start from
        // nothing.
        MapManager::Reset();
        MapManager::SetCenter(w.x, w.y, 0, 0);
        for (int i = 0; i < 300; ++i) {
            const int32_t d = static_cast<int32_t>(random() % 8);
            // Direction 0 is a step toward smaller y, and the numbers go on clockwise from there.
            static constexpr int32_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
            walked.looks = 0;
            MapManager::MoveCenter(kDx[d], kDy[d], 0);
            // A diagonal step brings in a column and a row that share one cell, 37 + 36 = 73
            // cells, and the limit allows two looks at each. Steps that wrapped the centre are
            // left out of the limit; the list is emptied after each step, so one wrap does not
            // excuse the next.
            if (walked.shifts.empty()) {
                EXPECT_LE(walked.looks, 2 * (37 + 36)) << "a step looks only at the entering cells";
            }
            walked.shifts.clear();
        }
        walked.Follow();
        // Taken before the reset below, because the fresh centre must be set at the very spot
        // where the walk ended.
        const int32_t x = MapManager::CenterX(), y = MapManager::CenterY();
        WindowedSink fresh;
        MapManager::SetWorldSink(&fresh);
        MapManager::Reset();
        MapManager::SetCenter(x, y, 0, 0);
        int compared = 0;
        for (int32_t cy = y - 18; cy <= y + 18; ++cy)
            for (int32_t cx = x - 18; cx <= x + 18; ++cx) {
                // This prunes round MapManager's current centre, which the fresh build has put at
                // the walk's end, so no compared cell falls outside the window.
                ASSERT_TRUE(walked.HasLandTile(cx, cy)) << cx << "," << cy;
                const LandTile a = walked.LandAt(cx, cy), b = fresh.LandAt(cx, cy);
                EXPECT_EQ(a.id, b.id) << cx << "," << cy;
                EXPECT_EQ(a.z, b.z) << cx << "," << cy;
                EXPECT_EQ(a.stretched, b.stretched) << cx << "," << cy;
                EXPECT_TRUE(std::equal(a.corners, a.corners + 4, b.corners)) << cx << "," << cy;
                ++compared;
            }
        EXPECT_EQ(compared, 37 * 37);
    }
    // The loop's sinks are gone by now, so MapManager is pointed at the fixture's sink again.
    MapManager::SetWorldSink(&sink_);
}

// The radar's reader keeps a block between reads: row by row over the walking course and the
// slopes (cells of many heights within a block), block edges, the seam between the areas and the
// map's edges it reads what a lookup of each cell reads.
TEST_F(MapTest, LandCellReaderReadsEachCellAsItsLookup) {
    const int32_t seam = static_cast<int32_t>(forge::kSeamFirstRow * 8);
    // The upper bounds are exclusive. The areas run past the map's edges on purpose, from -3 and
    // -2 and up to three cells beyond the width, so outside cells are compared too.
    struct Area {
        int32_t x0, x1, y0, y1;
    } areas[] = {
        {forge::kCourseLeft - 4, forge::kCourseLeft + 12, forge::kCourseTop - 2, forge::kCourseTop + 34},
        {forge::kSlopeLeft - 3, forge::kSlopeLeft + 11, forge::kSlopeTop - 1, forge::kSlopeTop + 9},
        {5100, 5140, seam - 5, seam + 11},
        {MapManager::kMapWidth - 13, MapManager::kMapWidth + 3, -2, 9},
        {-3, 12, MapManager::kMapHeight - 10, MapManager::kMapHeight + 2},
    };
    std::set<std::pair<uint16_t, int8_t>> seen;
    for (const Area& a : areas) {
        // One reader serves the whole area, so the block it kept at the end of a row is still
        // there when the next row starts far to the west.
        MapManager::LandCellReader reader;
        for (int32_t y = a.y0; y < a.y1; ++y)
            for (int32_t x = a.x0; x < a.x1; ++x) {
                const MapManager::LandCell want = MapManager::ReadLandCell(x, y), got = reader.read(x, y);
                ASSERT_EQ(got.id, want.id) << x << "," << y;
                ASSERT_EQ(got.z, want.z) << x << "," << y;
                seen.insert({want.id, want.z});
            }
    }
    // Guards against an empty comparison: if both ways of reading gave one constant cell, the
    // checks above would pass.
    EXPECT_GE(seen.size(), 3u) << "the areas hold different cells";
}
