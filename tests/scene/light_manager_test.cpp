/*
 * Checks how scene light darkens drawn pixels: the shade tables and light curves, the lookup of
 * light images through an index, the overall light level, and the plain and coloured passes over a
 * rectangle of the view. The fixture hands forged image bytes and tile data to the light code and
 * places objects that join the world's light list. A test then sets the global level, points a
 * canvas at the view, runs a pass and compares pixels with shades worked out by hand. Level, image
 * bytes, light list and player are shared state, so the fixture starts from a reset and destroys
 * its objects before the next one.
 */
#include "scene/light_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/files/byte_reader.h"
#include "forge/scene_land_files.h"
#include "scene/item_painter.h"
#include "support/canvas.h"
#include "support/forged_world.h"
#include "support/scene_data.h"
#include "support/world_hooks.h"
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace {

using mvtest::Canvas;

// Added to x - y so that the column number stays positive while y exceeds x by less than this.
// Cell (10, 20) lies in column -10 + 6144 = 6134, and a column is 22 view pixels wide.
constexpr int32_t kW = 6144;
constexpr uint16_t kLampGraphic = 7000;  // light source, white light
constexpr uint16_t kTorchGraphic = 2560;  // light source, orange light
constexpr uint16_t kWallGraphic = 100;  // blocks light
constexpr uint16_t kWindowGraphic = 101;  // flag 0x4: lets light through
constexpr uint16_t kFixedLightGraphic = 14612;  // coloured light always uses light id 2

// Light images: id 0 is 8 x 6 of value 10, id 1 4 x 4 of -3, id 2 12 x 10 of 20, id 3 claims
// fewer bytes than its size, id 4 lies past the end of light.mul; the index has 6 records.
struct LightFiles {
    std::vector<uint8_t> index, images;
    LightFiles() {
        ByteWriter idx, img;
        // Appends one 12-byte index record (offset, length, width, height) and then its pixels,
        // one signed byte each. The offset is taken before the pixels are written, so it points at
        // their start. `lengthCut` and `offsetPast` falsify only the record: w * h bytes are still
        // written, and the records after it stay correct.
        auto add = [&](int32_t w, int32_t h, int8_t value, int32_t lengthCut = 0, uint32_t offsetPast = 0) {
            idx.u32le(static_cast<uint32_t>(img.size()) + offsetPast);
            idx.u32le(static_cast<uint32_t>(w * h - lengthCut));
            idx.u16le(static_cast<uint16_t>(w));
            idx.u16le(static_cast<uint16_t>(h));
            for (int i = 0; i < w * h; ++i) img.u8(static_cast<uint8_t>(value));
        };
        add(8, 6, 10);
        add(4, 4, -3);
        add(12, 10, 20);
        // Sixteen pixels are written but the record claims 15, one fewer than 4 x 4 needs.
        add(4, 4, 5, 1);
        // The record's own pixels start at byte 200, so it claims offset 1200 in image data of 220
        // bytes in all.
        add(4, 4, 5, 0, 1000);
        add(2, 2, 1);
        index = idx.take();
        images = img.take();
    }
};

// Gives a test six light records, tile data for the graphics above and a living player. The image
// bytes belong to the fixture, so they outlast the test body that reads them through the light
// code.
class LightTest : public ::testing::Test {
  protected:
    // The scene paints every item the fixture makes.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        thelightthingie::ResetForTest();
        thelightthingie::UseBytes(files_.index.data(), files_.index.size(), files_.images.data(), files_.images.size());
    }
    // The placed objects go first, while the painter, the tile data and the player still exist;
    // those are members and are destroyed only after this returns.
    void TearDown() override {
        objects_.clear();
        thelightthingie::ResetForTest();
    }

    // A placed object; light sources enter the world's light list with light id `lightId`.
    CObj* Place(uint16_t graphic, int32_t x, int32_t y, int32_t z, uint8_t lightId = 0) {
        // The fixture owns the object until TearDown, even after a test has taken it out of the
        // world with RemoveFromWorld.
        objects_.push_back(std::make_unique<CObj>());
        CObj* o = objects_.back().get();
        o->graphic = graphic;
        // For a placed light source the direction field carries the light id. It is set before
        // PlaceInWorld so that the object enters the world complete.
        o->direction = lightId;
        o->PlaceInWorld(x, y, z);
        return o;
    }
    // The view corner that puts the light image (w x h) of a non-mobile at (x, y, z) with its
    // top-left corner at view pixel `at`.
    static Point CornerForLight(int32_t x, int32_t y, int32_t z, int32_t w, int32_t h, Point at) {
        // The image is centred on the cell's column and 22 pixels above this point. For (10, 20,
        // 3) with an 8 x 6 image at (30, 20), the centre is (134948, 691), and taking off (30 + 4,
        // 20 + 3 + 22) gives the corner (134914, 646).
        const Point centre{(x - y + kW) * 22, (x + y) * 22 - 4 * z + 43};
        return centre - Point{at.x + w / 2, at.y + h / 2 + 22};
    }

    LightFiles files_;
    mvtest::ScopedSceneData data_{{},
                                  {},
                                  {},
                                  {{kLampGraphic, {TileFlags::LightSource, 0, 0}},
                                   {kTorchGraphic, {TileFlags::LightSource, 0, 0}},
                                   {kWallGraphic, {0, 0, 20}},
                                   {kWindowGraphic, {0x4, 0, 20}}}};
    // Objects are drawn, and so light, only while there is a player.
    std::unique_ptr<CPlayerMobile> player_ = std::make_unique<CPlayerMobile>(0x99, 400, 0);
    // Declared last, so should anything be left here it is destroyed before the player, the tile
    // data and the painter.
    std::vector<std::unique_ptr<CObj>> objects_;
};

