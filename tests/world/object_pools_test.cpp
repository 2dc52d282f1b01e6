/*
 * Checks the object pools through what callers can see: the pointers that takes return, the counts
 * of objects in use and allocated, the world and dynamic lists, and handles. Tests take objects
 * with the New functions and give them back with Release, often taking again at once to see the
 * same storage return. One forged world serves the whole suite, so pool counts and free lists
 * carry over from test to test. Each test therefore releases what it takes, and several compare
 * against counts read at their start or expect empty lists.
 */
#include "world/object_pools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forge/world_files.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/land_tile.h"
#include "world/obj.h"

namespace {

// Combined with a small number to make an item serial, so kItem | 1 is 0x40000001.
constexpr uint32_t kItem = 0x40000000;

class ObjectPoolsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { world_ = std::make_unique<mvtest::ForgedWorld>(); }
    static void TearDownTestSuite() { world_.reset(); }
    // A fatal failure here makes gtest skip the test body, so no test takes objects from a world
    // that failed to load.
    void SetUp() override { ASSERT_TRUE(world_->ok()); }

    static std::unique_ptr<mvtest::ForgedWorld> world_;
};
std::unique_ptr<mvtest::ForgedWorld> ObjectPoolsTest::world_;

TEST_F(ObjectPoolsTest, StaticsGrowInBlocksOf512) {
    // Use up what earlier tests left on the free list, so that the next take builds a block.
    std::vector<CObj*> taken;
    const PoolCounts start = ObjectPools::Statics();
    // The bound comes from the snapshot, so it stays fixed while the takes change the live counts.
    // With 512 allocated and 10 in use it takes 502; with none free it takes nothing.
    for (int32_t i = start.inUse; i < start.allocated; ++i) taken.push_back(NewStaticObj(forge::kWallGraphic));
    // Nothing is free at this point, so the next 512 takes must fit one new block exactly.
    const int32_t before = ObjectPools::Statics().allocated;
    for (int i = 0; i < 512; ++i) taken.push_back(NewStaticObj(forge::kWallGraphic));
    EXPECT_EQ(ObjectPools::Statics().allocated, before + 512);
    taken.push_back(NewStaticObj(forge::kWallGraphic));  // the 513th of the new blocks
    EXPECT_EQ(ObjectPools::Statics().allocated, before + 1024);
    EXPECT_EQ(ObjectPools::Statics().inUse, start.inUse + int32_t(taken.size()));
    for (CObj* o : taken) o->Release();
    EXPECT_EQ(ObjectPools::Statics().inUse, start.inUse);
    EXPECT_EQ(ObjectPools::Statics().allocated, before + 1024) << "blocks are kept";
}

TEST_F(ObjectPoolsTest, TakingReusesTheLastReleasedFirst) {
    CObj* a = NewStaticObj(forge::kWallGraphic);
    CObj* b = NewStaticObj(forge::kWallGraphic);
    a->Release();
    b->Release();
    // The free list is last in, first out: b was released after a, so it returns first. The
    // graphic differs from the earlier one, so reuse does not depend on asking for the same kind.
    EXPECT_EQ(NewStaticObj(forge::kFloorGraphic), b);
    EXPECT_EQ(NewStaticObj(forge::kFloorGraphic), a);
    a->Release();
    b->Release();

    CItemObj* c = NewDynamicObj(kItem | 1, forge::kWallGraphic, 0);
    c->Release();
    EXPECT_EQ(NewDynamicObj(kItem | 2, forge::kWallGraphic, 0), c);
    c->Release();

    CLandTile* t = NewLandTile(3, 1, 2, 0);
    t->Release();
    EXPECT_EQ(NewLandTile(3, 5, 6, 7), t);
    EXPECT_EQ(t->locX, 5);
    t->Release();
    const int8_t corners[4] = {1, 2, 3, 4};
    CStretchedLandTile* s = NewStretchedLandTile(3, 1, 2, corners);
    s->Release();
    EXPECT_EQ(NewStretchedLandTile(3, 1, 2, corners), s);
    EXPECT_EQ(ObjectPools::StretchedLandTiles().inUse, 1);
    s->Release();
    // These are absolute counts, so a tile left unreleased by an earlier test would fail here too.
    EXPECT_EQ(ObjectPools::LandTiles().inUse, 0);
    EXPECT_EQ(ObjectPools::StretchedLandTiles().inUse, 0);
}

