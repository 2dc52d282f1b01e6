/*
 * Checks the tile table from loading to lookup: the records a forged install yields, the bounds of
 * an index made from graphic and offset, and what remains after a short or missing file. The table
 * is static and shared by the tests, so what a lookup returns depends on the load before it. The
 * first two tests fill it through a forged world; the last one loads raw bytes, then tries an
 * install without the file, and finally empties the table.
 */
#include "world/tile_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forge/data_files.h"
#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace {

using namespace TileFlags;

TEST(TileDataTest, ForgedFileHasEveryFlagOnItsNamedGraphic) {
    // The size is that of 512 groups of 32 records per table, each group with a 4-byte header: 512
    // * (4 + 32 * 26) = 428032 for land plus 512 * (4 + 32 * 37) = 608256 for items.
    EXPECT_EQ(forge::TileDataBytes().size(), 1036288u);
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    struct Case {
        uint16_t graphic;
        uint32_t flags;
        uint8_t height;
    } cases[] = {
        {forge::kFloorGraphic, Surface, 0},
        {forge::kWallGraphic, Wall | Impassable, forge::kWallHeight},
        {forge::kRoofGraphic, Roof | Surface, 3},
        {forge::kStairGraphic, Surface | StairBack | StairRight, 5},
        {forge::kChairGraphic, Background | Surface, 3},
        {forge::kFoliageGraphic, Foliage | Impassable, 20},
        {forge::kFoliageOtherGroupGraphic, Foliage, 20},
        {forge::kLightGraphic, LightSource | Background, 10},
        {forge::kBridgeGraphic, Bridge | Surface, 10},
        {forge::kTranslucentGraphic, Translucent, 1},
        {forge::kInternalGraphic, Internal, 0},
        {forge::kPartialHueGraphic, PartialHue | ArticleA, 1},
        {forge::kAnimatedGraphic, Animated, 2},
        {forge::kGhostPassableGraphic, GhostPassable | Impassable, 20},
        {forge::kArticleTheGraphic, ArticleThe, 1},
        {forge::kStackableGraphic, Stackable | ArticleA, 1},
        {forge::kMapGraphic, Map | ArticleA, 0},
        {forge::kCorpseGraphic, Container | ArticleA, 2},
        {11000, Container, 0},
        {3834, Container | ArticleA, 1},
        {3821, Stackable, 0},
    };
    for (const Case& c : cases) {
        const TileDataItem* t = TileData::Item(c.graphic);
        ASSERT_NE(t, nullptr) << c.graphic;
        // Compares the whole flag word, so an extra bit fails as surely as a missing one.
        EXPECT_EQ(t->flags, c.flags) << c.graphic;
        EXPECT_EQ(t->height, c.height) << c.graphic;
    }
    EXPECT_EQ(TileData::Item(forge::kLightGraphic)->quality, forge::kLightId);
    EXPECT_EQ(TileData::Item(forge::kWornGraphic)->quality, forge::kWornLayer);
    EXPECT_EQ(TileData::Item(forge::kWornGraphic)->animId, forge::kWornAnimId);
    EXPECT_EQ(TileData::Item(forge::kChairGraphic)->extra, 0x00030007u);
    // The name is kept as stored, with its % markers still in it.
    EXPECT_STREQ(TileData::Item(forge::kStackableGraphic)->name, "loa%ves/f% of bread");
    EXPECT_EQ(TileData::Land(forge::kPlainLandId)->texture, 1);
    EXPECT_EQ(TileData::Land(forge::kUntexturedLandId)->texture, 0);
    EXPECT_STREQ(TileData::Land(580)->name, "void");
    // The patch data replaces a whole group of each table after the load.
    EXPECT_STREQ(TileData::Item(16383)->name, "patched item");
    // 511 * 32 = 16352 is the first record of the last land group, while item 16383 above is the
    // last record of the last item group.
    EXPECT_STREQ(TileData::Land(511 * 32)->name, "patched land");
}

// The sum of graphic and offset picks the record, from 0 to 16383: 7 with -2 gives 5, 5 with -6 is
// outside. The last case, 0x7fffffff plus 1, does not fit in 32 signed bits and must still count
// as outside.
TEST(TileDataTest, IndexIsGraphicPlusSignedOffsetAndBounded) {
    mvtest::ForgedWorld world;
    struct Case {
        int32_t graphic, offset;
        int32_t record;  // -1: outside
    } cases[] = {
        {3, 2, 5}, {7, -2, 5}, {0, 0, 0}, {16383, 0, 16383}, {16383, 1, -1}, {5, -6, -1}, {0x7fffffff, 1, -1},
    };
    for (const Case& c : cases) {
        std::string log = mvtest::LogDuring([&] {
            const TileDataItem* item = TileData::Item(c.graphic, c.offset);
            const TileDataLand* land = TileData::Land(c.graphic, c.offset);
            if (c.record < 0) {
                EXPECT_EQ(item, nullptr);
                EXPECT_EQ(land, nullptr);
                // Flags come back as 0 for an outside index, where the record lookups give null.
                EXPECT_EQ(TileData::ItemFlags(c.graphic, c.offset), 0u);
            } else {
                // Compares addresses, so it must be the very same record and not just one with
                // equal contents.
                EXPECT_EQ(item, TileData::Item(c.record));
                EXPECT_EQ(land, TileData::Land(c.record));
            }
        });
        // The message must appear for outside indexes and must be absent for valid ones.
        EXPECT_EQ(log.find("outside the table") != std::string::npos, c.record < 0) << c.graphic << c.offset;
    }
}

TEST(TileDataTest, ShortOrMissingFileLeavesTheRestZero) {
    std::vector<uint8_t> bytes = forge::TileDataBytes();
    // Cut inside the item section: land complete, items up to the cut.
    const size_t cut = static_cast<size_t>(TileData::kLandSectionSize) + 4 + 37 * 5 + 10;
    // The result counts whole records of both tables; the sixth item is not counted.
    std::string log = mvtest::LogDuring([&] { EXPECT_EQ(TileData::LoadBytes(bytes.data(), cut), 16384 + 5); });
    EXPECT_NE(log.find("ends after 16384 land and 5 item"), std::string::npos) << log;
    EXPECT_EQ(TileData::Item(forge::kFloorGraphic)->flags, Surface);
    // Item 5 is the one cut short: its first 10 bytes were there, but none of them may reach the
    // table.
    EXPECT_EQ(TileData::Item(5)->flags, 0u);
    EXPECT_EQ(TileData::Land(forge::kPlainLandId)->texture, 1);

    mvtest::ForgedInstall install(forge::Options{}, mvtest::ForgedInstall::Contents::RegistryOnly);
    // Restarted so that the file manager works from the new install, which has no tile data.
    FileManager::shutdown();
    FileManager::startup();
    log = mvtest::LogDuring([] { CObjectManager::LoadTileData(); });
    EXPECT_NE(log.find("CObjectManager::SetItemTileData: cannot open 'tiledata.mul'."), std::string::npos) << log;
    // This texture was 1 after the load above, so 0 shows that a failed open also empties what an
    // earlier load had left.
    EXPECT_EQ(TileData::Land(forge::kPlainLandId)->texture, 0);
    FileManager::shutdown();
    TileData::Clear();
}

}  // namespace
