#include "gumps/gump_compose.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "core/gfx/gump_art.h"
#include "forge/gump_files.h"
#include "support/forged_gump_art.h"
#include "support/test_env.h"

namespace {

using forge::FrameSetColour;

class GumpCompose : public testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedGumpArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override { ASSERT_TRUE(art_->ok()); }
    static std::unique_ptr<mvtest::ForgedGumpArt> art_;
};
std::unique_ptr<mvtest::ForgedGumpArt> GumpCompose::art_;

// Which piece of the frame set covers each pixel, -1 for none (0).
int PieceAt(const Bitmap16& b, int32_t x, int32_t y) {
    const uint16_t p = b.row(y)[x];
    for (int n = 0; n < 19; ++n)
        if (p == FrameSetColour(n)) return n;
    return p ? -2 : -1;
}

// 100 x 50 by a 30 x 20 tile: columns at 0, 30, 60, 90 (the last 10 wide) and rows at 0, 20, 40
// (the last 10 high); nothing outside the target (the sanitizer build checks the writes).
TEST_F(GumpCompose, TilesClipAtTheRightAndBottom) {
    Bitmap16 b(100, 50);
    DrawTiledGump(forge::kTileArt, b);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(b.row(y)[x], FrameSetColour(4)) << x << ", " << y;
    Bitmap16 none(10, 10);
    DrawTiledGump(55555, none);
    EXPECT_EQ(none.row(5)[5], 0);
}

TEST_F(GumpCompose, NinePiecesLandInTheirBands) {
    Bitmap16 b(70, 55);
    DrawGumpFrame(forge::kFrameSetFirst, b, true);
    const struct {
        int32_t x, y;
        int piece;
    } probes[] = {{0, 0, 0},   {9, 9, 0},   {10, 0, 1},  {59, 9, 1},  {60, 0, 2},  {69, 9, 2},
                  {0, 10, 3},  {9, 44, 3},  {0, 45, 6},  {10, 45, 7}, {59, 54, 7}, {60, 45, 8},
                  {69, 54, 8}, {60, 10, 5}, {69, 44, 5}, {10, 10, 4}, {59, 44, 4}, {35, 27, 4}};
    for (const auto& p : probes) EXPECT_EQ(PieceAt(b, p.x, p.y), p.piece) << p.x << ", " << p.y;
}

// In a rectangle of a larger target, nothing outside the rectangle is drawn.
TEST_F(GumpCompose, FrameRecordStaysInItsRectangle) {
    Bitmap16 b(120, 90);
    DrawGumpFrameRecord({15, 12, 70, 55, int32_t(forge::kFrameSetFirst), &b, true});
    for (int32_t y = 0; y < 90; ++y)
        for (int32_t x = 0; x < 120; ++x) {
            const bool inside = x >= 15 && x < 85 && y >= 12 && y < 67;
            ASSERT_EQ(PieceAt(b, x, y) != -1, inside) << x << ", " << y;
        }
    EXPECT_EQ(PieceAt(b, 15, 12), 0);
    EXPECT_EQ(PieceAt(b, 84, 66), 8);
    EXPECT_EQ(PieceAt(b, 50, 40), 4);
}

// Missing pieces: a set with only its top row draws that row and ends (the edges below would be
// repeated at a step of 0); a set whose top edge is missing is only its top-left corner.
TEST_F(GumpCompose, MissingPiecesAreSkipped) {
    Bitmap16 b(70, 55);
    DrawGumpFrame(forge::kTopOnlyFrameFirst, b, false);
    EXPECT_EQ(PieceAt(b, 35, 5), 1);
    EXPECT_EQ(PieceAt(b, 65, 5), 2);
    EXPECT_EQ(PieceAt(b, 5, 30), -1);
    Bitmap16 c(70, 55);
    DrawGumpFrame(forge::kTileArt, c, false);  // piece 0 is the tile, piece 1 missing
    EXPECT_EQ(PieceAt(c, 5, 5), 4);
    EXPECT_EQ(PieceAt(c, 40, 5), -1);
}

