/*
 * Checks filled rectangles and lines on 16-bit pictures pixel by pixel. Pictures start out in one
 * marker value, so every pixel that differs afterwards was drawn, and the set of those is compared
 * with a hand-written list or with a slow reference walk. Lines far longer than the picture must
 * give the same points as the full walk while taking only about as many steps as the visible area
 * is wide or high. Blended lines and the restoring of pixels from a saved picture are covered
 * last.
 */
#include "core/gfx/draw_primitives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

// Must differ from each colour drawn where it serves as background: a pixel drawn in this value
// would count as untouched.
constexpr uint16_t kCanary = 0x1234;

Bitmap16 Filled(uint16_t w, uint16_t h, uint16_t v = kCanary) {
    Bitmap16 b(w, h);
    std::fill(b.pixels.begin(), b.pixels.end(), v);
    return b;
}

// The points of a bitmap that differ from the canary.
std::set<std::pair<int, int>> Changed(const Bitmap16& b) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.row(y)[x] != kCanary) s.insert({x, y});
    return s;
}

TEST(FillRect16, FillsExactlyTheInclusiveColumnsWhateverTheirParity) {
    // The corners mix odd and even left and right columns, single columns and the full 9 by 5
    // picture, so a fill that writes pixels in pairs would show a slip at either edge.
    const struct {
        int l, t, r, b;
    } cases[] = {{1, 1, 4, 2}, {2, 0, 5, 3}, {3, 2, 3, 2}, {0, 0, 8, 4}, {1, 0, 7, 4}, {6, 1, 8, 1}};
    for (const auto& c : cases) {
        Bitmap16 bm = Filled(9, 5);
        EXPECT_EQ(FillRect16(c.l, c.t, c.r, c.b, 0x0421, bm), 1);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool inside = x >= c.l && x <= c.r && y >= c.t && y <= c.b;
                ASSERT_EQ(bm.row(y)[x], inside ? 0x0421 : kCanary) << c.l << "," << c.r << " at " << x << "," << y;
            }
    }
    Bitmap16 even = Filled(8, 3);
    FillRect16(0, 0, 7, 2, 0, even);
    for (uint16_t p : even.pixels) EXPECT_EQ(p, 0);
}

TEST(FillRect16, StaysInsideTheClipAndThePicture) {
    std::vector<uint16_t> px(10 * 6, kCanary);
    // The clip's right and bottom are exclusive, unlike the rectangle's own: columns 2 to 6 and
    // rows 1 to 4 remain, 20 pixels.
    Surface16 s = Surface16(px.data(), 10, 6, 10).clipped({2, 1, 7, 5});
    FillRect16(-100, -100, 100000, 100000, 7, s);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(px[size_t(y * 10 + x)], (x >= 2 && x < 7 && y >= 1 && y < 5) ? 7 : kCanary);
}

