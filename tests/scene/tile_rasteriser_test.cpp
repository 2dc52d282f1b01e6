/*
 * Exercises the two ways a land tile reaches a surface: the flat diamond copied row by row, and
 * the texture stretched over two triangles. Numbered art makes each flat pixel name its own source
 * index, while quadrant textures show which corner a texel came from. The split, nudge and
 * corner-light rules for uneven ground are checked as tables of heights, without drawing. The last
 * test reads textures back from a forged world through the data cache.
 */
#include "scene/tile_rasteriser.h"

#include <gtest/gtest.h>

#include "core/gfx/graphic_manager.h"
#include "forge/scene_land_files.h"
#include "scene/light_manager.h"
#include "support/canvas.h"
#include "support/forged_world.h"
#include "support/scene_data.h"

namespace {

using mvtest::Canvas;
using TileRasteriser::TexVertex;

// Starting at 100 keeps every numbered pixel above 0, the value the canvases start with.
constexpr uint16_t kArtBase = 100;  // numbered land art: pixel i is 100 + i

// Row r of the upper half is 2r + 2 wide and starts at source r(r + 1): row 21 gives 21 * 22 =
// 462. From row 22 down, the drawn row drops one pixel at each end of the stored one. Stored row
// 22 starts at 506 and is 44 wide, so drawing takes 42 from 507, and row 43 has nothing left to
// draw.
TEST(DiamondRows, RowsOfTheDrawnDiamond) {
    struct Case {
        int32_t row, width, first, source;
    } cases[] = {
        {0, 2, 21, 0},    {1, 4, 20, 2},    {21, 44, 0, 462},  {22, 42, 1, 507},
        {23, 40, 2, 551}, {24, 38, 3, 593}, {42, 2, 21, 1007}, {43, 0, 22, 1011},
    };
    for (const Case& c : cases) {
        const TileRasteriser::DiamondRow& d = TileRasteriser::Diamond(c.row);
        EXPECT_EQ(d.width, c.width) << "row " << c.row;
        EXPECT_EQ(d.first, c.first) << "row " << c.row;
        EXPECT_EQ(d.source, c.source) << "row " << c.row;
    }
}

class FlatTileTest : public ::testing::Test {
  protected:
    // As a fixture member this is set up afresh for each test. It supplies land art 5 but neither
    // 0 nor 6.
    mvtest::ScopedSceneData data_{{{5, mvtest::NumberedLandArt(kArtBase), 0}}, {}};
};

// What the flat copy writes at tile pixel (c, r), or 0 when it writes nothing there.
uint16_t ExpectedFlat(int32_t c, int32_t r) {
    if (r < 0 || r >= TileRasteriser::kDiamondRows) return 0;
    const TileRasteriser::DiamondRow& d = TileRasteriser::Diamond(r);
    if (c < d.first || c >= d.end()) return 0;
    return static_cast<uint16_t>(kArtBase + d.source + (c - d.first));
}

TEST_F(FlatTileTest, CopiesEachRowFromItsSourceInsideTheClip) {
    struct Case {
        const char* what;
        Point at;
        Rect clip;  // surface pixels
    } cases[] = {
        {"whole", {3, 3}, {0, 0, 60, 60}},
        {"clip 10 pixels into the tile", {3, 3}, {13, 0, 60, 60}},
        {"clip ends inside", {3, 3}, {0, 10, 30, 40}},
        {"partly off the surface, top left", {-20, -30}, {0, 0, 60, 60}},
        {"partly off the surface, bottom right", {40, 45}, {0, 0, 60, 60}},
        {"clip misses it", {3, 3}, {50, 50, 60, 60}},
    };
    for (const Case& k : cases) {
        Canvas canvas(60, 60, 0);
        // Clipping does not move the origin: the tile position stays in surface pixels whatever
        // the clip.
        TileRasteriser::DrawFlatTile(5, canvas.surface().clipped(k.clip), k.at);
        int bad = 0;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 60; ++x) {
                const uint16_t want = k.clip.contains({x, y}) ? ExpectedFlat(x - k.at.x, y - k.at.y) : 0;
                // The count rises only on a mismatch, as && stops early on a match, and just the
                // first three are reported.
                if (canvas.at(x, y) != want && bad++ < 3)
                    ADD_FAILURE() << k.what << ": pixel (" << x << ", " << y << ") is " << canvas.at(x, y) << ", want "
                                  << want;
            }
        canvas.expectUnchangedOutside(k.clip, 0, k.what);
    }
}

