/*
 * Turns a multi or an object list into preview objects and checks what reaches the scene. The
 * forged world supplies the multi's records, the scene acts as the preview's sink, and each test
 * loads a list, places it at a mouse cell and compares the objects received. Placing has an effect
 * only while a list is loaded.
 */
#include "world/multi_preview.h"

#include <gtest/gtest.h>

#include <tuple>

#include "forge/data_files.h"
#include "forge/world_files.h"
#include "support/forged_world.h"

namespace {

using Placed = std::tuple<uint16_t, uint16_t, int32_t, int32_t, int32_t>;  // graphic, hue, x, y, z

struct Scene : PreviewSink {
    std::vector<Placed> objects;
    int deletions = 0;
    // A slope: the top at a cell is its x - 1000.
    int32_t GetTopZAt(int32_t x, int32_t) override { return x - 1000; }
    void AddPreviewObject(uint16_t graphic, uint16_t hue, int32_t x, int32_t y, int32_t z) override {
        objects.push_back({graphic, hue, x, y, z});
    }
    // Emptying the list lets a later size check count just the objects added since the last
    // deletion.
    void DeletePreviewObjects() override {
        objects.clear();
        ++deletions;
    }
};

class PreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        preview_.SetSink(&scene_);
    }
    mvtest::ForgedWorld world_;
    Scene scene_;
    CMultiPreview preview_;
};

TEST_F(PreviewTest, MultiShowsEveryRecordAroundTheMouseCell) {
    // An id with no multi behind it yields 0 and must not leave a list behind.
    EXPECT_EQ(preview_.LoadMulti(static_cast<int32_t>(forge::kMissingMultiId), 0, 0, 0), 0);
    EXPECT_FALSE(preview_.HasList());

    ASSERT_EQ(preview_.LoadMulti(0, 1, -1, 2), 1);
    EXPECT_EQ(preview_.Name(), "multi");
    EXPECT_TRUE(preview_.IsPending());
    EXPECT_EQ(preview_.PlacedX(), -1);
    const auto& records = forge::HouseRecords();
    ASSERT_EQ(preview_.Entries().size(), records.size()) << "the first and the invisible records too";
    for (size_t i = 0; i < records.size(); ++i) {
        const PreviewEntry& e = preview_.Entries()[i];
        // The last three arguments of LoadMulti are subtracted from each record, so the passed y
        // of -1 shows up as y + 1.
        EXPECT_EQ(e.x, records[i].x - 1);
        EXPECT_EQ(e.y, records[i].y + 1);
        EXPECT_EQ(e.z, records[i].z - 2);
        EXPECT_EQ(e.graphic, records[i].graphic);
        EXPECT_EQ(e.hue, 0);
    }

    preview_.SetZOffset(4);
    preview_.Place(1010, 1010);
    EXPECT_EQ(preview_.PlacedX(), 1010);
    EXPECT_EQ(preview_.PlacedY(), 1010);
    // The slope's top at x 1010 is 10, and the Z offset of 4 is added to the placed position.
    EXPECT_EQ(preview_.PlacedZ(), 10 + 4);
    ASSERT_EQ(scene_.objects.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        const int32_t x = 1010 + records[i].x - 1;
        EXPECT_EQ(scene_.objects[i], Placed(records[i].graphic, 0, x, 1010 + records[i].y + 1, x - 1000))
            << "each object stands on the top of its own cell";
    }
    preview_.DeletePreviewObjects();
    EXPECT_TRUE(scene_.objects.empty());

    preview_.Clear();
    EXPECT_FALSE(preview_.HasList());
    EXPECT_FALSE(preview_.IsPending());
    preview_.Place(1010, 1010);
    EXPECT_TRUE(scene_.objects.empty()) << "no list, no preview";
}

TEST_F(PreviewTest, ObjectListKeepsHuesAndMasksGraphics) {
    preview_.LoadObjList({{0x4123, 33, 2, 3, 4}, {7, 0, -1, 0, 0}}, 1, 1, 1);
    EXPECT_EQ(preview_.Name(), "objlist");
    ASSERT_EQ(preview_.Entries().size(), 2u);
    EXPECT_EQ(preview_.Entries()[0].x, 1);
    EXPECT_EQ(preview_.Entries()[1].x, -2);
    preview_.Place(1000, 1000);
    ASSERT_EQ(scene_.objects.size(), 2u);
    // Record x 2 less 1 gives 1, so the object lands at 1001, where the slope's top is 1. The
    // graphic 0x4123 loses its 0x4000 bit.
    EXPECT_EQ(scene_.objects[0], Placed(0x0123, 33, 1001, 1002, 1));
    EXPECT_EQ(scene_.objects[1], Placed(7, 0, 998, 999, -2));
}

}  // namespace
