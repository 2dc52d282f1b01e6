// The test server's walk model over the forged course: each feature answers the cell test, the
// ramp and the cliff, diagonals past the wall, and the lookup's wrap at the surface's seam.
#include "testshard/walk_model.h"

#include <gtest/gtest.h>

#include "forge/world_files.h"
#include "support/forged_install.h"

namespace {

using namespace forge;
using testshard::WalkModel;

// Gives each test its own forged install and a model opened on it. A failed ASSERT in SetUp keeps
// the test body from running, so the tests can take an open model for granted. The install is
// declared first and so outlives the model.
class WalkModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        std::string error;
        ASSERT_TRUE(model_.Open(install_.dir(), &error)) << error;
    }
    mvtest::ForgedInstall install_;
    WalkModel model_;
};

TEST_F(WalkModelTest, EachFeatureOfTheCourseAnswersTheCellTest) {
    struct Case {
        const char* what;
        // x and y name the cell being entered, while z is the height the walker comes from.
        // Directions run clockwise in eighths from 0 for north: 2 is east, 4 south, 6 west. The
        // second stair, for example, is entered eastwards from height 3 and leaves the walker at
        // 9.
        int32_t x, y, z, direction;
        bool ghost;
        bool walkable;
        int32_t zOut;
    };
    const Case cases[] = {
        {"the wall", kCourseWallLeft, kCourseWallY, 0, 4, false, false, 0},
        {"its doorway", kDoorwayX, kCourseWallY, 0, 4, false, true, 0},
        {"round its end", kCourseWallLeft - 1, kCourseWallY, 0, 4, false, true, 0},
        {"the first stair", kStairsLeft, kStairsY, 0, 2, false, true, 3},
        {"the second", kStairsLeft + 1, kStairsY, 3, 2, false, true, 9},
        {"the platform from the top stair", kPlatformLeft, kStairsY, 21, 2, false, true, kPlatformZ},
        {"off its open edge", kPlatformLeft + kPlatformSize, kStairsY, kPlatformZ, 2, false, true, 0},
        {"under the platform from the ground", kPlatformLeft, kStairsY + 1, 0, 0, false, true, 0},
        {"water", kWaterLeft + kCourseBridgeCells, kWaterY, 0, 4, false, false, 0},
        {"the bridge over it", kWaterLeft, kWaterY, 0, 4, false, true, 0},
        {"land 2", kSkippedLandX, kOddRowY, 0, 4, false, false, 0},
        {"land 430", kSkippedLand430X, kOddRowY, 0, 4, false, false, 0},
        {"the ghost-passable static, alive", kGhostPassableX, kOddRowY, 0, 4, false, false, 0},
        {"the same as a ghost", kGhostPassableX, kOddRowY, 0, 4, true, true, 0},
        {"graphic 1682, alive", kGhostThroughX, kOddRowY, 0, 4, false, false, 0},
        {"graphic 1682 as a ghost", kGhostThroughX, kOddRowY, 0, 4, true, true, 0},
        {"down the cliff", kCourseLeft + 2, kCliffY, kRampZ, 4, false, true, kCliffZ},
        // The cliff's top row slopes down to it: land is reached by its lowest corner.
        {"up onto the cliff's slope", kCourseLeft + 2, kCliffY - 1, kCliffZ, 0, false, true, (kRampZ + kCliffZ) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A height no row expects, so a walkable answer that fails to set z is caught.
        int32_t z = -999;
        EXPECT_EQ(model_.TestCell(c.x, c.y, c.z, c.direction, c.ghost, &z), c.walkable);
        // The zOut of a blocked row is just filler and is not compared.
        if (c.walkable) {
            EXPECT_EQ(z, c.zOut);
        }
    }
}

TEST_F(WalkModelTest, TheRampRisesToTwentyAndNeverDown) {
    // The starting height 6 is the middle of those corners, (4 + 8) / 2.
    int32_t x = kCourseLeft + 3, y = kCourseTop, z = 6;  // the first row's tile: corners 4 and 8
    // Counts from 1 because the walker already stands on the first row, which leaves kRampCells -
    // 1 steps south.
    for (int32_t i = 1; i < kRampCells; ++i) {
        int32_t nx = 0, ny = 0, nz = 0;
        ASSERT_TRUE(model_.Step(x, y, z, 4, false, &nx, &ny, &nz)) << "row " << y + 1;
        // Equal heights pass, so a level step is allowed but a drop is not.
        EXPECT_GE(nz, z);
        // Each step starts from the height the last one returned, so an error in one row carries
        // into the next.
        x = nx, y = ny, z = nz;
    }
    EXPECT_EQ(z, kRampZ);
}

TEST_F(WalkModelTest, DiagonalsNeedBothSideCells) {
    struct Case {
        const char* what;
        // Here x and y are the cell stepped from, unlike the table of the cell test. Going
        // south-east (3) from x, y, the side cells are x + 1, y and x, y + 1, and either one being
        // blocked refuses the step.
        int32_t x, y, direction;
        bool taken;
    };
    const Case cases[] = {
        // From north of the wall, south-east onto the doorway: the cell south is wall.
        {"a wall on one side", kDoorwayX - 1, kCourseWallY - 1, 3, false},
        {"the straight step into the doorway", kDoorwayX, kCourseWallY - 1, 4, true},
        {"open ground", kCourseLeft + 2, kCourseWallY + 2, 3, true},
        {"past the wall's west end", kCourseWallLeft - 1, kCourseWallY - 1, 5, true},
        {"onto the wall's west end", kCourseWallLeft - 1, kCourseWallY - 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t nx = 0, ny = 0, nz = 0;
        EXPECT_EQ(model_.Step(c.x, c.y, 0, c.direction, false, &nx, &ny, &nz), c.taken);
        if (c.taken) {
            // A diagonal that is taken must land on the diagonal cell itself, not slide along one
            // axis.
            EXPECT_EQ(nx, c.x + WalkModel::Dx(c.direction));
            EXPECT_EQ(ny, c.y + WalkModel::Dy(c.direction));
        }
    }
}

TEST_F(WalkModelTest, LookupsWrapInsideTheWrappingAreaOnly) {
    struct Case {
        int32_t x, y;
        bool onMap;
        int32_t cx, cy;
    };
    // Below x 5120 both axes wrap, on 5120 by 4096: x -1 becomes 5119, y -1 becomes 4095 and y
    // 4096 becomes 0. From x 5120 to 6143 cells stand for themselves, and there a y of -1 is off
    // the map, as is x 6144.
    const Case cases[] = {
        {5119, 4095, true, 5119, 4095}, {5120 - 5120 - 1, 0, true, 5119, 0},
        {0, -1, true, 0, 4095},         {0, 4096, true, 0, 0},
        {5120, 0, true, 5120, 0},       {6143, 4095, true, 6143, 4095},
        {6144, 0, false, 0, 0},         {5200, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        int32_t cx = -1, cy = -1;
        ASSERT_EQ(WalkModel::LookupCell(c.x, c.y, &cx, &cy), c.onMap);
        if (c.onMap) {
            EXPECT_EQ(cx, c.cx);
            EXPECT_EQ(cy, c.cy);
        }
    }
}

// At the surface's seam the cell stepped from decides: from x 5119 east, x 5120 is the surface's x 0
// (land 2 there: skipped by walking); from the separate area's x 5120 it is that area's cell.
TEST_F(WalkModelTest, TheCellSteppedFromDecidesTheWrapAtTheSeam) {
    // The row constant counts in eights, so this turns it into cells and lands in the middle of
    // the first eight.
    const int32_t y = int32_t(kSeamFirstRow) * 8 + 4;
    struct Case {
        const char* what;
        // The entered cell before any wrap. The cell stepped from follows by undoing the
        // direction: 5120 going east came from 5119 and wraps to 0, while 5121 came from 5120 and
        // does not wrap.
        int32_t x, direction;
        bool walkable;
    };
    const Case cases[] = {
        {"from 5119 east onto the surface's x 0", 5120, 2, false},
        {"from the separate area's 5120 east", 5121, 2, true},
        {"from x 0 west onto 5119", -1, 6, true},
        {"the wall at the seam", 5116, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t z = 0;
        // The height is asked for but not compared; these rows are about which cell gets looked
        // up.
        EXPECT_EQ(model_.TestCell(c.x, y, 0, c.direction, false, &z), c.walkable);
    }
    // TestCell above was handed -1 itself; Step has to work out that cell from x 0 and return it
    // already wrapped.
    int32_t nx = 0, ny = 0, nz = 0;
    ASSERT_TRUE(model_.Step(0, y, 0, 6, false, &nx, &ny, &nz));
    EXPECT_EQ(nx, 5119) << "the step's cell wrapped on the surface";
}

// Needs no install, so it stays outside the fixture. The error must name the file, not just report
// a failure.
TEST(WalkModelOpen, AFolderWithoutTheFilesIsRefusedWithTheName) {
    WalkModel model;
    std::string error;
    EXPECT_FALSE(model.Open("/nonexistent-folder", &error));
    EXPECT_NE(error.find("map0.mul"), std::string::npos);
}

}  // namespace
