#include "world/draw_item.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forge/world_files.h"
#include "support/draw_items.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/obj.h"
#include "world/object_pools.h"

namespace {

using mvtest::CellNames;
using mvtest::TestDrawItem;

class DrawItemTest : public ::testing::Test {
  protected:
    void SetUp() override { DrawManager::clearMap(); }
    void TearDown() override {
        DrawManager::SetViewCorner({0, 0});
        DrawManager::clearMap();
    }
    mvtest::ScopedRecordingScene scene_;
};

// Items of one cell inserted in the given order; the list must come out in `expected` order.
struct KeyCase {
    const char* what;
    struct Item {
        const char* name;
        TestDrawItem::Kind kind;
        int32_t key;
    };
    std::vector<Item> inserted;
    std::vector<std::string> expected;
};

TEST_F(DrawItemTest, SortedInsertKeepsKeysLandFirstAndInsertionOrder) {
    using K = TestDrawItem::Kind;
    // A flat land tile at z has key z - 1, as has a background static at z; an ordinary static
    // at z has key z (a static with height z + 1).
    const KeyCase cases[] = {
        {"land after a static of its key", {{"static", K::kStatic, 4}, {"land", K::kLand, 4}}, {"land", "static"}},
        {"land before a static of its key", {{"land", K::kLand, 4}, {"static", K::kStatic, 4}}, {"land", "static"}},
        {"equal statics keep insertion order",
         {{"a", K::kStatic, 5}, {"b", K::kStatic, 5}, {"c", K::kStatic, 5}},
         {"a", "b", "c"}},
        {"background static after flat land, ordinary static last",
         {{"static", K::kStatic, 5}, {"background", K::kStatic, 4}, {"land", K::kLand, 4}},
         {"land", "background", "static"}},
        {"the same, land first in",
         {{"land", K::kLand, 4}, {"static", K::kStatic, 5}, {"background", K::kStatic, 4}},
         {"land", "background", "static"}},
        {"lower keys go to the back",
         {{"high", K::kDynamic, 20}, {"mid", K::kDynamic, 10}, {"low", K::kDynamic, -3}},
         {"low", "mid", "high"}},
        {"land goes after lower keys and after land of its key",
         {{"land1", K::kLand, 7}, {"item", K::kDynamic, 7}, {"low", K::kDynamic, 2}, {"land2", K::kLand, 7}},
         {"low", "land1", "land2", "item"}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<TestDrawItem>> items;
        for (const auto& it : c.inserted) {
            items.push_back(std::make_unique<TestDrawItem>(it.name, it.kind, 10, 20, it.key));
            items.back()->AddToDrawList();
        }
        EXPECT_EQ(CellNames(10, 20), c.expected);
        // Back links mirror the forward ones.
        CDrawItem* prev = nullptr;
        for (CDrawItem* at = DrawManager::getFirstInCell(10, 20); at; at = at->nextDraw) {
            EXPECT_EQ(at->prevDraw, prev);
            prev = at;
        }
        EXPECT_EQ(DrawManager::getLastInCell(10, 20), prev);
    }
    EXPECT_EQ(DrawManager::getFirstInCell(10, 20), nullptr);  // the destructors left the list
}

TEST_F(DrawItemTest, AddSetsKeysAndDirtiesTheRectangleInViewPixels) {
    DrawManager::SetViewCorner({100, 200});
    TestDrawItem item("a", TestDrawItem::kDynamic, 70, 66, 3);
    item.z = 5;
    item.AddToDrawList();
    EXPECT_EQ(item.inList, 1);
    EXPECT_EQ(item.columnKey, 70 - 66 + 6144);
    EXPECT_EQ(item.rowKey, 136);
    EXPECT_EQ(item.drawKey, 3);
    // The slot is [y & 63][x & 63].
    EXPECT_EQ(DrawMapThingie::table[66 & 63][70 & 63], &item);
    ASSERT_EQ(scene_.dirty.size(), 1u);
    EXPECT_EQ(scene_.dirty[0], item.screenRect.offset({-100, -200}));

    // Moving re-enters: the old cell is left, both rectangles are dirtied.
    const Rect before = item.screenRect;
    item.locX = 71;
    item.AddToDrawList();
    EXPECT_EQ(DrawMapThingie::table[66 & 63][70 & 63], nullptr);
    EXPECT_EQ(DrawMapThingie::table[66 & 63][71 & 63], &item);
    ASSERT_EQ(scene_.dirty.size(), 3u);
    EXPECT_EQ(scene_.dirty[1], before.offset({-100, -200}));

    item.RemoveFromDrawList();
    EXPECT_EQ(item.inList, 0);
    EXPECT_EQ(item.nextDraw, nullptr);
    EXPECT_EQ(item.prevDraw, nullptr);
    EXPECT_EQ(scene_.dirty.size(), 4u);

    // Unlisted: removal and dirtying do nothing, and nothing is logged.
    EXPECT_EQ(mvtest::LogDuring([&] {
                  item.RemoveFromDrawList();
                  item.DirtyScreenRect();
              }),
              "");
    EXPECT_EQ(scene_.dirty.size(), 4u);
}

TEST_F(DrawItemTest, RemovalUnlinksFromTheSlotOfInsertionWhenTheCellChanged) {
    TestDrawItem back("back", TestDrawItem::kDynamic, 5, 5, 1);
    TestDrawItem moved("moved", TestDrawItem::kDynamic, 5, 5, 2);
    TestDrawItem other("other", TestDrawItem::kDynamic, 9, 5, 0);
    back.AddToDrawList();
    moved.AddToDrawList();
    other.AddToDrawList();
    // Position changed while listed (no re-entry): the list it is in is still the one of (5, 5).
    moved.locX = 9;
    back.locX = 9;
    std::string log = mvtest::LogDuring([&] {
        back.RemoveFromDrawList();  // the head of (5, 5)
        moved.RemoveFromDrawList();
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(DrawManager::getFirstInCell(5, 5), nullptr);
    EXPECT_EQ(CellNames(9, 5), std::vector<std::string>{"other"});
}

TEST_F(DrawItemTest, ABrokenHeadIsLoggedAndRepairedInEverySlot) {
    TestDrawItem a("a", TestDrawItem::kDynamic, 3, 3, 1);
    TestDrawItem b("b", TestDrawItem::kDynamic, 3, 3, 2);
    a.AddToDrawList();
    b.AddToDrawList();
    // Damage: the list of (3, 3) has been hung on slot (8, 8) instead.
    DrawMapThingie::table[3][3] = nullptr;
    DrawMapThingie::table[8][8] = &a;
    std::string log = mvtest::LogDuring([&] { a.RemoveFromDrawList(); });
    EXPECT_NE(log.find("CDrawItem::RemoveFromDrawList(): code would have asserted because "
                       "'DrawMapThingie::table[locY][locX] == this' evaluates to 0. the GMs are getting this "
                       "assertion failure a lot"),
              std::string::npos)
        << log;
    EXPECT_EQ(DrawMapThingie::table[8][8], &b);
    EXPECT_EQ(b.prevDraw, nullptr);
    EXPECT_EQ(a.inList, 0);
}

TEST_F(DrawItemTest, DestructionLeavesTheList) {
    TestDrawItem front("front", TestDrawItem::kDynamic, 1, 2, 9);
    {
        TestDrawItem middle("middle", TestDrawItem::kDynamic, 1, 2, 5);
        TestDrawItem back("back", TestDrawItem::kDynamic, 1, 2, 1);
        front.AddToDrawList();
        middle.AddToDrawList();
        back.AddToDrawList();
        EXPECT_EQ(CellNames(1, 2), (std::vector<std::string>{"back", "middle", "front"}));
    }
    EXPECT_EQ(CellNames(1, 2), std::vector<std::string>{"front"});
    EXPECT_EQ(front.prevDraw, nullptr);
}

// The keys of real statics from the tile data: background lowers, a height raises.
TEST_F(DrawItemTest, StaticsFromTheTileDataSortAgainstLand) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    auto place = [](CDrawItem* item, int32_t z) {
        item->locX = 12, item->locY = 34, item->z = int16_t(z);
        item->AddToDrawList();
        return item;
    };
    // Chair: background and height 3 (key z); floor: height 0 (key z); wall: height (key z + 1);
    // flat land at z + 1 (key z).
    CDrawItem* chair = place(NewStaticObj(forge::kChairGraphic), 5);
    CDrawItem* wall = place(NewStaticObj(forge::kWallGraphic), 5);
    CDrawItem* floor = place(NewStaticObj(forge::kFloorGraphic), 5);
    CLandTile* land = NewLandTile(3, 12, 34, 6);
    land->AddToDrawList();
    std::vector<CDrawItem*> order;
    for (CDrawItem* at = DrawManager::getFirstInCell(12, 34); at; at = at->nextDraw) order.push_back(at);
    EXPECT_EQ(order, (std::vector<CDrawItem*>{land, chair, floor, wall}));
    EXPECT_EQ(chair->drawKey, 5);
    EXPECT_EQ(wall->drawKey, 6);
    for (CDrawItem* item : order) {
        item->RemoveFromDrawList();
        item->Release();
    }
}

}  // namespace
