/*
 * Checks the fixed 64 by 64 table of cell lists behind the world view: the order in which its
 * slots are drawn, and which items are released when cells are purged or the view scrolls. A world
 * cell maps to a slot by the low six bits of each coordinate, so cells 64 apart share one list.
 * The scrolling tests put an item in every empty slot, move the map centre and refresh, then read
 * the number of purged slots from the number of released items. The table and the release counter
 * are shared by all the tests, so the fixture empties the map around each one and counts are taken
 * as differences.
 */
#include "world/draw_map.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/draw_items.h"
#include "support/test_env.h"
#include "world/map_manager.h"

namespace {

using mvtest::TestDrawItem;

class DrawMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MapManager::SetWorldSink(nullptr);
        MapManager::SetPlayerPlaced(false);
        // Besides emptying the table, this puts the last corner back to (-128, -128), far from the
        // centres used here, so the first refresh purges the whole table.
        DrawManager::clearMap();
    }
    void TearDown() override {
        // The purge must come first: it releases the heap items still listed, while clearMap only
        // unlinks them and would leave them leaked.
        DrawManager::purgeMap();
        DrawManager::clearMap();
    }
    // One dynamic item in every empty slot; returns how many were added.
    int FillEmptySlots() {
        // Slots that already hold something are skipped, so a refill after a scroll leaves one
        // item per slot and released items equal purged slots.
        int added = 0;
        for (int32_t r = 0; r < DrawMapThingie::kSize; ++r)
            for (int32_t c = 0; c < DrawMapThingie::kSize; ++c)
                if (!DrawMapThingie::table[r][c]) {
                    (new TestDrawItem("d", TestDrawItem::kDynamic, c, r))->AddToDrawList();
                    ++added;
                }
        return added;
    }
    // Move the centre, refresh, and give the number of items released by it.
    int ReleasedByRefreshAt(int32_t centreX, int32_t centreY) {
        MapManager::SetCenter(centreX, centreY, 0, MapManager::MapId());
        const int before = TestDrawItem::released;
        DrawManager::refreshScrolledCells();
        return TestDrawItem::released - before;
    }
    mvtest::ScopedRecordingScene scene_;
};

TEST(DrawOrderTest, TheVisibleDiamondBackToFront) {
    DrawManager::buildDrawOrder();
    const auto& order = DrawManager::DrawOrder();
    // The differences c - r run from -29 to 29 and the sums c + r from 31 to 97. A cell needs both
    // of the same parity: 30 * 34 odd pairs plus 29 * 33 even pairs give 1977.
    ASSERT_EQ(order.size(), 1977u);
    EXPECT_EQ(order.front(), 30 * 64 + 1);  // (1, 30)
    EXPECT_EQ(order.back(), 34 * 64 + 63);  // (63, 34)
    std::set<int32_t> seen;
    int32_t lastSum = -1, lastColumn = -1;
    for (int32_t cell : order) {
        const int32_t c = cell % 64, r = cell / 64;
        EXPECT_TRUE(c - r > -30 && c - r < 30 && c + r > 30 && c + r < 98) << c << "," << r;
        // By anti-diagonal, then left to right.
        EXPECT_TRUE(c + r > lastSum || (c + r == lastSum && c > lastColumn)) << c << "," << r;
        lastSum = c + r, lastColumn = c;
        seen.insert(cell);
    }
    // The set is as large as the list, so no cell is drawn twice.
    EXPECT_EQ(seen.size(), 1977u);
    // The centre and its four neighbours are in it; a corner of the window is not.
    for (int32_t cell : {32 * 64 + 32, 31 * 64 + 32, 33 * 64 + 32, 32 * 64 + 31, 32 * 64 + 33})
        EXPECT_TRUE(seen.count(cell)) << cell;
    EXPECT_FALSE(seen.count(0));
}

TEST_F(DrawMapTest, PurgeReleasesDynamicAndLandKeepsStaticsAndRelistsThePlayer) {
    // The static and the player live on the stack and outlast the purge; the heap items are owned
    // by the list and are gone after it.
    TestDrawItem statik("static", TestDrawItem::kStatic, 5, 6, 2);
    TestDrawItem player("player", TestDrawItem::kPlayer, 5, 6, 3);
    statik.AddToDrawList();
    player.AddToDrawList();
    (new TestDrawItem("land", TestDrawItem::kLand, 5, 6, 1))->AddToDrawList();
    (new TestDrawItem("item", TestDrawItem::kDynamic, 5, 6, 4))->AddToDrawList();
    (new TestDrawItem("item2", TestDrawItem::kDynamic, 5, 6, 2))->AddToDrawList();
    // Slot (5, 6) also holds a cell 64 away.
    (new TestDrawItem("far", TestDrawItem::kDynamic, 69, 70, 0))->AddToDrawList();
    ASSERT_EQ(mvtest::CellNames(5, 6), (std::vector<std::string>{"far", "land", "static", "item2", "player", "item"}));

    const int before = TestDrawItem::released;
    DrawManager::purgeCell(5, 6);
    // Land, item, item2 and far are released. The far one goes too, because 69 & 63 is 5 and 70 &
    // 63 is 6: a purge works on the slot, not on the world cell.
    EXPECT_EQ(TestDrawItem::released - before, 4);
    EXPECT_EQ(mvtest::CellNames(5, 6), (std::vector<std::string>{"static", "player"}));
    EXPECT_EQ(player.inList, 1);
    EXPECT_EQ(statik.inList, 1);
    EXPECT_EQ(scene_.invalidated, 1);

    // The whole map: the same rule in every slot.
    (new TestDrawItem("a", TestDrawItem::kDynamic, 0, 0))->AddToDrawList();
    (new TestDrawItem("b", TestDrawItem::kLand, 63, 63))->AddToDrawList();
    DrawManager::purgeMap();
    EXPECT_EQ(TestDrawItem::released - before, 6);
    EXPECT_EQ(mvtest::ListedCount(), 2);
    statik.RemoveFromDrawList();
    player.RemoveFromDrawList();
}