TEST(DrawLine16, WalksTheLongerAxisWithBothEndPoints) {
    using Points = std::set<std::pair<int, int>>;
    // For 0,0 to 4,2 the y step is 2/4, giving 0, 0.5, 1, 1.5 and 2, which round down to 0, 0, 1,
    // 1 and 2. The second row walks it backwards and must reach the same points.
    const struct {
        int x0, y0, x1, y1;
        Points want;
    } cases[] = {
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, {{4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {1, 0, 2, 4, {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}}},  // steep: x carried
        {3, 3, 3, 0, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {5, 1, 2, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}},
        {2, 2, 2, 2, {{2, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    };
    for (const auto& c : cases) {
        Bitmap16 bm = Filled(6, 5);
        EXPECT_EQ(DrawLine16(c.x0, c.y0, c.x1, c.y1, 0x7FFF, bm), 1);
        EXPECT_EQ(Changed(bm), c.want) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
    // Points off the picture are left out.
    Bitmap16 bm = Filled(6, 5);
    DrawLine16(-3, 2, 20, 2, 1, bm);
    // The line spans columns -3 to 20, and the picture has only columns 0 to 5.
    EXPECT_EQ(Changed(bm).size(), 6u);
}

// The walk as it goes point by point over the whole line, each point kept when it lies inside.
std::set<std::pair<int, int>> NaiveWalk(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int w, int h) {
    std::set<std::pair<int, int>> s;
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= 0 && x < w && y >= 0 && y < h) s.insert({int(x), int(y)});
    };
    if (x0 == x1) {
        for (int64_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) plot(x0, y);
    } else if (y0 == y1) {
        for (int64_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) plot(x, y0);
    } else if (std::llabs(y1 - y0) < std::llabs(x1 - x0)) {
        const int64_t dx = std::llabs(x1 - x0), step = (y1 - y0) * 65536 / dx, sx = x1 > x0 ? 1 : -1;
        for (int64_t i = 0, x = x0, fy = y0 * 65536; i <= dx; ++i, x += sx, fy += step) plot(x, fy >> 16);
    } else {
        const int64_t dy = std::llabs(y1 - y0), step = (x1 - x0) * 65536 / dy, sy = y1 > y0 ? 1 : -1;
        for (int64_t i = 0, y = y0, fx = x0 * 65536; i <= dy; ++i, y += sy, fx += step) plot(fx >> 16, y);
    }
    return s;
}

// Lines from far off the picture (a map pin anywhere on the 16-bit plane) draw the points the
// whole walk would, but step only through what the picture can show.
TEST(DrawLine16, AFarLineIsClippedBeforeItIsWalked) {
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {
        {-32768, -32768, 32767, 32767}, {32767, -32768, -32768, 32767}, {-30000, 10, 30000, 30},
        {30000, 40, -30000, 2},         {20, -32768, 25, 32767},       {-32768, 5, 32767, 5},
        {7, 32767, 7, -32768},          {-32768, 90000, 32767, -90000}, {5, 5, 60, 40},
        {-40000, -5, -10, 20},          {100, 100, 32767, 32767},       {-32768, 47, 32767, 48},
    };
    const int w = 64, h = 48;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
        Bitmap16 bm = Filled(uint16_t(w), uint16_t(h));
        DrawLine16(c.x0, c.y0, c.x1, c.y1, 0x7FFF, bm);
        EXPECT_EQ(Changed(bm), NaiveWalk(c.x0, c.y0, c.x1, c.y1, w, h));
        // At most 64 + 2 = 66 steps, although the first line is 65536 points long.
        EXPECT_LE(LastLineWalkSteps(), uint64_t(std::max(w, h) + 2));
    }
    // Random lines (a fixed seed) into a clip that starts inside the picture.
    uint32_t seed = 12345;
    // Gives a value from -range to range, both included. The unsigned product may wrap, and the
    // shift drops the low bits, which repeat quickly in this kind of generator.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(2 * range + 1)) - range;
    };
    for (int n = 0; n < 500; ++n) {
        // Odd rounds reach far beyond the picture, even ones stay near it, so both heavy clipping
        // and short lines occur.
        const int range = n % 2 ? 70000 : 60;
        const int x0 = next(range), y0 = next(range), x1 = next(range), y1 = next(range);
        SCOPED_TRACE(::testing::Message() << x0 << "," << y0 << " - " << x1 << "," << y1);
        std::vector<uint16_t> px(size_t(w * h), kCanary);
        const Surface16 clipped = Surface16(px.data(), w, h, w).clipped({10, 5, 50, 40});
        DrawLine16(x0, y0, x1, y1, 0x7FFF, clipped);
        std::set<std::pair<int, int>> got, want;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (px[size_t(y * w + x)] != kCanary) got.insert({x, y});
        // The whole walk is filtered by the clip, so a clipped line must enter with the fraction
        // it would have had there; restarting it at the edge would shift points.
        for (const auto& p : NaiveWalk(x0, y0, x1, y1, w, h))
            if (p.first >= 10 && p.first < 50 && p.second >= 5 && p.second < 40) want.insert(p);
        ASSERT_EQ(got, want);
        // The clip is 40 columns by 35 rows, so the longer side gives the limit.
        EXPECT_LE(LastLineWalkSteps(), uint64_t(40 + 2));
    }
}

TEST(DrawLine16, BlendedLineMovesHalfwayTowardGreyAndRestoreErasesIt) {
    // Each 5-bit channel becomes half its value, rounded down, plus 15: 31 gives 15 + 15 = 30, and
    // both 0 and 1 give 15. So 0x7C00, red alone, ends as 30, 15, 15, which is 0x79EF.
    const struct {
        uint16_t before, after;
    } blends[] = {{0, 0x3DEF}, {0x7FFF, 0x7BDE}, {0x7C00, 0x79EF}, {0x0421, 0x3DEF}};
    for (const auto& c : blends) {
        Bitmap16 bm = Filled(3, 1, c.before);
        DrawBlendedLine16(0, 0, 2, 0, bm);
        for (uint16_t p : bm.pixels) EXPECT_EQ(p, c.after) << c.before;
    }
    Bitmap16 saved = Filled(6, 5), bm = Filled(6, 5);
    // Each pixel gets its own value from 1 to 30, so a restore from the wrong place would show,
    // and none equals the 0 used for drawing.
    for (size_t i = 0; i < saved.pixels.size(); ++i) saved.pixels[i] = uint16_t(i + 1);
    bm.pixels = saved.pixels;
    DrawLine16(0, 0, 4, 2, 0, bm);
    DrawLine16(5, 0, 5, 4, 0, bm);
    // Only the first line is restored; the one in column 5 must stay, which shows that no more
    // than the line's own points are copied.
    RestoreLine16(0, 0, 4, 2, bm, saved);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(bm.row(y)[x], x == 5 ? 0 : saved.row(y)[x]) << x << "," << y;
    Bitmap16 other = Filled(5, 5);
    EXPECT_EQ(RestoreLine16(0, 0, 4, 2, bm, other), 1);  // sizes differ: nothing copied
    EXPECT_EQ(bm.row(0)[5], 0);
}

}  // namespace
