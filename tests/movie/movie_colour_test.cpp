// The tables the DCT frame kinds share: prescale and intra tables, both dequantisation tables,
// the colour packing, the colour sets, and the copied macroblocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "forge/movie_reference_dct.h"
#include "movie/dct_frames.h"
#include "movie/movie_blocks.h"

namespace {

using namespace movie;
namespace ref = forge::dct;

TEST(MovieDctTables, PrescaleAndIntraMatrixStandAsDefined) {
    const int32_t firstRow[8] = {8192, 5906, 6270, 6967, 8192, 10426, 15137, 29692};
    for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(kMoviePrescale[c], firstRow[c]);
    EXPECT_EQ(kMoviePrescale[63], 107619);
    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(kMoviePrescale[i], ref::Prescale(i / 8, i % 8)) << i;
        EXPECT_EQ(kMovieIntraMatrix[i], ref::kIntraMatrix[size_t(i)]) << i;
        // The scan is the picture's zigzag, transposed.
        const int32_t z = ref::kZigzag[size_t(i)];
        EXPECT_EQ(kMovieScanOrder[i], (z % 8) * 8 + z / 8) << i;
    }
}

TEST(MovieDctTables, Kind3DequantisationByQuality) {
    // (quality, d, e): table[0] = 8192 d, the last entry 107619 (d + e).
    const struct {
        int32_t quality, d, e;
    } cases[] = {{100, 8, 2}, {0, 30, 30}, {50, 19, 16}, {-7, 30, 30}, {250, 8, 2}};
    for (const auto& c : cases) {
        int32_t table[64];
        BuildDequantKind3(c.quality, table);
        EXPECT_EQ(table[0], 8192 * c.d) << c.quality;
        EXPECT_EQ(table[63], 107619 * (c.d + c.e)) << c.quality;
        for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(table[i], ref::Kind3Entry(c.quality, i / 8, i % 8)) << c.quality;
    }
}

TEST(MovieDctTables, Kind4DequantisationByQuality) {
    int32_t table[64];
    BuildDequantKind4(100, table);
    for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(table[i], kMoviePrescale[i] * 8) << i;
    // 91: the factor 1.0, so each entry is base x intra (and the DC base x 8).
    BuildDequantKind4(91, table);
    EXPECT_EQ(table[0], 65536);
    for (int32_t i = 1; i < 64; ++i) EXPECT_EQ(table[i], kMoviePrescale[i] * kMovieIntraMatrix[i]) << i;
    // Quality 0: products beyond 32 bits computed whole; clamped qualities read as their ends.
    for (int32_t q : {0, 1, 37, 99, -3, 101}) {
        BuildDequantKind4(q, table);
        for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(table[i], ref::Kind4Entry(q, i / 8, i % 8)) << q << " " << i;
    }
    BuildDequantKind4(0, table);
    EXPECT_EQ(table[63], int32_t((int64_t(107619) * int64_t(83 * 6.6875 * 65536) + 32768) >> 16));
}

TEST(MovieDctColour, PackedValuesAddTheirChannelsApart) {
    for (const MoviePixelFormat& f : {dcttest::Format555(), dcttest::Format565()}) {
        const uint32_t sum = PackColour(3, -2, 5, f) + PackColour(10, 20, -1, f) + PackColour(0, 0, 7, f);
        const uint32_t want = PackColour(13, 18, 11, f);
        EXPECT_EQ(sum, want);
        EXPECT_EQ(want & 0xFFFF, want >> 16);
        EXPECT_EQ(want & 0xFFFF, uint32_t(13 << f.redShift | 18 << f.greenShift | 11));
    }
}