TEST_F(DrawMapTest, ClearMapEmptiesWithoutReleasing) {
    TestDrawItem a("a", TestDrawItem::kDynamic, 1, 1);
    a.AddToDrawList();
    const int before = TestDrawItem::released;
    DrawManager::clearMap();
    EXPECT_EQ(TestDrawItem::released, before);
    EXPECT_EQ(mvtest::ListedCount(), 0);
    // The item's own flag is reset as well, so its destructor does not take it for listed.
    EXPECT_EQ(a.inList, 0);
    EXPECT_EQ(DrawManager::LastCorner(), (Point{-128, -128}));
    EXPECT_EQ(DrawManager::WindowColumnOffset(), 0);
    EXPECT_EQ(DrawManager::WindowRowOffset(), 0);
}

TEST_F(DrawMapTest, ScrollingPurgesTheSlotsOfTheEnteringCells) {
    // The first refresh after clearMap purges everything.
    FillEmptySlots();
    EXPECT_EQ(ReleasedByRefreshAt(1000, 1000), 4096);
    EXPECT_EQ(DrawManager::LastCorner(), (Point{968, 968}));
    EXPECT_EQ(DrawManager::WindowColumnOffset(), 968 & 63);
    EXPECT_EQ(DrawManager::WindowRowOffset(), 968 & 63);

    // The steps build on each other, each starting from the centre the one before left. Going east
    // from corner 968, column 1032 enters and reuses slot 8, the one column 968 leaves. The
    // diagonal step purges a column and a row that share one slot: 64 + 64 - 1 = 127. A move of 64
    // or more replaces the whole window.
    const struct {
        const char* what;
        int32_t x, y;
        int released;
        int32_t column = -1, row = -1;  // the slot column / row that was purged, when one
    } steps[] = {
        {"no move", 1000, 1000, 0},
        {"east", 1001, 1000, 64, 968 & 63, -1},
        {"west back", 1000, 1000, 64, 968 & 63, -1},
        {"north", 1000, 999, 64, -1, 967 & 63},
        {"diagonal", 1001, 1000, 127},
        {"three east", 1004, 1000, 192},
        {"63 west", 941, 1000, 63 * 64},
        {"64 south", 941, 1064, 4096},
        {"64 east", 1005, 1064, 4096},
        // The seam of the surface: the old corner is taken across, one column or row purged.
        {"to the east edge", 5119, 1064, 4096},
        {"over the x seam", 0, 1064, 64, 5087 & 63, -1},
        {"back over the x seam", 5119, 1064, 64, 5087 & 63, -1},
        {"to the south edge", 5119, 4095, 4096},
        {"over the y seam", 5119, 0, 64, -1, 4063 & 63},
        {"back over the y seam", 5119, 4095, 64, -1, 4063 & 63},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        FillEmptySlots();
        EXPECT_EQ(ReleasedByRefreshAt(s.x, s.y), s.released);
        if (s.column >= 0) {
            for (int32_t r = 0; r < 64; ++r) EXPECT_EQ(DrawMapThingie::table[r][s.column], nullptr);
        }
        if (s.row >= 0) {
            for (int32_t c = 0; c < 64; ++c) EXPECT_EQ(DrawMapThingie::table[s.row][c], nullptr);
        }
        // The corner is kept unwrapped: with the centre at x = 0 it is -32, and -32 & 63 still
        // gives a valid slot, 32.
        EXPECT_EQ(DrawManager::LastCorner(), (Point{s.x - 32, s.y - 32}));
        EXPECT_EQ(DrawManager::WindowColumnOffset(), (s.x - 32) & 63);
        EXPECT_EQ(DrawManager::WindowRowOffset(), (s.y - 32) & 63);
    }
}

TEST_F(DrawMapTest, ThePlayerSurvivesAScrollThatPurgesItsSlot) {
    TestDrawItem player("player", TestDrawItem::kPlayer, 2000, 2000);
    player.AddToDrawList();
    FillEmptySlots();
    // The player's slot was taken, so only 4095 items were added; all 4096 slots are purged and
    // the player is put back instead of released.
    EXPECT_EQ(ReleasedByRefreshAt(2000, 2000), 4095);
    EXPECT_EQ(mvtest::CellNames(2000, 2000), std::vector<std::string>{"player"});
    EXPECT_GE(scene_.invalidated, 1);
    player.RemoveFromDrawList();
}

TEST_F(DrawMapTest, FirstAndLastInCell) {
    EXPECT_EQ(DrawManager::getLastInCell(3, 4), nullptr);
    TestDrawItem back("back", TestDrawItem::kDynamic, 3, 4, 1);
    TestDrawItem front("front", TestDrawItem::kDynamic, 3, 4, 2);
    front.AddToDrawList();
    back.AddToDrawList();
    EXPECT_EQ(DrawManager::getFirstInCell(3, 4), &back);
    EXPECT_EQ(DrawManager::getLastInCell(3, 4), &front);
    // 67 & 63 is 3 and -60 & 63 is 4, so a negative coordinate finds its slot too.
    EXPECT_EQ(DrawManager::getLastInCell(3 + 64, 4 - 64), &front);  // the same slot
}

}  // namespace