TEST_F(FlatTileTest, MissingArtFallsBackToArtZeroOrDrawsNothing) {
    Canvas canvas(44, 44, 0);
    TileRasteriser::DrawFlatTile(6, canvas.surface(), {0, 0});  // no art 6, no art 0
    // An empty rectangle excuses no pixel, so the whole canvas is compared.
    canvas.expectUnchangedOutside({}, 0, "no art at all");
}

TEST_F(FlatTileTest, GreyVariantMapsThroughTheGreyTable) {
    Canvas canvas(44, 44, 0);
    TileRasteriser::DrawFlatTileGrey(5, canvas.surface(), {0, 0});
    const auto& grey = GraphicManager::greyTable();
    EXPECT_EQ(canvas.at(21, 0), grey[ExpectedFlat(21, 0)]);
    EXPECT_EQ(canvas.at(1, 22), grey[ExpectedFlat(1, 22)]);
    // A table that returned its input would pass the two checks above. The source here is 100 +
    // 507 = 607, green 18 and blue 31 with no red, so a grey must differ from it.
    EXPECT_NE(canvas.at(1, 22), ExpectedFlat(1, 22));
}

// Size follows from the byte length alone: 64 * 64 * 2 = 8192 and 128 * 128 * 2 = 32768. A length
// one texel off, one byte short or between the two gives size 0.
TEST(LandTextures, OnlyTheTwoSizesAreDrawn) {
    static const uint8_t bytes[128 * 128 * 2] = {};
    struct Case {
        uint32_t length;
        int32_t size;
    } cases[] = {{8192, 64}, {32768, 128}, {8190, 0}, {8194, 0}, {16384, 0}, {0, 0}, {32767, 0}};
    for (const Case& c : cases) {
        const TileRasteriser::LandTexture t = TileRasteriser::TextureFromItem(bytes, c.length);
        EXPECT_EQ(t.size, c.size) << c.length;
        EXPECT_EQ(static_cast<bool>(t), c.size != 0) << c.length;
    }
    EXPECT_FALSE(TileRasteriser::TextureFromItem(nullptr, 8192));
}

// A texture with a distinct colour in each quadrant: red top-left, green top-right, blue
// bottom-right, white bottom-left (5-5-5, full channels).
std::vector<uint8_t> QuadrantTexture(int32_t s) {
    return mvtest::TextureBytes(s, [s](int32_t u, int32_t v) -> uint16_t {
        const bool right = u >= s / 2, bottom = v >= s / 2;
        if (!bottom) return right ? 0x03E0 : 0x7C00;
        // No quadrant is 0, which lets the clip test tell a textured pixel from an untouched one.
        return right ? 0x001F : 0x7FFF;
    });
}

TEST(TexturedTriangle, TexelsFollowTheCornersAtBothSizes) {
    for (int32_t s : {64, 128}) {
        const std::vector<uint8_t> bytes = QuadrantTexture(s);
        const TileRasteriser::LandTexture tex = TileRasteriser::TextureFromItem(bytes.data(), uint32_t(bytes.size()));
        ASSERT_TRUE(tex);
        // A square of two triangles over corners 1 (top-left texel), 2, 3, 4, unlit.
        Canvas canvas(40, 40, 0);
        // Each vertex is x, y, texture corner, light. The square is cut along the diagonal from
        // (0, 0) to (40, 40): sample (30, 2) lies in this triangle, the other three in b, so both
        // are checked.
        const TexVertex a[3] = {{0, 0, 1, 0}, {40, 0, 2, 0}, {40, 40, 3, 0}};
        const TexVertex b[3] = {{40, 40, 3, 0}, {0, 40, 4, 0}, {0, 0, 1, 0}};
        TileRasteriser::FillTexturedTriangle(canvas.surface(), tex, a);
        TileRasteriser::FillTexturedTriangle(canvas.surface(), tex, b);
        EXPECT_EQ(canvas.at(30, 2), 0x03E0) << s;  // near corner 2: green
        EXPECT_EQ(canvas.at(2, 35), 0x7FFF) << s;  // near corner 4: white
        EXPECT_EQ(canvas.at(36, 37), 0x001F) << s;  // near corner 3: blue
        EXPECT_EQ(canvas.at(4, 8), 0x7C00) << s;  // near corner 1: red
        // The bottom row (y = 40) and the right column are outside the half-open spans.
        canvas.expectUnchangedOutside({0, 0, 40, 40}, 0, "square");
    }
}

