#include "world/world_sinks.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/scene_world.h"
#include "world/draw_map.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/preview_obj.h"

namespace {

constexpr uint32_t kPlayerSerial = 0x00000100;

// The statics of the world list, by position and graphic.
std::multimap<std::pair<int32_t, int32_t>, uint16_t> StaticsInWorld() {
    std::multimap<std::pair<int32_t, int32_t>, uint16_t> found;
    for (CObj* o = Lists().worldHead; o; o = o->nextWorld)
        if (!o->IsDynamic() && !o->IsMultiComponent() && !CPreviewObj::IsPreview(o))
            found.insert({{o->locX, o->locY}, o->graphic});
    return found;
}

size_t ForgedStaticsIn(const MapManager::BlockArea& a, int32_t columns) {
    size_t n = 0;
    for (int32_t bx = a.blockX; bx < a.blockX + MapManager::kAreaBlocks; ++bx)
        for (int32_t by = a.blockY; by < a.blockY + MapManager::kAreaBlocks; ++by)
            if (bx >= 0 && by >= 0 && bx < columns) n += forge::ForgedStatics(bx, by).size();
    return n;
}

class WorldSinksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        pPlayerObject = new CPlayerMobile(kPlayerSerial, 400, 0);
    }
    // The player steps onto (x, y): the view centre follows and the map makes what it shows.
    void Stand(int32_t x, int32_t y) {
        if (!pPlayerObject->notPlaced) pPlayerObject->RemoveFromWorld();
        pPlayerObject->PlaceInWorld(x, y, 0);
        MapManager::SetPlayerPlaced(true);
        MapManager::SetCenter(x, y, 0, 0);
    }
    static int32_t LandTilesAround(int32_t x, int32_t y) {
        int32_t n = 0;
        for (int32_t cy = y - MapManager::kViewRadius; cy <= y + MapManager::kViewRadius; ++cy)
            for (int32_t cx = x - MapManager::kViewRadius; cx <= x + MapManager::kViewRadius; ++cx)
                n += WorldSinks::Map()->HasLandTile(cx, cy);
        return n;
    }

    mvtest::ForgedWorld world_;
    mvtest::SceneWorld scene_;  // after the files it reads
};

TEST_F(WorldSinksTest, StaticsAndLandFollowTheCentre) {
    Stand(1000, 1000);
    const MapManager::BlockArea first = MapManager::LoadedArea();
    EXPECT_EQ(StaticsInWorld().size(), ForgedStaticsIn(first, MapManager::kBlockColumns));
    EXPECT_GT(StaticsInWorld().size(), 0u);
    EXPECT_EQ(LandTilesAround(1000, 1000), 37 * 37);
    // The wall of the feature block is an object of the cell lists: line of sight meets it.
    ASSERT_TRUE(GetObjectAt(forge::kWallX, forge::kWallY, 5));
    EXPECT_EQ(GetObjectAt(forge::kWallX, forge::kWallY, 5)->graphic, forge::kWallGraphic);
    EXPECT_EQ(LineOfSight(forge::kWallX - 1, forge::kWallY, 5, forge::kWallX + 1, forge::kWallY, 5, 0x40), 0);

    // Three blocks on: the blocks left behind release their statics, the new ones bring theirs.
    Stand(1024, 1000);
    const MapManager::BlockArea second = MapManager::LoadedArea();
    ASSERT_NE(second.blockX, first.blockX);
    const auto now = StaticsInWorld();
    EXPECT_EQ(now.size(), ForgedStaticsIn(second, MapManager::kBlockColumns));
    for (const auto& [at, graphic] : now) EXPECT_TRUE(second.Contains(at.first >> 3, at.second >> 3));
    EXPECT_EQ(LandTilesAround(1024, 1000), 37 * 37);
    // Back again: nothing is there twice.
    Stand(1000, 1000);
    EXPECT_EQ(StaticsInWorld().size(), ForgedStaticsIn(first, MapManager::kBlockColumns));
}

TEST_F(WorldSinksTest, TheSurfaceSeamLoadsOnlySurfaceBlocksAndShiftsAcrossTheWrap) {
    const int32_t row = forge::kSeamFirstRow * 8 + 4;
    Stand(5115, row);
    const auto at = StaticsInWorld();
    EXPECT_EQ(at.count({639 * 8 + 4, row}), 1u);
    EXPECT_EQ(at.count({640 * 8 + 4, row}), 0u);  // the separate area's blocks stay out
    EXPECT_EQ(at.count({641 * 8 + 4, row}), 0u);
    EXPECT_EQ(StaticsInWorld().size(), ForgedStaticsIn(MapManager::LoadedArea(), MapManager::kSurfaceBlockColumns));

    // Walk east over the edge: the centre wraps to x 0 and every draw item moves by -5120.
    for (int32_t x = 5115; x < 5119; ++x) MapManager::MoveCenter(1, 0, 0);
    pPlayerObject->RemoveFromWorld();
    pPlayerObject->PlaceInWorld(5119, row, 0);
    MapManager::MoveCenter(1, 0, 0);
    EXPECT_EQ(MapManager::CenterX(), 0);
    EXPECT_EQ(pPlayerObject->locX, 5119 - 5120);
    CObj* wall = GetObjectAt(639 * 8 + 4 - 5120, row, 5);
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->graphic, forge::kWallGraphic);
    EXPECT_FALSE(GetObjectAt(639 * 8 + 4, row, 5));
    EXPECT_EQ(LandTilesAround(0, row), 37 * 37);
}

TEST_F(WorldSinksTest, AMultiPlacesItsComponentsAndTakesThemAlong) {
    Stand(1000, 1000);
    const uint32_t serial = 0x40000077;
    CObjectManager::HandleMove(serial, 0x4005, 0, 1, 1003, 1003, 0, 0, 0, 0);
    int32_t placed = 0;
    for (CObj* o = Lists().multiHead; o; o = o->nextMulti) placed += !o->notPlaced;
    EXPECT_EQ(placed, 9);  // the visible records after the first
    ASSERT_TRUE(GetObjectAt(1003 + 3, 1003, 0));
    EXPECT_EQ(GetObjectAt(1003 + 3, 1003, 0)->graphic, forge::kStairGraphic);
    // The multi moves: so do its components.
    CObjectManager::HandleMove(serial, 0x4005, 0, 1, 1004, 1003, 0, 0, 0, 0);
    EXPECT_FALSE(GetObjectAt(1003 + 3, 1003, 0));
    ASSERT_TRUE(GetObjectAt(1004 + 3, 1003, 0));
    CObjectManager::FindObject(serial)->Release();
    EXPECT_EQ(Lists().multiHead, nullptr);
}

TEST_F(WorldSinksTest, PreviewObjectsStandOnTheWorldAndGoTogether) {
    Stand(1000, 1000);
    CMultiPreview* preview = CMultiPreview::instance();
    ASSERT_EQ(preview->LoadMulti(5, 0, 0, 0), 1);
    preview->Place(1003, 1003);
    EXPECT_EQ(CPreviewObj::Count(), static_cast<int32_t>(preview->Entries().size()));
    // A purge of the cell lists keeps them (they are not serial-bearing).
    DrawManager::purgeMap();
    EXPECT_EQ(CPreviewObj::Count(), static_cast<int32_t>(preview->Entries().size()));
    EXPECT_EQ(GetTopZAt(1003, 1003), WorldSinks::Preview()->GetTopZAt(1003, 1003));
    preview->DeletePreviewObjects();
    EXPECT_EQ(CPreviewObj::Count(), 0);
}

}  // namespace