TEST(MovieDctColour, SetAIsTheSevenBitConversion) {
    MovieColourTables t;
    BuildColourTables(dcttest::Format555(), 100, &t);
    ASSERT_TRUE(t.built);
    // Index 0 is v = 0: level 129 in every channel, C = 1 (below half a step: no colour).
    EXPECT_EQ(t.lumaA[0] & 0xFFFF, uint32_t(16 << 10 | 16 << 5 | 16));
    EXPECT_EQ(t.blueDiffA[0], 0u);
    EXPECT_EQ(t.redDiffA[0], 0u);
    // v = 63 (C = 127): red +1.402 x 127 = 178 levels (22 steps), green -0.714 x 127 = -90.7 (-11).
    const uint32_t grey = t.lumaA[0];
    EXPECT_EQ((grey + t.redDiffA[63]) & 0xFFFF, uint32_t((16 + 22) << 10 | (16 - 11) << 5 | 16));
    // v = 20 (C = 41): blue +1.772 x 41 = 72.7 levels (9 steps), green -0.344 x 41 = -14.1 (-2).
    EXPECT_EQ((grey + t.blueDiffA[20]) & 0xFFFF, uint32_t(16 << 10 | (16 - 2) << 5 | (16 + 9)));
    // The channels are not clamped: v = -64 (C = -127) takes blue 28 steps down, borrowing from green.
    EXPECT_EQ((grey + t.blueDiffA[64]) & 0xFFFF, uint32_t((16 << 10 | (16 + 5) << 5) - 12));
}

TEST(MovieDctColour, SetBFollowsTheColourLevelAndClamps) {
    MovieColourTables full, half;
    BuildColourTables(dcttest::Format555(), 100, &full);
    BuildColourTables(dcttest::Format555(), 50, &half);
    // Entry 292 is Y = 200: 1.164 x 200 = 232 at level 100 (29 in 5 bits), 116 at level 50 (14,
    // and 15 for the pair's second pixel, rounded up by half a step).
    EXPECT_EQ(full.lumaRedB[292], uint32_t(29 << 10 | 29 << 26));
    EXPECT_EQ(half.lumaRedB[292], uint32_t(14 << 10 | 15 << 26));
    EXPECT_EQ(half.lumaBlueB[292], uint32_t(14 | 15 << 16));
    // The ends clamp: below zero black, beyond 255 full.
    EXPECT_EQ(full.lumaGreenB[0], 0u);
    EXPECT_EQ(full.lumaGreenB[511], uint32_t(31 << 5 | 31 << 21));
    // Offsets: Cr +127 moves red by 1.596 x 0.859 x 127 = 174 entries; zero stays.
    EXPECT_EQ(full.crRedB[128], 0);
    EXPECT_EQ(full.crRedB[255], 174);
    EXPECT_EQ(full.cbBlueB[0], -222);
}

TEST(MovieDctCopy, CopiedMacroblocksMoveAndClip) {
    constexpr int32_t w = 40, h = 40;
    for (bool wide : {false, true}) {
        dcttest::Surface prev(w, h, wide), dest(w, h, wide);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t v = uint32_t(y * 100 + x + 1);
                std::memcpy(prev.pixels() + y * prev.pitch() + x * (wide ? 4 : 2), &v, wide ? 4 : 2);
            }
        auto copy = [&](int32_t x, int32_t y, int32_t mx, int32_t my) {
            dest.fill(0);
            (wide ? CopyBlock32 : CopyBlock16)(dest.pixels(), prev.pixels(), x, y, dest.pitch(), mx, my, w, h);
        };
        // 0/0: in place.
        copy(16, 16, 0, 0);
        EXPECT_EQ(dest.at(16, 16), prev.at(16, 16));
        EXPECT_EQ(dest.at(31, 31), prev.at(31, 31));
        EXPECT_EQ(dest.at(32, 32), 0u);
        // 15/8: from one pixel right and 8 below.
        copy(0, 0, 15, 8);
        EXPECT_EQ(dest.at(0, 0), prev.at(1, 8));
        EXPECT_EQ(dest.at(15, 15), prev.at(16, 23));
        // At the frame's edge: a source beyond it, and a partial macroblock, leave those pixels.
        copy(32, 24, 15, 8);
        EXPECT_EQ(dest.at(32, 24), prev.at(33, 32));
        EXPECT_EQ(dest.at(38, 31), prev.at(39, 39));
        EXPECT_EQ(dest.at(39, 24), 0u);
        EXPECT_EQ(dest.at(32, 32), 0u);
        copy(0, 0, 1, 7);  // from left and above the frame
        EXPECT_EQ(dest.at(0, 0), 0u);
        EXPECT_EQ(dest.at(1, 7), prev.at(0, 0));
        EXPECT_TRUE(dest.canariesIntact());
    }
}

}  // namespace