// The expected result for a 5-5-5 pixel with a darkness level of its own for red, green and blue.
// The plain pass uses one level for the three; the coloured pass can lower them by different
// amounts.
uint16_t Shade(uint16_t p, int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>(ShadeChannel(r, (p >> 10) & 31) << 10 | ShadeChannel(g, (p >> 5) & 31) << 5 |
                                 ShadeChannel(b, p & 31));
}

TEST(ShadeTables, LevelsAndRadar) {
    // The expected values fit channel * (32 - level) / 32 rounded down: channel 20 at level 8
    // gives 20 * 24 / 32 = 15, and channel 31 at level 31 gives 0. Level 0 leaves a channel as it
    // is.
    struct Case {
        int32_t level, channel, value;
    } cases[] = {{0, 31, 31}, {0, 7, 7}, {31, 31, 0}, {16, 31, 15}, {8, 20, 15}, {1, 1, 0}, {1, 31, 30}, {31, 0, 0}};
    const ShadeTableType& shade = ShadeTable();
    const RadarShadeTables& radar = RadarShadeTable();
    for (const Case& c : cases) {
        EXPECT_EQ(shade[c.level][c.channel], c.value) << c.level << " " << c.channel;
        // The radar tables hold the same shades as 32-bit values, with red and green already
        // shifted to their place in a 5-5-5 pixel, so three lookups can be combined without
        // further shifting.
        EXPECT_EQ(radar.plain[c.level][c.channel], uint32_t(c.value));
        EXPECT_EQ(radar.red[c.level][c.channel], uint32_t(c.value) << 10);
        EXPECT_EQ(radar.green[c.level][c.channel], uint32_t(c.value) << 5);
    }
    // Unlike the tables, ShadeChannel accepts a level out of range: -5 counts as 0 and 99 as 31.
    EXPECT_EQ(ShadeChannel(-5, 31), 31);
    EXPECT_EQ(ShadeChannel(99, 31), 0);
}

