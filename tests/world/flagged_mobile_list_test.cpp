/*
 * Checks that the list of flagged mobiles and the flagged field of its members stay in step:
 * adding sets the field and lists a mobile once, removing or clearing resets it, and a destroyed
 * mobile drops out. The list is reached through static calls, so entries would carry over between
 * tests if the fixture did not reset it on both sides.
 */
#include "world/flagged_mobile_list.h"

#include <gtest/gtest.h>

#include "support/test_env.h"
#include "world/mobile.h"

namespace {

class FlaggedMobileListTest : public ::testing::Test {
  protected:
    void SetUp() override { FlaggedMobileList::Reset(); }
    void TearDown() override { FlaggedMobileList::Reset(); }
    mvtest::ScopedSteppedClock clock;
};

TEST_F(FlaggedMobileListTest, AddMarksOnceRemoveAndClearUnmark) {
    CMobile a(2, 400, 0), b(3, 400, 0), c(4, 400, 0);
    FlaggedMobileList::Add(&a);
    FlaggedMobileList::Add(&a);
    FlaggedMobileList::Add(&b);
    FlaggedMobileList::Add(&c);
    FlaggedMobileList::Add(nullptr);
    EXPECT_EQ(FlaggedMobileList::Count(), 3u);
    EXPECT_EQ(a.flagged, 1);
    FlaggedMobileList::Remove(&b);
    FlaggedMobileList::Remove(&b);
    EXPECT_EQ(b.flagged, 0);
    EXPECT_EQ(FlaggedMobileList::Count(), 2u);
    FlaggedMobileList::Clear();
    EXPECT_EQ(FlaggedMobileList::Count(), 0u);
    EXPECT_EQ(a.flagged, 0);
    EXPECT_EQ(c.flagged, 0);
}

TEST_F(FlaggedMobileListTest, ADestroyedMobileLeavesTheList) {
    CMobile a(2, 400, 0);
    {
        // Its life ends at the inner brace while it is still listed, so only a is left to count.
        CMobile gone(3, 400, 0);
        FlaggedMobileList::Add(&gone);
        FlaggedMobileList::Add(&a);
    }
    EXPECT_EQ(FlaggedMobileList::Count(), 1u);
    FlaggedMobileList::Clear();  // touches only the live one (the sanitizer build watches)
    EXPECT_EQ(a.flagged, 0);
}

}  // namespace