// The ornament pairs on a 200 x 160 frame with every random draw 60: the top and bottom pairs fit
// (200 > 160), the first at 10 + 60 % 140 = 70; the left pair's first
// lands where no second one can keep its distance (the edge is too short for its 60-pixel
// ornament), so the pair is left out; the right pair has no room (160 is not above 40 + 40 + 80).
TEST_F(GumpCompose, OrnamentsKeepTheirRules) {
    mvtest::ScopedRandom random({60});
    Bitmap16 b(200, 160);
    DrawGumpFrame(forge::kFrameSetFirst, b, false);
    std::set<int> seen;
    for (int32_t y = 0; y < 160; ++y)
        for (int32_t x = 0; x < 200; ++x) seen.insert(PieceAt(b, x, y));
    for (int n : {11, 12, 17, 18}) EXPECT_TRUE(seen.count(n)) << n;
    for (int n : {13, 14, 15, 16}) EXPECT_FALSE(seen.count(n)) << n;
    EXPECT_EQ(PieceAt(b, 70, 0), 11);
    EXPECT_EQ(PieceAt(b, 69, 0), 1);
    // The second: 11 places before the first and 30 after it (from 120); 60 % 41 is the ninth after.
    EXPECT_EQ(PieceAt(b, 127, 0), 1);
    EXPECT_EQ(PieceAt(b, 128, 0), 12);
    EXPECT_EQ(PieceAt(b, 168, 0), 1);
    EXPECT_EQ(PieceAt(b, 70, 159), 17);

    // No ornaments with the flag, nor where the edge is not above both ornaments and 80.
    Bitmap16 flat(200, 160), narrow(160, 60);
    DrawGumpFrame(forge::kFrameSetFirst, flat, true);
    DrawGumpFrame(forge::kFrameSetFirst, narrow, false);
    for (int32_t x = 0; x < 200; ++x) EXPECT_NE(PieceAt(flat, x, 0), 11);
    for (int32_t x = 0; x < 160; ++x) {
        EXPECT_NE(PieceAt(narrow, x, 0), 11);
        EXPECT_NE(PieceAt(narrow, x, 0), 12);
    }
}

// A frame's pieces (the record without ornaments) and then its ornaments alone are the whole
// frame, from the same random draws (a second frame after each comes out the same too): clipped,
// unclipped, and for sets whose frame stops early (no top edge) or has no ornament pictures.
TEST_F(GumpCompose, OrnamentsAloneFinishTheFramesPieces) {
    const struct {
        int32_t base;
        Rect clip;
    } cases[] = {{int32_t(forge::kFrameSetFirst), {0, 0, INT32_MAX, INT32_MAX}},
                 {int32_t(forge::kFrameSetFirst), {60, 20, 150, 120}},
                 {int32_t(forge::kTopOnlyFrameFirst), {0, 0, INT32_MAX, INT32_MAX}},
                 {int32_t(forge::kTileArt), {0, 0, INT32_MAX, INT32_MAX}}};
    for (const auto& k : cases) {
        const GumpFrameRecord whole{7, 5, 200, 160, k.base, nullptr, false, k.clip};
        mvtest::ScopedRandom random({60, 7, 131, 22, 95, 3, 48});
        Bitmap16 a(220, 180), b(220, 180);
        GumpFrameRecord r = whole;
        r.target = &a;
        DrawGumpFrameRecord(r);
        DrawGumpFrameRecord(r);
        random.Reset();
        r.target = &b;
        r.noOrnaments = true;
        DrawGumpFrameRecord(r);
        r.noOrnaments = false;
        DrawGumpFrameOrnaments(r);
        DrawGumpFrameRecord(r);
        EXPECT_EQ(a.pixels, b.pixels) << k.base << " " << k.clip.left;
    }
}

