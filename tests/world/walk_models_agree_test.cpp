// The client's walk rules over the scene's cells and the test server's own walk model over the
// files agree on every cell and direction of the forged course, alive and as a ghost: whether a
// step onto a cell can be taken and at which height, and whether a step from a cell is taken
// whole (a diagonal the client would slide or refuse is one the server refuses).
#include <gtest/gtest.h>

#include <set>

#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/scene_world.h"
#include "testshard/walk_model.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/object_manager.h"
#include "world/player_movement.h"
#include "world/walk_surfaces.h"
#include "world/world_sinks.h"

namespace {

using namespace forge;
using testshard::WalkModel;

class WalkModelsAgreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        std::string error;
        ASSERT_TRUE(model_.Open(world_.install().dir(), &error)) << error;
        SetWalkTileTest(nullptr);
        ResetWalkState();
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        pPlayerObject->PlaceInWorld(kCourseLeft + 4, kCourseTop + 16, 0);
        MapManager::SetPlayerPlaced(true);
        MapManager::SetCenter(kCourseLeft + 4, kCourseTop + 16, 0, 0);
        MapManager::SetPlayerPlaced(false);  // the centre moves below; the land stays as loaded
    }
    void TearDown() override { ResetWalkState(); }
    // The heights one can stand at on a cell: the tops of its surfaces.
    std::set<int32_t> StandingHeights(int32_t x, int32_t y, bool ghost) {
        std::set<int32_t> heights;
        for (const testshard::WalkSurface& s : model_.Surfaces(x, y, ghost))
            if (s.flags & (WalkModel::kSurface | WalkModel::kBridge)) heights.insert(s.top);
        return heights;
    }

    mvtest::ForgedWorld world_;
    mvtest::SceneWorld scene_;  // after the files it reads
    WalkModel model_;
};

TEST_F(WalkModelsAgreeTest, OnEveryCellAndDirectionOfTheCourse) {
    int compared = 0, disagreements = 0;
    for (const uint16_t body : {uint16_t(400), WalkRules::kGhostBody}) {
        pPlayerObject->graphic = body;
        const bool ghost = body == WalkRules::kGhostBody;
        for (int32_t y = kCourseTop; y < kCourseTop + kCourseHeight; ++y)
            for (int32_t x = kCourseLeft; x < kCourseLeft + kCourseWidth; ++x)
                for (int32_t d = 0; d < 8; ++d) {
                    const int32_t bx = x - WalkModel::Dx(d), by = y - WalkModel::Dy(d);
                    for (const int32_t z : StandingHeights(bx, by, ghost)) {
                        int32_t clientZ = -999, serverZ = -999;
                        const bool client = TestWalkTile(x, y, z, d, clientZ);
                        const bool server = model_.TestCell(x, y, z, d, ghost, &serverZ);
                        ++compared;
                        if (client == server && (!client || clientZ == serverZ)) continue;
                        if (++disagreements > 10) continue;
                        ADD_FAILURE() << "onto " << x << "," << y << " from z " << z << " direction " << d
                                      << (ghost ? " as a ghost" : "") << ": client " << client << " at " << clientZ
                                      << ", server " << server << " at " << serverZ;
                    }
                }
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(compared, 2 * kCourseWidth * kCourseHeight * 8) << "every cell, some at more than one height";
}

// The seam's cells as the client holds them beside a centre on the surface: continuous, x 5120 on
// being the surface's x 0.
TEST_F(WalkModelsAgreeTest, AtTheSurfacesSeam) {
    const int32_t cx = 5116, cy = int32_t(kSeamFirstRow) * 8 + 8;
    pPlayerObject->PlaceInWorld(cx, cy, 0);
    MapManager::SetPlayerPlaced(true);
    MapManager::SetCenter(cx, cy, 0, 0);
    MapManager::SetPlayerPlaced(false);
    int disagreements = 0, walkable = 0, refused = 0;
    for (int32_t y = cy - 7; y <= cy + 6; ++y)
        for (int32_t x = cx - 6; x <= cx + 10; ++x)
            for (int32_t d = 0; d < 8; ++d) {
                int32_t wx = 0, wy = 0;
                ASSERT_TRUE(WalkModel::LookupCell(x - WalkModel::Dx(d), y - WalkModel::Dy(d), true, &wx, &wy));
                for (const int32_t z : StandingHeights(wx, wy, false)) {
                    int32_t clientZ = -999, serverZ = -999;
                    const bool client = TestWalkTile(x, y, z, d, clientZ);
                    const bool server = model_.TestCell(x, y, z, d, false, &serverZ);
                    (client ? walkable : refused)++;
                    if (client == server && (!client || clientZ == serverZ)) continue;
                    if (++disagreements > 10) continue;
                    ADD_FAILURE() << "onto " << x << "," << y << " from z " << z << " direction " << d << ": client "
                                  << client << " at " << clientZ << ", server " << server << " at " << serverZ;
                }
            }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(walkable, 0);
    EXPECT_GT(refused, 0) << "land 2 past the seam and the wall";
}

TEST_F(WalkModelsAgreeTest, StepsFromEveryCellAreTakenWholeByBothOrByNeither) {
    int disagreements = 0;
    for (int32_t y = kCourseTop; y < kCourseTop + kCourseHeight; ++y)
        for (int32_t x = kCourseLeft; x < kCourseLeft + kCourseWidth; ++x)
            for (const int32_t z : StandingHeights(x, y, false))
                for (int32_t d = 0; d < 8; ++d) {
                    ResetWalkState();
                    MapManager::SetCenter(x, y, z, 0);
                    pPlayerObject->locX = int16_t(x), pPlayerObject->locY = int16_t(y), pPlayerObject->z = int16_t(z);
                    pPlayerObject->direction = uint8_t(d);
                    int32_t direction = d, clientZ = z;
                    const bool client = CheckStep(&direction, &clientZ, 1) && direction == d;
                    int32_t nx = 0, ny = 0, serverZ = 0;
                    const bool server = model_.Step(x, y, z, d, false, &nx, &ny, &serverZ);
                    if (client == server && (!client || clientZ == serverZ)) continue;
                    if (++disagreements > 10) continue;
                    ADD_FAILURE() << "from " << x << "," << y << "," << z << " direction " << d << ": client " << client
                                  << " (direction " << direction << ") at " << clientZ << ", server " << server
                                  << " at " << serverZ;
                }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
