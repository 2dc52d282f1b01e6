/*
 * Checks that rectangles leave out their right and bottom edges, and that a surface cut from
 * another shares its pixels and pitch while the clip moves to the new origin.
 */
#include "core/gfx/geometry.h"

#include <gtest/gtest.h>

TEST(Geometry, IntersectionsAreHalfOpenAndEmptyWhenApart) {
    struct Case {
        Rect a, b, want;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}},
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {}},  // touching edges share no pixel
        {{0, 0, 10, 10}, {-5, -5, 3, 4}, {0, 0, 3, 4}},
        {{2, 2, 4, 4}, {0, 0, 100, 100}, {2, 2, 4, 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.intersect(c.b), c.want);
    EXPECT_TRUE(Rect{}.empty());
    EXPECT_FALSE((Rect{0, 0, 1, 1}).contains({1, 0}));
}

TEST(Geometry, SubsurfaceMovesOriginAndKeepsTheClipInside) {
    OwnedSurface16 owned(Size{8, 6});
    Surface16 s = owned.view().clipped({1, 1, 7, 5});
    Surface16 sub = s.subsurface({2, 2, 20, 20});  // cut to the surface
    ASSERT_TRUE(sub.valid());
    EXPECT_EQ(sub.size(), (Size{6, 4}));
    EXPECT_EQ(sub.pitch, 8);
    // The parent's clip {1, 1, 7, 5} less the new origin (2, 2) is {-1, -1, 5, 3}, and its corner
    // is then cut to 0, 0.
    EXPECT_EQ(sub.clip, (Rect{0, 0, 5, 3}));
    sub.at({0, 0}) = 0x7fff;
    EXPECT_EQ(owned.data()[2 * 8 + 2], 0x7fff);
    EXPECT_FALSE(s.subsurface({9, 9, 12, 12}).valid());
    EXPECT_FALSE(OwnedSurface16(Size{0, 5}).view().valid());
}