// Placing a pair always ends and keeps the margins and the distance, whatever the draws and the
// sizes, also where a first ornament in the middle leaves no room for the second.
TEST(OrnamentPlacement, AlwaysEndsWithinTheRules) {
    const struct { int32_t sizeA, sizeB; } sizes[] = {{40, 40}, {100, 10}, {10, 100}, {60, 10}, {1, 1}, {150, 150}};
    int skipped = 0, placed = 0;
    for (uint32_t draw : {0u, 1u, 7u, 45u, 60u, 99u, 1000u, 0xFFFFFFFFu}) {
        mvtest::ScopedRandom random({draw, draw / 3 + 1});
        for (const auto& s : sizes)
            for (int32_t length = 0; length < 420; ++length) {
                OrnamentPair p;
                const bool ok = PlaceOrnamentPair(length, s.sizeA, s.sizeB, p);
                if (length <= s.sizeA + s.sizeB + kOrnamentRoom) {
                    ASSERT_FALSE(ok) << length;
                    continue;
                }
                if (!ok) {
                    ++skipped;
                    continue;
                }
                ++placed;
                ASSERT_GE(p.first, 10);
                ASSERT_LE(p.first + s.sizeA, length - 10);
                ASSERT_GE(p.second, 10);
                ASSERT_LE(p.second + s.sizeB, length - 10);
                ASSERT_GE(std::abs(p.first - p.second), s.sizeA + 10) << length << " " << s.sizeA;
            }
    }
    EXPECT_GT(skipped, 0) << "the cases without room for the second are among them";
    EXPECT_GT(placed, 0);
}

TEST_F(GumpCompose, BarNeedsAllThreePieces) {
    Bitmap16 b(50, 20);
    DrawGumpBar(forge::kBarFirst, b);
    EXPECT_EQ(PieceAt(b, 0, 0), 0);
    EXPECT_EQ(PieceAt(b, 8, 11), 1);
    EXPECT_EQ(PieceAt(b, 41, 0), 1);
    EXPECT_EQ(PieceAt(b, 42, 0), 2);
    EXPECT_EQ(PieceAt(b, 49, 11), 2);
    EXPECT_EQ(PieceAt(b, 20, 12), -1);

    Bitmap16 broken(50, 20);
    DrawGumpBar(forge::kBrokenBarFirst, broken);
    for (uint16_t p : broken.pixels) ASSERT_EQ(p, 0);
}

// The band: the left piece's set pixels, the whole middle, and the right piece's set pixels
// starting right after the middle; every other pixel unchanged.
TEST_F(GumpCompose, HighlightFollowsTheTwoPieces) {
    constexpr uint16_t kPlain = 0x1234;
    Bitmap16 b(60, 12);
    std::fill(b.pixels.begin(), b.pixels.end(), kPlain);
    const int32_t x0 = 5, y0 = 2, width = 40;
    HighlightGumpFrame(x0, y0, width, int32_t(forge::kHighlightFirst), b);
    const int32_t wl = forge::kHighlightWidth, mid = width - 2 * forge::kHighlightWidth;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            const int32_t cx = x - x0, r = y - y0;
            bool lit = false;
            if (r >= 0 && r < forge::kHighlightHeight) {
                if (cx >= 0 && cx < wl) lit = forge::HighlightPixelSet(0, cx, r);
                if (cx >= wl && cx < wl + mid) lit = true;
                if (cx >= wl + mid && cx < width) lit = forge::HighlightPixelSet(1, cx - wl - mid, r);
            }
            ASSERT_EQ(b.row(y)[x], lit ? LightenPixel(kPlain) : kPlain) << x << ", " << y;
        }
    EXPECT_EQ(LightenPixel(0), 0x3DEF);
    EXPECT_EQ(LightenPixel(0x7FFF), 0x7BDE);
}

TEST(OutlineImage, ZerosBesideLettersTakeTheKey) {
    // 5 x 5 with one letter pixel in the middle and one key pixel in a corner.
    uint16_t px[25] = {};
    px[12] = 0x7FFF;
    px[0] = 1;
    OutlineImage16(px, 5, 5, 1);
    for (int32_t i = 0; i < 25; ++i) {
        const int32_t x = i % 5, y = i / 5;
        const bool ring = x >= 1 && x <= 3 && y >= 1 && y <= 3 && i != 12;
        EXPECT_EQ(px[i], i == 12 ? 0x7FFF : (ring || i == 0) ? 1 : 0) << x << ", " << y;
    }
    // Letters are the centres: one on the edge outlines nothing, one just inside outlines the edge.
    uint16_t edge[9] = {0x10, 0, 0, 0, 0, 0, 0, 0, 0};
    OutlineImage16(edge, 3, 3, 1);
    EXPECT_EQ(edge[4], 0);
    EXPECT_EQ(edge[1], 0);
    uint16_t inner[9] = {0, 0, 0, 0, 0x10, 0, 0, 0, 0};
    OutlineImage16(inner, 3, 3, 1);
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(inner[i], i == 4 ? 0x10 : 1) << i;
}

}  // namespace