TEST(TexturedTriangle, LightLevelsShadeEveryChannel) {
    const std::vector<uint8_t> bytes = mvtest::TextureBytes(64, [](int32_t, int32_t) { return 0x7FFF; });
    const TileRasteriser::LandTexture tex = TileRasteriser::TextureFromItem(bytes.data(), uint32_t(bytes.size()));
    struct Case {
        int32_t light;
        uint16_t pixel;
    } cases[] = {{0, 0x7FFF}, {16, 15 << 10 | 15 << 5 | 15}, {31, 0}, {99, 0}, {-4, 0x7FFF}};
    for (const Case& c : cases) {
        Canvas canvas(20, 20, 0);
        // Equal light at the three corners keeps the level constant across the triangle. White
        // then comes out at 31 - light per channel, with light held to 0..31: 16 gives 15, 99
        // gives 0, and -4 gives the full 31.
        const TexVertex v[3] = {{0, 0, 1, c.light}, {20, 0, 2, c.light}, {0, 20, 4, c.light}};
        TileRasteriser::FillTexturedTriangle(canvas.surface(), tex, v);
        EXPECT_EQ(canvas.at(2, 2), c.pixel) << "light " << c.light;
        // Draws over the coloured result on the same canvas, so the check before it must come
        // first.
        TileRasteriser::FillTexturedTriangleGrey(canvas.surface(), tex, v);
        EXPECT_EQ(canvas.at(2, 2), GraphicManager::greyTable()[c.pixel]) << "grey, light " << c.light;
    }
}

TEST(TexturedTriangle, StaysInsideTheClip) {
    const std::vector<uint8_t> bytes = QuadrantTexture(128);
    const TileRasteriser::LandTexture tex = TileRasteriser::TextureFromItem(bytes.data(), uint32_t(bytes.size()));
    const Rect clips[] = {{5, 7, 23, 19}, {0, 0, 30, 30}, {29, 0, 30, 30}, {10, 10, 10, 20}};
    for (const Rect& clip : clips) {
        Canvas canvas(30, 30, 0);
        // Vertices far outside the surface on every side.
        const TexVertex v[3] = {{-500, -300, 1, 3}, {900, 15, 2, 9}, {10, 700, 3, 0}};
        TileRasteriser::FillTexturedTriangle(canvas.surface().clipped(clip), tex, v);
        canvas.expectUnchangedOutside(clip, 0, "clipped triangle");
        if (!clip.empty()) {
            // The triangle covers the whole surface and its lights reach 9 at most, which leaves a
            // full channel above 0, so the clip's first pixel has to be coloured. An empty clip
            // has no such pixel.
            EXPECT_NE(canvas.at(clip.left, clip.top), 0) << clip.left;
        }
    }
}

TEST(TexturedTriangle, FlatAndDegenerateTrianglesDrawNothing) {
    const std::vector<uint8_t> bytes = QuadrantTexture(64);
    const TileRasteriser::LandTexture tex = TileRasteriser::TextureFromItem(bytes.data(), uint32_t(bytes.size()));
    const TexVertex cases[][3] = {
        {{0, 5, 1, 0}, {20, 5, 2, 0}, {10, 5, 3, 0}},  // one row: no height
        {{5, 0, 1, 0}, {5, 10, 2, 0}, {5, 20, 3, 0}},  // one column: no width
    };
    for (const auto& v : cases) {
        Canvas canvas(30, 30, 0);
        TileRasteriser::FillTexturedTriangle(canvas.surface(), tex, v);
        canvas.expectUnchangedOutside({}, 0, "degenerate");
    }
    Canvas canvas(30, 30, 0);
    TileRasteriser::FillTexturedTriangle(canvas.surface(), TileRasteriser::LandTexture{}, cases[0]);
    canvas.expectUnchangedOutside({}, 0, "no texture");
}

