#include "world/land_tile.h"

#include <gtest/gtest.h>

#include <array>

#include "support/draw_items.h"
#include "world/draw_map.h"

namespace {

// Corners c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1), c3 (x, y + 1).
struct SlopeCase {
    std::array<int8_t, 4> corners;
    int32_t z, top, low;
    std::array<int32_t, 8> atDir;  // edge height toward directions 0..7
};

TEST(LandTileTest, StretchedTileHeightsAndDrawKey) {
    const SlopeCase cases[] = {
        // c1 - c3 bends more than c0 - c2: the centre lies on the c0-c2 diagonal.
        {{0, 20, 10, 0}, 7, 5, 0, {10, 20, 15, 10, 5, 0, 0, 0}},
        // c0 - c2 bends more: the c1-c3 diagonal.
        {{-10, 4, 30, 6}, 7, 5, -10, {-3, 4, 17, 30, 18, 6, -2, -10}},
        // Equal bends take the c0-c2 diagonal; odd sums round toward minus infinity.
        {{-3, 0, 1, -4}, -2, -1, -4, {-2, 0, 0, 1, -2, -4, -4, -3}},
    };
    for (const SlopeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.corners[0]) << "," << int(c.corners[1]) << "," << int(c.corners[2])
                                        << "," << int(c.corners[3]));
        CStretchedLandTile tile;
        tile.Setup(3, 100, 200, c.corners.data());
        EXPECT_EQ(tile.z, c.z);  // the corners' average, arithmetic shift
        EXPECT_EQ(tile.GetTopZ(), c.top);
        EXPECT_EQ(tile.GetLowZ(), c.low);
        for (int d = 0; d < 8; ++d) EXPECT_EQ(tile.GetZAtDir(d), c.atDir[d]) << "direction " << d;
        EXPECT_EQ(tile.GetZAtDir(8), c.top);
        EXPECT_EQ(tile.GetZAtDir(-1), c.top);
        EXPECT_EQ(tile.drawKey, c.top - 1);
        EXPECT_EQ(tile.columnKey, 100 - 200 + 6144);
        EXPECT_EQ(tile.rowKey, 300);
    }
}

TEST(LandTileTest, FlatTileKeyAndListedBeforeItemsOfItsKey) {
    DrawManager::clearMap();
    mvtest::TestDrawItem item("item", mvtest::TestDrawItem::kDynamic, 4, 4, 9);
    item.AddToDrawList();
    CLandTile land;
    land.Setup(3, 4, 4, 10);
    EXPECT_EQ(land.drawKey, 9);
    land.AddToDrawList();
    EXPECT_EQ(DrawManager::getFirstInCell(4, 4), &land);
    EXPECT_EQ(land.nextDraw, &item);
}

}  // namespace