TEST(LightCurves, ClampedToTheirRange) {
    // Each curve is probed on both sides of the step where it leaves 0 (7 and 8, 15 and 16, 23 and
    // 24) and beyond its ends, where the end value holds: CurveA gives 27 for 31 and for 99.
    // CurveB(20) = 6 is used again by the coloured light test below.
    struct Case {
        int32_t (*curve)(int32_t);
        int32_t value, result;
    } cases[] = {
        {thelightthingie::CurveA, 7, 0},    {thelightthingie::CurveA, 8, 1},   {thelightthingie::CurveA, 31, 27},
        {thelightthingie::CurveA, -3, 0},   {thelightthingie::CurveA, 99, 27}, {thelightthingie::CurveB, 15, 0},
        {thelightthingie::CurveB, 16, 1},   {thelightthingie::CurveB, 20, 6},  {thelightthingie::CurveB, 40, 28},
        {thelightthingie::CurveC, 23, 0},   {thelightthingie::CurveC, 24, 1},  {thelightthingie::CurveC, 127, 8},
        {thelightthingie::CurveC, -128, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.curve(c.value), c.result) << c.value;
}

TEST(LightColours, VariantByGraphic) {
    // Several pairs sit on the two sides of a boundary, such as 2580 and 2581 or 6570 and 6571, so
    // moving a range by one graphic fails here. Graphic 100, which the fixture uses as a wall,
    // gets variant 1.
    struct Case {
        int32_t graphic, variant;
    } cases[] = {
        {2560, 7},  {2555, 7},  {2580, 7},  {2581, 1},  {2842, 1},  {4012, 7},  {4017, 10}, {5703, 11},
        {6587, 9},  {7979, 9},  {3553, 8},  {6220, 11}, {6230, 11}, {6570, 1},  {6571, 10}, {7885, 4},
        {8148, 3},  {3948, 3},  {3630, 2},  {3634, 9},  {3680, 6},  {4900, 8},  {12394, 8}, {13400, 8},
        {13640, 8}, {14612, 4}, {14693, 1}, {14700, 6}, {14740, 8}, {15880, 4}, {15930, 8}, {100, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(thelightthingie::VariantForGraphic(c.graphic), c.variant) << c.graphic;
}

TEST_F(LightTest, ImagesAreCheckedAgainstIndexLengthAndFile) {
    // Ids 6, 99, 100 and 120 fail here because the index ends after record 5, and -1 because it
    // precedes the first. The upper limit on ids needs a longer index and is tested at the end.
    struct Case {
        int32_t id;
        bool present;
        int32_t width, height;
    } cases[] = {{0, true, 8, 6},  {2, true, 12, 10}, {3, false, 0, 0},   {4, false, 0, 0},   {5, true, 2, 2},
                 {6, false, 0, 0}, {99, false, 0, 0}, {100, false, 0, 0}, {120, false, 0, 0}, {-1, false, 0, 0}};
    for (const Case& c : cases) {
        const thelightthingie::LightImage image = thelightthingie::Image(c.id);
        EXPECT_EQ(static_cast<bool>(image), c.present) << c.id;
        if (image) {
            EXPECT_EQ(image.width, c.width);
            EXPECT_EQ(image.height, c.height);
        }
    }
    // One byte short of a 12-byte record, so not even id 0 can be read.
    thelightthingie::UseBytes(files_.index.data(), 11, files_.images.data(), files_.images.size());
    EXPECT_FALSE(thelightthingie::Image(0)) << "a partial index record";

    // An index of 101 records: the last is still no light.
    std::vector<uint8_t> longIndex;
    // Each record is a copy of record 0, which is valid. Id 100 therefore fails through the limit
    // on ids and not through its record or its pixels.
    for (int i = 0; i < 101; ++i) longIndex.insert(longIndex.end(), files_.index.begin(), files_.index.begin() + 12);
    thelightthingie::UseBytes(longIndex.data(), longIndex.size(), files_.images.data(), files_.images.size());
    EXPECT_TRUE(thelightthingie::Image(99));
    EXPECT_FALSE(thelightthingie::Image(100));
}

TEST_F(LightTest, LevelIsGlobalLessPersonalAndZeroForAGhost) {
    thelightthingie::SetGlobalLightLevel(40);
    EXPECT_EQ(thelightthingie::LightLevel(), 31);
    thelightthingie::SetGlobalLightLevel(-3);
    EXPECT_EQ(thelightthingie::LightLevel(), 0);
    // Though the fixture's player still exists, the level follows the one made here: global 10
    // less personal 4 gives 6, and less 14 stops at 0 instead of going negative.
    CPlayerMobile player(1, 400, 0);
    thelightthingie::SetGlobalLightLevel(10);
    player.personalLight = 4;
    EXPECT_EQ(thelightthingie::LightLevel(), 6);
    player.personalLight = 14;
    EXPECT_EQ(thelightthingie::LightLevel(), 0);
    player.personalLight = 0;
    // Body 402 is the ghost. Its level is 0 although the global level is still 10 and nothing is
    // subtracted from it.
    player.graphic = 402;
    EXPECT_EQ(thelightthingie::LightLevel(), 0);
}

TEST_F(LightTest, PlainPassDarkensOnlyTheRectangleAndSkipsDaylight) {
    struct Case {
        int32_t global;
        uint16_t pixel, result;
        bool use565;
    } cases[] = {
        {0, 0x7FFF, 0x7FFF, false},
        {0, 0x8421, 0x8421, false},  // daylight: the block is left as drawn
        {40, 0x7FFF, 0, false},
        {16, 0x7FFF, 15 << 10 | 15 << 5 | 15, false},
        {8, 0x7C00 | 20, 23 << 10 | 15, false},
        // The view stays 5-5-5 under use565: presentation converts.
        {0, 0x7FFF, 0x7FFF, true},
        {16, 0x7FFF, 15 << 10 | 15 << 5 | 15, true},
    };
    for (const Case& c : cases) {
        g_settings.use565 = c.use565;
        thelightthingie::SetGlobalLightLevel(c.global);
        Canvas canvas(150, 110, c.pixel);
        // The canvas is view (64, 48)-(214, 158); the rectangle reaches beyond it on two sides.
        mvtest::ScopedSceneTarget target(canvas, {64, 48}, {});
        const Rect rect{70, 20, 300, 120};
        LightRectPlain(rect);
        // The view rectangle moved into canvas pixels is (6, -28)-(236, 72), cut to (6, 0)-(150,
        // 72). Its first and last pixels are read, and the rest of the canvas must keep its
        // colour.
        const Rect inCanvas = rect.offset({-64, -48}).intersect({0, 0, 150, 110});
        EXPECT_EQ(canvas.at(inCanvas.left, inCanvas.top), c.result) << c.global;
        EXPECT_EQ(canvas.at(inCanvas.right - 1, inCanvas.bottom - 1), c.result) << c.global;
        canvas.expectUnchangedOutside(inCanvas, c.pixel, "plain pass");
    }
    g_settings.use565 = false;
}

TEST_F(LightTest, SourceLightsItsImageAtItsPosition) {
    thelightthingie::SetGlobalLightLevel(5);
    Place(kLampGraphic, 10, 20, 3, 0);  // 8 x 6 of value 10: 5 - 10 stops at 0
    Canvas canvas(120, 100, 0x7FFF);
    mvtest::ScopedSceneTarget target(canvas, {}, CornerForLight(10, 20, 3, 8, 6, {30, 20}));
    LightRectPlain({0, 0, 120, 100});
    const uint16_t dark = Shade(0x7FFF, 5, 5, 5);
    // Scans the lit 8 x 6 area with a margin of two pixels around it, so an image placed one pixel
    // off fails on two sides.
    for (int32_t y = 18; y < 28; ++y)
        for (int32_t x = 28; x < 40; ++x) {
            const bool lit = x >= 30 && x < 38 && y >= 20 && y < 26;
            ASSERT_EQ(canvas.at(x, y), lit ? 0x7FFF : dark) << x << ", " << y;
        }
}

TEST_F(LightTest, NegativeLightDarkensUpToTheDarkest) {
    struct Case {
        // A negative image value raises the darkness: 0 + 3 = 3, while 30 + 3 stops at the darkest
        // level, 31.
        int32_t global, level;
    } cases[] = {{0, 3}, {30, 31}};
    for (const Case& c : cases) {
        thelightthingie::SetGlobalLightLevel(c.global);
        CObj* o = Place(kLampGraphic, 10, 20, 0, 1);  // 4 x 4 of -3
        Canvas canvas(64, 48, 0x7FFF);
        mvtest::ScopedSceneTarget target(canvas, {}, CornerForLight(10, 20, 0, 4, 4, {10, 10}));
        LightRectPlain({0, 0, 64, 48});
        EXPECT_EQ(canvas.at(11, 11), Shade(0x7FFF, c.level, c.level, c.level)) << c.global;
        EXPECT_EQ(canvas.at(20, 20), Shade(0x7FFF, c.global, c.global, c.global)) << c.global;
        // The lamp must leave the light list here; otherwise it would still be lighting when the
        // next case runs.
        o->RemoveFromWorld();
    }
}

TEST_F(LightTest, SourcesWithoutAnImageGiveNoLight) {
    thelightthingie::SetGlobalLightLevel(20);
    for (uint8_t id : {uint8_t(3), uint8_t(4), uint8_t(6), uint8_t(100), uint8_t(120)}) {
        CObj* o = Place(kLampGraphic, 10, 20, 0, id);
        EXPECT_EQ(thelightthingie::Locate(o).lightId, -1) << int(id);
        Canvas canvas(64, 48, 0x7FFF);
        // There is no image to take a size from, so the corner is worked out for an 8 x 6 light.
        // Pixel (14, 12) would lie inside it, yet must show the unlit level 20.
        mvtest::ScopedSceneTarget target(canvas, {}, CornerForLight(10, 20, 0, 8, 6, {10, 10}));
        LightRectPlain({0, 0, 64, 48});
        canvas.expectUnchangedOutside({0, 0, 64, 48}, 0x7FFF, "no light");
        EXPECT_EQ(canvas.at(14, 12), Shade(0x7FFF, 20, 20, 20)) << int(id);
        o->RemoveFromWorld();
    }
}

TEST_F(LightTest, FrontCellBlocksTheLight) {
    enum Kind { kWall, kWindow, kLand };
    // The lamp stands at height 0, so `z` is also the height difference. A wall in the cell one
    // step further in both x and y blocks from 5 upwards.
    struct Case {
        const char* what;
        Kind kind;
        int32_t z;
        bool blocked;
    } cases[] = {
        {"wall 10 above", kWall, 10, true},      {"wall 5 above", kWall, 5, true},   {"wall 4 above", kWall, 4, false},
        {"window 10 above", kWindow, 10, false}, {"land 10 above", kLand, 10, true}, {"land level", kLand, 0, false},
    };
    thelightthingie::SetGlobalLightLevel(5);
    for (const Case& c : cases) {
        CObj* lamp = Place(kLampGraphic, 10, 20, 0, 0);
        CObj* front = nullptr;
        CLandTile land;
        if (c.kind == kLand) {
            // Cell (11, 21) is the one in front of the lamp at (10, 20), the same cell that the
            // wall and the window use.
            land.Setup(3, 11, 21, c.z);
            land.AddToDrawList();
        } else {
            front = Place(c.kind == kWall ? kWallGraphic : kWindowGraphic, 11, 21, c.z);
        }
        EXPECT_EQ(thelightthingie::Locate(lamp).blocked, c.blocked) << c.what;
        Canvas canvas(64, 48, 0x7FFF);
        mvtest::ScopedSceneTarget target(canvas, {}, CornerForLight(10, 20, 0, 8, 6, {10, 10}));
        LightRectPlain({0, 0, 64, 48});
        // Unblocked, value 10 takes level 5 down to 0 and the pixel stays white; blocked, level 5
        // remains.
        EXPECT_EQ(canvas.at(12, 12), c.blocked ? Shade(0x7FFF, 5, 5, 5) : 0x7FFF) << c.what;
        if (front) front->RemoveFromWorld();
        // The tile is local to this iteration, so it must leave the draw list before it is
        // destroyed.
        land.RemoveFromDrawList();
        lamp->RemoveFromWorld();
    }
}

TEST_F(LightTest, ColouredLightBlendsByGraphic) {
    thelightthingie::SetGlobalLightLevel(20);
    Place(kTorchGraphic, 10, 20, 0, 0);  // orange, value 10: red - 10, green - 5, blue kept
    Canvas canvas(64, 48, 0x7FFF);
    mvtest::ScopedSceneTarget target(canvas, {}, CornerForLight(10, 20, 0, 8, 6, {10, 10}));
    LightRectColoured({0, 0, 64, 48});
    EXPECT_EQ(canvas.at(12, 12), Shade(0x7FFF, 10, 15, 20));
    EXPECT_EQ(canvas.at(40, 40), Shade(0x7FFF, 20, 20, 20));
}

TEST_F(LightTest, ColouredLightOfTheFixedGraphicsUsesLightTwo) {
    thelightthingie::SetGlobalLightLevel(25);
    CObj* o = Place(kFixedLightGraphic, 10, 20, 0, 0);
    // The object was placed with light id 0. Only the coloured lookup replaces it, and the image
    // size changes with it, from 8 x 6 to 12 x 10.
    EXPECT_EQ(thelightthingie::Locate(o, false).lightId, 0);
    const thelightthingie::SourceLight s = thelightthingie::Locate(o, true);
    EXPECT_EQ(s.lightId, 2);
    EXPECT_EQ(s.rect.width(), 12);
    EXPECT_EQ(s.variant, 4);
    Canvas canvas(64, 48, 0x7FFF);
    // Light 2 (12 x 10, value 20), green: green darkness 25 - B[20] = 19, red and blue stay 25.
    mvtest::ScopedSceneTarget target(canvas, {}, CornerForLight(10, 20, 0, 12, 10, {10, 10}));
    LightRectColoured({0, 0, 64, 48});
    EXPECT_EQ(canvas.at(15, 15), Shade(0x7FFF, 25, 19, 25));
}

TEST_F(LightTest, MobileHolderPlacesTheLightOfWhatItHolds) {
    thelightthingie::SetGlobalLightLevel(5);
    CMobile mobile(2, 400, 0);
    mobile.locX = 10, mobile.locY = 20, mobile.z = 0;
    mobile.drawZ = 0;
    mobile.stepOffsetX = 3, mobile.stepOffsetY = 2;
    mobile.AddToDrawList();
    CItemObj torch;
    torch.graphic = kLampGraphic;
    torch.parent = &mobile;
    // Held: the light id is the tile data quality (0 here), the position the mobile's anchor.
    WorldLists& lists = Lists();
    CObj* const savedHead = lists.lightHead;
    // The torch is carried, not placed in the world, so it is linked into the light list by hand
    // and the old head kept for restoring.
    torch.nextLight = lists.lightHead;
    lists.lightHead = &torch;
    // Both step offsets are subtracted, so the light follows the holder between cells: here the
    // anchor is (134946, 678). The 8 x 6 image is centred on it and raised by 22.
    const Point anchor{(10 - 20 + kW) * 22 - 3 + 1, 30 * 22 + 20 - 2};
    const thelightthingie::SourceLight s = thelightthingie::Locate(&torch);
    const Point corner = DrawManager::ViewCorner();
    EXPECT_EQ(s.rect, (Rect{anchor.x - corner.x - 4, anchor.y - corner.y - 3 - 22, anchor.x - corner.x + 4,
                            anchor.y - corner.y - 3 - 22 + 6}));
    // Undone before the locals are destroyed, else the light list and the draw list would point at
    // dead objects.
    lists.lightHead = savedHead;
    torch.parent = nullptr;
    mobile.RemoveFromDrawList();
}

}  // namespace

namespace {

TEST(ForgedLights, StartupMapsTheInstalledImages) {
    // Must exist before startup, which maps the image files that this world installs.
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    thelightthingie::startup();
    for (int32_t id = 0; id < forge::kLightCount; ++id) {
        const thelightthingie::LightImage image = thelightthingie::Image(id);
        ASSERT_TRUE(image) << id;
        const int32_t side = 2 * forge::LightRadius(id);
        ASSERT_EQ(image.width, side) << id;
        ASSERT_EQ(image.height, side) << id;
        // Pixels are stored row by row. The first, the middle and one in the last column are
        // enough to notice a wrong offset or row length.
        for (Point p : {Point{0, 0}, Point{side / 2, side / 2}, Point{side - 1, side / 3}})
            EXPECT_EQ(image.pixels[p.y * side + p.x], forge::ForgedLightValue(id, p.x, p.y)) << id;
    }
    EXPECT_FALSE(thelightthingie::Image(forge::kLightCount));
    thelightthingie::shutdown();
    EXPECT_FALSE(thelightthingie::Image(0));
}

}  // namespace