// The tile is cut along the diagonal whose ends differ less in height, and 0-2 wins a tie. {3, 3,
// 9, 0} has |3 - 9| = 6 against |3 - 0| = 3, so the cut runs 1-3. In every row here, marked holds
// the higher of corners 0 and 1, then the higher of 2 and 3, with the lower number taking a tie.
TEST(StretchedSplit, DiagonalAndMarkedCorners) {
    struct Case {
        int8_t corners[4];
        int32_t first[3], second[3];
        int32_t marked[2];
    } cases[] = {
        {{0, 0, 0, 0}, {0, 1, 2}, {2, 3, 0}, {0, 2}},  // level: ties keep 0 and 2
        {{0, 4, 8, 4}, {0, 1, 3}, {1, 2, 3}, {1, 2}},  // |0 - 8| > |4 - 4|: left-right
        {{0, 0, 0, 25}, {0, 1, 2}, {2, 3, 0}, {0, 3}},   {{0, 0, 12, 0}, {0, 1, 3}, {1, 2, 3}, {0, 2}},
        {{12, 0, 12, 12}, {0, 1, 2}, {2, 3, 0}, {0, 2}}, {{0, 5, 0, 5}, {0, 1, 2}, {2, 3, 0}, {1, 3}},
        {{3, 3, 9, 0}, {0, 1, 3}, {1, 2, 3}, {0, 2}},  // tie 0 / 1 keeps 0
        {{-5, 7, -5, -9}, {0, 1, 2}, {2, 3, 0}, {1, 2}},  // |0| <= |16|; 2 / 0 tie keeps 2
    };
    for (const Case& c : cases) {
        const TileRasteriser::StretchedSplit s = TileRasteriser::SplitStretched(c.corners);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.triangles[0][i], c.first[i]) << int(c.corners[0]) << "," << int(c.corners[3]);
            EXPECT_EQ(s.triangles[1][i], c.second[i]) << int(c.corners[0]) << "," << int(c.corners[3]);
        }
        EXPECT_EQ(s.marked[0], c.marked[0]) << int(c.corners[0]) << "," << int(c.corners[1]);
        EXPECT_EQ(s.marked[1], c.marked[1]) << int(c.corners[0]) << "," << int(c.corners[1]);
    }
}

// The nudge needs corners 0, 1 and 2 level with each other and corner 3 more than 20 above them.
// The difference counts, not the height: -9 over -30 is 21 and nudges, while 20 over 0 does not.
TEST(StretchedSplit, TopVertexNudge) {
    struct Case {
        int8_t corners[4];
        bool nudged;
    } cases[] = {
        {{0, 0, 0, 25}, true},  {{0, 0, 0, 21}, true},       {{0, 0, 0, 20}, false},  {{0, 0, 1, 25}, false},
        {{0, 1, 0, 25}, false}, {{-30, -30, -30, -9}, true}, {{0, 0, 0, -25}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(TileRasteriser::NudgesTopVertex(c.corners), c.nudged) << int(c.corners[3]);
}

// Each surface has one slope throughout, so the four corners must share a level. Ground rising
// south gets a higher level than flat ground and ground rising east a lower one; the steep cases
// reach 15 and 0.
TEST(CornerLights, LevelSurfaceIsFiveAndSlopesFaceTheLight) {
    // Heights of the 4 x 4 points as a function of the point (i east, j south).
    struct Case {
        const char* what;
        int (*height)(int i, int j);
        int32_t level;
    } cases[] = {
        {"level", [](int, int) { return 0; }, 5},
        {"rising east", [](int i, int) { return i; }, 4},
        {"rising south", [](int, int j) { return j; }, 8},
        {"steep south", [](int, int j) { return 10 * j; }, 15},
        {"steep north", [](int, int j) { return -10 * j; }, 0},
    };
    for (const Case& c : cases) {
        int8_t h[4][4];
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) h[j][i] = static_cast<int8_t>(c.height(i, j));
        int32_t out[4];
        TileRasteriser::CornerLights(h, out);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[k], c.level) << c.what << ", corner " << k;
    }
}

}  // namespace

namespace {

TEST(ForgedTextures, BothSizesReadBackThroughTheDataCache) {
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    for (int32_t s : {64, 128}) {
        const int32_t id = s == 64 ? int32_t(forge::kTexture64) : int32_t(forge::kTexture128);
        const TileRasteriser::LandTexture t = TileRasteriser::FetchTexture(id);
        ASSERT_EQ(t.size, s);
        // The corner texels would expose a flip or a swap of x and y; the last point adds one away
        // from them.
        for (Point p : {Point{0, 0}, Point{s - 1, 0}, Point{s - 1, s - 1}, Point{0, s - 1}, Point{17, s / 2}}) {
            const size_t i = size_t(p.y) * size_t(s) + size_t(p.x);
            EXPECT_EQ(uint16_t(t.bytes[2 * i] | t.bytes[2 * i + 1] << 8), forge::ForgedTexel(s, p.x, p.y)) << s;
        }
    }
    // The four corners differ.
    EXPECT_NE(forge::ForgedTexel(64, 1, 1), forge::ForgedTexel(64, 62, 1));
    // If left and right corners shared a colour, a mirrored texture could still pass the loop
    // above.
    EXPECT_NE(forge::ForgedTexel(64, 62, 62), forge::ForgedTexel(64, 1, 62));
    // These ids give a false texture rather than a substitute, 0 included.
    EXPECT_FALSE(TileRasteriser::FetchTexture(3));
    EXPECT_FALSE(TileRasteriser::FetchTexture(0));
}

}  // namespace
