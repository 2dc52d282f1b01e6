/*
 * Checks the screen rectangles, clipping and pixels of flat and stretched land tiles. Flat tiles
 * are drawn from numbered art, so a pixel's colour tells which source pixel it came from;
 * stretched tiles use textures with no zero pixel, so zero on the canvas means not drawn. Each
 * test sets a tile up, computes its rectangle, picks a view corner from that rectangle and draws
 * into a canvas, in that order. Other tests cover tiles that must be skipped, drawing in pieces,
 * the ground clip level, and the split and facing flags that setup stores.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/gfx/graphic_manager.h"
#include "scene/item_painter.h"
#include "scene/tile_rasteriser.h"
#include "support/canvas.h"
#include "support/scene_data.h"
#include "support/world_hooks.h"
#include "world/land_tile.h"
#include "world/mobile.h"

namespace {

using mvtest::Canvas;

// Colour of the first pixel of land 5's art; pixel n has the colour 100 + n, so none of them is 0,
// the canvas's blank value.
constexpr uint16_t kArtBase = 100;
// Added to x - y to form a tile's column key: a tile at (10, 20) has key 6134. The row key is x +
// y.
constexpr int32_t kW = 6144;

// Land 5: art and texture 1 (64); land 6: texture 2 (128); land 7: no texture; land 8: texture
// 5000 (out of range); land 9: texture 9 (absent); land 10: texture 3 (a wrong size).
std::vector<forge::IndexedItem> Textures() {
    // Paints each quarter of the texture its own colour: u picks red or green, v picks the
    // strength of blue. The blue part is never 0, so every texel can be told from a blank canvas.
    auto quadrants = [](int32_t s) {
        return mvtest::TextureBytes(s, [s](int32_t u, int32_t v) -> uint16_t {
            return static_cast<uint16_t>((u < s / 2 ? 0x7C00 : 0x03E0) | (v < s / 2 ? 0x0010 : 0x001F));
        });
    };
    return {{1, quadrants(64), 0}, {2, quadrants(128), 0}, {3, std::vector<uint8_t>(100, 7), 0}};
}

// Holds land art, textures and the land-to-texture map for every test. Land 2 gets both art and a
// valid texture on purpose, so that when it is not drawn the id is the reason and not a lack of
// graphics.
class LandDrawTest : public ::testing::Test {
  protected:
    // The first member: the scene paints every item the fixture makes, until the last is gone.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    mvtest::ScopedSceneData data_{{{5, mvtest::NumberedLandArt(kArtBase), 0}, {2, mvtest::NumberedLandArt(9), 0}},
                                  Textures(),
                                  {{5, 1}, {6, 2}, {8, 5000}, {9, 9}, {10, 3}, {2, 1}}};

    // A stretched tile at (x, y) with corners, its rectangle computed as listing does.
    static void Stretch(CStretchedLandTile& t, uint16_t id, int32_t x, int32_t y, std::initializer_list<int> c) {
        // Copies the heights in corner order: 0 is the top, 2 the bottom, 1 and 3 the sides. The
        // list must hold exactly four values that fit in int8_t. The rectangle is computed after
        // Setup because it depends on the heights.
        int8_t corners[4];
        int i = 0;
        for (int v : c) corners[i++] = static_cast<int8_t>(v);
        t.Setup(id, x, y, corners);
        t.ComputeScreenRect();
    }
    // A view corner that puts the rectangle's top-left corner at view pixel `at`.
    static Point CornerFor(const CDrawItem& t, Point at) { return t.screenRect.origin() - at; }
};

TEST_F(LandDrawTest, Rectangles) {
    CLandTile flat;
    flat.Setup(3, 10, 20, 5);
    flat.ComputeScreenRect();
    // For the tile at (10, 20), left is 6134 x 22 - 22 and r is 660. Height 5 lifts the 44-pixel
    // tile by 20, giving r - 20 to r + 24.
    const int32_t left = (10 - 20 + kW) * 22 - 22, r = 30 * 22;
    EXPECT_EQ(flat.screenRect, (Rect{left, r - 20, left + 44, r + 24}));

    // Undisturbed corners lie at 0 (top), 22 (sides) and 44 (bottom), and each moves up 4 pixels
    // per unit of height. With the bottom raised by 20 it goes to 44 - 80 = -36, which becomes the
    // rectangle's top, while the sides at 22 become its bottom.
    struct Case {
        std::initializer_list<int> corners;
        int32_t top, bottom;  // relative to R = row key x 22
    } cases[] = {
        {{0, 0, 0, 0}, 0, 44},    {{10, 0, 0, 0}, -40, 44}, {{0, 0, 20, 0}, -36, 22},
        {{0, 30, 0, 0}, -98, 44}, {{0, 0, 0, -10}, 0, 62},  {{-20, -20, -20, -20}, 80, 124},
    };
    for (const Case& c : cases) {
        CStretchedLandTile t;
        Stretch(t, 5, 10, 20, c.corners);
        EXPECT_EQ(t.screenRect, (Rect{left, r + c.top, left + 44, r + c.bottom})) << *c.corners.begin();
    }
}

TEST_F(LandDrawTest, FlatTileDrawsItsDiamondAtTheViewPosition) {
    CLandTile t;
    t.Setup(5, 10, 20, 3);
    t.ComputeScreenRect();
    // The canvas is view rectangle (8, 4)-(68, 54); the tile's corner lands at view (12, 9).
    Canvas canvas(60, 50, 0);
    mvtest::ScopedSceneTarget target(canvas, {8, 4}, CornerFor(t, {12, 9}));
    // Cuts the tile on two sides: view x 20 is its column 8, and view y 30 ends it after 21 rows.
    const Rect drawn{20, 0, 68, 30};  // view pixels
    t.DrawClip(drawn);
    const Rect allowed = drawn.offset({-8, -4});
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 60; ++x) {
            uint16_t want = 0;
            // Canvas to view adds (8, 4), and view to tile subtracts (12, 9). Canvas pixel (25, 5)
            // is thus column 21 of row 0, the diamond's first pixel, with colour 100.
            const int32_t c = x + 8 - 12, row = y + 4 - 9;
            if (allowed.contains({x, y}) && row >= 0 && row < 43) {
                const TileRasteriser::DiamondRow& d = TileRasteriser::Diamond(row);
                if (c >= d.first && c < d.end()) want = uint16_t(kArtBase + d.source + c - d.first);
            }
            ASSERT_EQ(canvas.at(x, y), want) << x << ", " << y;
        }
    canvas.expectUnchangedOutside(allowed, 0, "flat tile");
}

// Covers both kinds of tile. The stretched one rises only 3 at the bottom, well within the limit
// for facing away, so its slope is not what keeps it from being drawn.
TEST_F(LandDrawTest, LandTwoIsNeverDrawn) {
    Canvas canvas(60, 60, 0);
    CLandTile flat;
    flat.Setup(2, 10, 20, 0);
    flat.ComputeScreenRect();
    mvtest::ScopedSceneTarget target(canvas, {}, CornerFor(flat, {5, 5}));
    flat.DrawClip({0, 0, 60, 60});
    CStretchedLandTile stretched;
    Stretch(stretched, 2, 10, 20, {0, 0, 3, 0});
    stretched.DrawClip({0, 0, 60, 60});
    canvas.expectUnchangedOutside({}, 0, "land 2");
}

TEST_F(LandDrawTest, GhostSeesTheGroundGrey) {
    // Nothing else is set to make the view a ghost's, so the player has to stay alive until the
    // draw is done.
    CPlayerMobile player(1, 402, 0);
    ASSERT_TRUE(player.IsGhost());
    CLandTile t;
    t.Setup(5, 10, 20, 0);
    t.ComputeScreenRect();
    Canvas canvas(44, 44, 0);
    mvtest::ScopedSceneTarget target(canvas, {}, CornerFor(t, {0, 0}));
    t.DrawClip({0, 0, 44, 44});
    EXPECT_EQ(canvas.at(21, 0), GraphicManager::greyTable()[kArtBase + 0]);
    // Rows 0 to 21 hold 2, 4, ... 44 pixels, 506 together, so row 22 starts at pixel 506 and its
    // column 1 is pixel 507. The grey table is indexed by the pixel's colour.
    EXPECT_EQ(canvas.at(1, 22), GraphicManager::greyTable()[kArtBase + 507]);
}

// The first two cases fail on slope; the others share a gentle slope of 3, so only the texture can
// be the reason. The tile after the loop is the counterpart: 10 above is the steepest rise still
// drawn and 11 is the first that is not.
TEST_F(LandDrawTest, StretchedTilesThatAreNotDrawn) {
    struct Case {
        const char* what;
        uint16_t id;
        std::initializer_list<int> corners;
    } cases[] = {
        {"facing away: bottom 11 above top", 5, {0, 0, 11, 0}},
        {"facing away, high", 5, {-40, 0, 30, 0}},
        {"no texture", 7, {0, 0, 3, 0}},
        {"texture id 4096 or more", 8, {0, 0, 3, 0}},
        {"texture missing", 9, {0, 0, 3, 0}},
        {"texture of another size", 10, {0, 0, 3, 0}},
    };
    for (const Case& c : cases) {
        CStretchedLandTile t;
        Stretch(t, c.id, 10, 20, c.corners);
        Canvas canvas(120, 160, 0);
        mvtest::ScopedSceneTarget target(canvas, {}, CornerFor(t, {20, 20}));
        t.DrawClip({0, 0, 120, 160});
        canvas.expectUnchangedOutside({}, 0, c.what);
    }
    CStretchedLandTile t;
    Stretch(t, 5, 10, 20, {0, 0, 10, 0});  // 10 above: still drawn
    Canvas canvas(120, 160, 0);
    mvtest::ScopedSceneTarget target(canvas, {}, CornerFor(t, {20, 20}));
    t.DrawClip({0, 0, 120, 160});
    // This is column 22, row 20 of the tile, just above the line between the side corners at row
    // 22, and so inside the drawn area.
    EXPECT_NE(canvas.at(42, 40), 0);
}

// Drawing a tile piece by piece, each piece clipped to its rectangle, gives the picture of one
// whole draw, and nothing lands outside the tile's rectangle with its right and bottom edges.
TEST_F(LandDrawTest, PiecesEqualTheWholeAndStayInsideTheTile) {
    struct Case {
        const char* what;
        bool stretched;
        uint16_t id;
        std::initializer_list<int> corners;
    } cases[] = {
        {"flat", false, 5, {0, 0, 0, 0}},           {"slope 64", true, 5, {0, 4, 8, 4}},
        {"slope 128", true, 6, {5, -3, 2, 9}},      {"steep left corner", true, 5, {0, 0, 0, 25}},
        {"level stretched", true, 6, {2, 2, 2, 2}},
    };
    // Four rectangles that cover the 140 x 200 canvas with no gap or overlap. The tile starts at x
    // 30 and is 44 wide, so the cut at 61 runs through it.
    const Rect pieces[] = {{0, 0, 37, 29}, {37, 0, 140, 29}, {0, 29, 61, 200}, {61, 29, 140, 200}};
    for (const Case& c : cases) {
        CStretchedLandTile s;
        CLandTile f;
        // Both kinds are then drawn through the same base reference, so the code below does not
        // depend on which was set up.
        CLandTile& t = c.stretched ? static_cast<CLandTile&>(s) : f;
        if (c.stretched)
            Stretch(s, c.id, 30, 40, c.corners);
        else {
            f.Setup(c.id, 30, 40, 0);
            f.ComputeScreenRect();
        }
        Canvas whole(140, 200, 0), pieced(140, 200, 0);
        const Point corner = CornerFor(t, {30, 60});
        {
            mvtest::ScopedSceneTarget target(whole, {}, corner);
            t.DrawClip({0, 0, 140, 200});
        }
        for (const Rect& p : pieces) {
            mvtest::ScopedSceneTarget target(pieced, {}, corner);
            t.DrawClip(p);
        }
        // Equal pictures alone would also hold for two blank canvases, so the drawn pixels are
        // counted as well.
        int differ = 0, drawn = 0;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 140; ++x) {
                differ += whole.at(x, y) != pieced.at(x, y);
                drawn += whole.at(x, y) != 0;
            }
        EXPECT_EQ(differ, 0) << c.what;
        EXPECT_GT(drawn, 200) << c.what;
        // Moves the rectangle from scene to canvas coordinates, where it starts at (30, 60). One
        // more column and row are allowed below because a tile's right and bottom edges may be
        // drawn.
        const Rect own = t.screenRect.offset(Point{} - corner);
        whole.expectUnchangedOutside({own.left, own.top, own.right + 1, own.bottom + 1}, 0, c.what);
    }
}

// A triangle is kept when its highest corner is no higher than the level. For {0, 3, 6, 3} the
// first triangle peaks at 3 and the second at 6, so level 6 draws both and level 5 only the first.
TEST_F(LandDrawTest, GroundClipDrawsTrianglesAtOrBelowItsLevel) {
    enum Expect { kNone, kFirstOnly, kBoth };
    struct Case {
        std::initializer_list<int> corners;
        int32_t level;
        Expect expect;
    } cases[] = {
        {{0, 0, 10, 0}, 8, kFirstOnly},  // (0, 1, 3) at 0 drawn, (1, 2, 3) at 10 not
        {{12, 0, 12, 12}, 10, kNone},   {{0, 0, 10, 0}, 10, kBoth}, {{0, 3, 6, 3}, 6, kBoth},
        {{0, 3, 6, 3}, 5, kFirstOnly},  // split left-right; the second's highest corner is 2
    };
    for (const Case& c : cases) {
        CStretchedLandTile t;
        Stretch(t, 5, 10, 20, c.corners);
        Canvas clipped(120, 160, 0), unclipped(120, 160, 0);
        const Point corner = CornerFor(t, {20, 60});
        {
            mvtest::ScopedSceneTarget target(unclipped, {}, corner);
            t.DrawClip({0, 0, 120, 160});
        }
        // A reference to state shared by all drawing, so a copy is saved and put back after the
        // clipped draw. The unclipped picture is taken before the clip is switched on.
        DrawManager::ClipState& clip = DrawManager::Clip();
        const DrawManager::ClipState saved = clip;
        clip.groundClipOn = 1;
        clip.groundClipLevel = c.level;
        {
            mvtest::ScopedSceneTarget target(clipped, {}, corner);
            t.DrawClip({0, 0, 120, 160});
        }
        clip = saved;
        int differ = 0, drawn = 0;
        for (int32_t y = 0; y < 160; ++y)
            for (int32_t x = 0; x < 120; ++x) {
                differ += clipped.at(x, y) != unclipped.at(x, y);
                drawn += clipped.at(x, y) != 0;
            }
        const int32_t first = *c.corners.begin();
        switch (c.expect) {
            case kNone:
                EXPECT_EQ(drawn, 0) << first << " at level " << c.level;
                break;
            // Something must be drawn, but not the same picture as without the clip.
            case kFirstOnly:
                EXPECT_GT(drawn, 0) << first << " at level " << c.level;
                EXPECT_GT(differ, 0) << first << " at level " << c.level;
                break;
            case kBoth:
                EXPECT_EQ(differ, 0) << first << " at level " << c.level;
                break;
        }
    }
}

// With the bottom 12 above the top, the split runs between corners 1 and 3, so the first triangle
// ends in corner 3 and the second is marked by corner 2. The light levels must stay within 0 to
// 15.
TEST_F(LandDrawTest, StretchedTileKeepsItsSplitAndFacing) {
    CStretchedLandTile t;
    Stretch(t, 5, 10, 20, {0, 0, 12, 0});
    EXPECT_EQ(t.triangles[0][2], 3);
    EXPECT_EQ(t.markedCorner[1], 2);
    EXPECT_EQ(t.facingAway, 1);
    for (int32_t level : t.cornerLight) EXPECT_TRUE(level >= 0 && level <= 15);
    // Reuses the same tile, so Setup has to clear the facing flag left from before as well as set
    // it.
    Stretch(t, 5, 10, 20, {0, 0, 10, 0});
    EXPECT_EQ(t.facingAway, 0);
}

}  // namespace