TEST_F(ObjectPoolsTest, ATakenObjectStartsLikeANewOne) {
    CObj* o = NewStaticObj(forge::kChairGraphic);
    EXPECT_EQ(o->amount, 7) << "the first 16 bits of the tile data's 4-byte field";
    EXPECT_EQ(o->hue, 33);
    o->PlaceInWorld(1000, 1000, 5);
    o->graphicOffset = 3;
    o->Release();
    // PlaceInWorld put the object on the world list, and Release must unlink it. A stale head
    // would point at storage the pool hands out again.
    EXPECT_EQ(Lists().worldHead, nullptr) << "released from the world";

    CObj* again = NewStaticObj(0x4000 | forge::kWallGraphic);
    // The checks below prove a reset only if this is the same storage. The 7 in amount, the offset
    // 3 and the position 1000 must all be gone.
    ASSERT_EQ(again, o);
    // The 0x4000 bit passed with the graphic is dropped before it is stored.
    EXPECT_EQ(again->graphic, forge::kWallGraphic);
    EXPECT_EQ(again->graphicOffset, 0);
    EXPECT_EQ(again->notPlaced, 1);
    EXPECT_EQ(again->locX, -1);
    EXPECT_EQ(again->locY, -1);
    EXPECT_EQ(again->z, 0);
    EXPECT_EQ(again->amount, 0);
    EXPECT_EQ(again->inList, 0);
    again->Release();

    CItemObj* item = NewDynamicObj(kItem | 1, forge::kArticleAGraphic, 2);
    item->serverFlags = 0x80;
    item->layer = 4;
    item->personalLight = 3;
    item->vendorText = "a mug";
    item->Release();
    CItemObj* reused = NewDynamicObj(kItem | 9, 0x4000 | forge::kWallGraphic, -1);
    ASSERT_EQ(reused, item);
    EXPECT_EQ(reused->serial, kItem | 9);
    EXPECT_EQ(reused->graphic, forge::kWallGraphic);
    EXPECT_EQ(reused->graphicOffset, -1);
    EXPECT_EQ(reused->serverFlags, 0);
    EXPECT_EQ(reused->layer, 0);
    EXPECT_EQ(reused->personalLight, 0);
    EXPECT_TRUE(reused->vendorText.empty());
    EXPECT_EQ(reused->parent, nullptr);
    reused->Release();
}

TEST_F(ObjectPoolsTest, DynamicItemsLinkAtTheHeadAndLeaveOnRelease) {
    CItemObj* a = NewDynamicObj(kItem | 1, forge::kWallGraphic, 0);
    CItemObj* b = NewDynamicObj(kItem | 2, forge::kWallGraphic, 0);
    // New items go in at the head, so the oldest one, a, is the tail.
    EXPECT_EQ(Lists().dynamicHead, b);
    EXPECT_EQ(Lists().dynamicTail, a);
    EXPECT_EQ(WorldObjects::FindDynamic(kItem | 1), a);
    a->PlaceInWorld(1000, 1000, 0);
    // The item is on both the dynamic and the world list here, and one Release must take it off
    // both. As a was the tail, the tail has to move to b.
    a->Release();
    EXPECT_EQ(WorldObjects::FindDynamic(kItem | 1), nullptr);
    EXPECT_EQ(Lists().dynamicTail, b);
    EXPECT_EQ(Lists().worldHead, nullptr);
    b->Release();
    EXPECT_EQ(Lists().dynamicHead, nullptr);
    EXPECT_EQ(Lists().dynamicTail, nullptr);
}

TEST_F(ObjectPoolsTest, AHandleToAReleasedObjectAnswersNull) {
    CItemObj* item = NewDynamicObj(kItem | 1, forge::kWallGraphic, 0);
    CObj* wall = NewStaticObj(forge::kWallGraphic);
    const ObjHandle itemHandle = item->handle(), wallHandle = wall->handle();
    EXPECT_EQ(itemHandle.get(), item);
    EXPECT_EQ(wallHandle.get(), wall);
    const size_t live = ObjHandles::LiveCount();
    item->Release();
    wall->Release();
    EXPECT_EQ(itemHandle.get(), nullptr);
    EXPECT_EQ(wallHandle.get(), nullptr);
    EXPECT_EQ(ObjHandles::LiveCount(), live - 2);

    // Reused storage is another object: the old handle stays empty.
    CItemObj* reused = NewDynamicObj(kItem | 2, forge::kWallGraphic, 0);
    // The address must match for the next check to mean anything: a handle that only remembered
    // the address would now answer with the new item.
    ASSERT_EQ(reused, item);
    EXPECT_EQ(itemHandle.get(), nullptr);
    EXPECT_EQ(reused->handle().get(), reused);
    reused->Release();
}

TEST_F(ObjectPoolsTest, ObjectsMadeOutsideThePoolsAreDeleted) {
    const PoolCounts statics = ObjectPools::Statics(), dynamics = ObjectPools::Dynamics();
    CObj* component = new CObj;
    CItemObj* item = new CItemObj;
    // A plain new links the item into the dynamic list as well, so Release has to unlink it
    // although no pool owns it.
    EXPECT_EQ(Lists().dynamicHead, item);
    component->Release();
    item->Release();
    EXPECT_EQ(Lists().dynamicHead, nullptr);
    EXPECT_EQ(ObjectPools::Statics().inUse, statics.inUse);
    EXPECT_EQ(ObjectPools::Dynamics().inUse, dynamics.inUse);
    CObj* next = NewStaticObj(forge::kWallGraphic);
    // A pushed object would be the very next one taken, since the last released goes out first.
    EXPECT_NE(next, component) << "not pushed on the free list";
    next->Release();
}

TEST_F(ObjectPoolsTest, ASecondReleaseIsRefused) {
    CObj* a = NewStaticObj(forge::kWallGraphic);
    const int32_t inUse = ObjectPools::Statics().inUse;
    a->Release();
    const std::string log = mvtest::LogDuring([&] { a->Release(); });
    EXPECT_NE(log.find("released twice"), std::string::npos);
    EXPECT_EQ(ObjectPools::Statics().inUse, inUse - 1);
    CObj* first = NewStaticObj(forge::kWallGraphic);
    CObj* second = NewStaticObj(forge::kWallGraphic);
    // Had the second release pushed the object again, both takes would return the same pointer and
    // two owners would share one object.
    EXPECT_NE(first, second) << "the free list holds the object once";
    first->Release();
    second->Release();
}

}  // namespace
