/*
 * Checks how world items are placed on screen, drawn and hit-tested, using small forged art whose
 * shape and colours are known pixel by pixel. The fixture installs a scene painter, art, tile
 * flags and hues; a typical test makes an item, computes its rectangle, draws it to a canvas with
 * the view shifted to a fixed point, and compares pixels. Where a blend or hue is expected, the
 * span handler itself supplies the colour, so the tests pin down which handler is chosen, not its
 * arithmetic. Settings, the player and the object under the mouse are globals set before drawing.
 * The last test checks a forged world's statics instead.
 */
#include "scene/item_draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/skip_draw_handler.h"
#include "forge/art_files.h"
#include "forge/world_files.h"
#include "scene/circle_trans.h"
#include "scene/item_painter.h"
#include "support/canvas.h"
#include "support/forged_world.h"
#include "support/scene_canvas.h"
#include "support/scene_data.h"
#include "support/test_env.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/preview_obj.h"
#include "world/tile_data.h"

namespace {

using mvtest::Canvas;

// Must differ from the art colours and from what the handlers produce, because an unchanged pixel
// is the only sign that nothing was drawn.
constexpr uint16_t kBg = 0x1234;
constexpr uint16_t kGrey = 0x4210;  // red = green = blue: hued by partial hueing
constexpr uint16_t kRed = 0x5000;  // red-dominant: blood recolours it, partial hueing keeps it
constexpr int32_t kArtW = 20, kArtH = 10;
// Smaller than the ordinary art in both directions, so a rectangle or a hit test that still used
// the original art would give a different answer.
constexpr int32_t kCensorW = 8, kCensorH = 6;
constexpr Point kAt{10, 10};  // where each test puts the rectangle's top-left corner

// Graphics of the fixture and their tile flags.
constexpr uint16_t kPlain = 100, kTranslucent = 101, kPartial = 102, kFoliageDrawn = 103, kPartialTranslucent = 104,
                   kFoliage = 105, kInternal = 106, kPile = 107, kDamaged = 110, kNoArt = 111, kBlood = 4379,
                   kFlesh = 7400, kNeverDrawn = 8605;

// Column 0 of row 0 is a gap; left half grey, right half red.
uint16_t ArtPixel(int x, int y) { return x == 0 && y == 0 ? 0 : x < kArtW / 2 ? kGrey : kRed; }

// Builds the art index for the fixture. kNoArt is deliberately left out, which is what makes it
// the graphic that falls back to the placeholder land tile.
std::vector<forge::IndexedItem> Art() {
    std::vector<forge::IndexedItem> art;
    for (uint16_t g : {kPlain, kTranslucent, kPartial, kFoliageDrawn, kPartialTranslucent, kFoliage, kInternal, kPile,
                       kBlood, kFlesh, kNeverDrawn})
        art.push_back({uint32_t(kFirstItemArt + g), forge::EncodeRunLengthArt(kArtW, kArtH, ArtPixel), 0});
    // Solid, unlike ArtPixel, so its pixel (0, 0) is drawn and tells the substitute apart from the
    // ordinary art, which has a gap there.
    art.push_back({uint32_t(forge::kCensorArt), forge::SolidRunLengthArt(kCensorW, kCensorH, kGrey), 0});
    art.push_back({uint32_t(kFirstItemArt + kDamaged), std::vector<uint8_t>(12, 0), 0});  // width and height 0
    art.push_back({0, mvtest::NumberedLandArt(0x0400), 0});  // the placeholder land tile
    return art;
}

// Graphics left out of this map are the ones without flags: kPlain, for example, must read back as
// 0 in the preview test.
std::map<int32_t, mvtest::ItemTile> Tiles() {
    using namespace TileFlags;
    return {{kTranslucent, {Translucent}},
            {kPartial, {PartialHue}},
            {kFoliageDrawn, {Foliage | Translucent}},
            {kPartialTranslucent, {PartialHue | Translucent}},
            {kFoliage, {Foliage}},
            {kInternal, {Internal}},
            {kPile, {Stackable}}};
}

// Serial that OnObject reports as the object under the mouse; 0 matches no item made here. A test
// moves the mouse by assigning it.
uint32_t g_onObject = 0;
uint32_t OnObject() { return g_onObject; }

// Members are built in declaration order before SetUp and destroyed in reverse after TearDown, so
// art and hues are in place for the whole test body and the painter outlives them. Tests may leave
// a player in pPlayerObject, since TearDown deletes it.
class ItemDrawTest : public ::testing::Test {
  protected:
    // The first member: the scene paints every item the fixture makes, until the last is gone.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        // Bad items are reported once, and several tests use the damaged graphic. Without the
        // reset, an earlier test could use up the report that BadItemIsLoggedOnceAndSkipped
        // counts.
        ItemDraw::ResetReportsForTest();
        g_onObject = 0;
        ItemDraw::SetOnObjectSource(OnObject);
    }
    void TearDown() override {
        ItemDraw::SetOnObjectSource(nullptr);
        // Deleting null is harmless, so tests without a player need no special case. The pointer
        // is cleared so that the next test does not see a dead player.
        delete pPlayerObject;
        pPlayerObject = nullptr;
    }

    // An item of the graphic at column key 100, row key 50, z 0, its rectangle computed.
    static std::unique_ptr<CItemObj> Item(uint16_t graphic, uint16_t hue = 0, uint16_t amount = 1) {
        auto item = std::make_unique<CItemObj>();
        item->graphic = graphic;
        item->hue = hue;
        item->amount = amount;
        item->serial = 0x40000001;
        item->columnKey = 100, item->rowKey = 50;
        // Has to come last, because the rectangle depends on the graphic, amount and keys set
        // above. A test that changes the item afterwards, such as its z, must compute it again.
        item->ComputeScreenRect();
        return item;
    }
    // Draw the object so that its rectangle's corner lands at kAt of the canvas.
    static void Draw(CObj* object, Canvas& canvas, Rect clip = {0, 0, 64, 48}) {
        // The view corner is the rectangle's origin minus kAt. A 20 x 10 item at keys 100 and 50
        // has its origin at (2190, 1133), so the corner becomes (2180, 1123) and the item starts
        // at canvas pixel (10, 10). The rectangle must therefore be current before this is called.
        mvtest::ScopedSceneTarget target(canvas, {}, object->screenRect.origin() - kAt);
        object->DrawClip(clip);
    }

    mvtest::ScopedSceneData data_{Art(), {}, {}, Tiles()};
    // The hues the expectations rely on: 33 is the item's own hue in the cases, 54 replaces it
    // under the mouse, and 995 is used for hidden items and for foliage seen by a ghost.
    mvtest::ScopedHue hue33_{33, 0x0100}, hue54_{54, 0x0200}, hue995_{995, 0x0300};
};

// The rows are all sixteen combinations of the bits 0x2, 0x8, 0x20000 and 0x40000. Bit 0x2 alone
// hues and 0x8 alone blends, with the high bits choosing the variant. Modes with neither low bit
// copy, and so do both low bits together with 0x20000, as in 0x2000A and 0x6000A.
TEST_F(ItemDrawTest, ModeTableNamesEveryHandler) {
    struct Case {
        uint32_t mode;
        SpanHandler handler;
    } cases[] = {
        {0, CopyPixels},
        {0x2, SpanHue},
        {0x20002, SpanHue},
        {0x8, SpanBlend},
        {0x40008, SpanBlend},
        {0xA, SpanHueBlend},
        {0x20008, SpanBlendReverse},
        {0x60008, SpanBlendReverse},
        {0x40002, SpanPartialHue},
        {0x60002, SpanPartialHue},
        {0x4000A, SpanPartialHueBlend},
        {0x20000, CopyPixels},
        {0x2000A, CopyPixels},
        {0x40000, CopyPixels},
        {0x60000, CopyPixels},
        {0x6000A, CopyPixels},
    };
    for (const Case& c : cases) EXPECT_EQ(ItemDraw::HandlerForMode(c.mode), c.handler) << std::hex << c.mode;
}

// Each object's pixels as its handler makes them from the background, or none drawn.
TEST_F(ItemDrawTest, HueFlagsAndStateChooseTheHandler) {
    // The hue the item carries and the hue expected in the span are separate fields, because state
    // can override the item's own: a hidden item of hue 33 under the mouse is drawn in 54, so the
    // mouse wins over both.
    struct Case {
        const char* what;
        uint16_t graphic, hue;
        bool hidden = false, ghost = false, onObject = false, censorBlood = false;
        SpanHandler handler;  // null: nothing drawn
        int32_t spanHue = 0;
    } cases[] = {
        {"plain", kPlain, 0, false, false, false, false, CopyPixels},
        {"hued", kPlain, 33, false, false, false, false, SpanHue, 33},
        {"translucent", kTranslucent, 0, false, false, false, false, SpanBlend},
        {"hued translucent", kTranslucent, 33, false, false, false, false, SpanHueBlend, 33},
        {"partial hue, no hue", kPartial, 0, false, false, false, false, CopyPixels},
        {"partial hue, hued", kPartial, 33, false, false, false, false, SpanPartialHue, 33},
        {"partial translucent hued", kPartialTranslucent, 33, false, false, false, false, SpanPartialHueBlend, 33},
        {"foliage", kFoliage, 0, false, false, false, false, CopyPixels},
        {"culled foliage", kFoliageDrawn, 0, false, false, false, false, SpanBlendReverse},
        {"hidden translucent", kTranslucent, 0, true, false, false, false, SpanHue, 995},
        {"ghost sees foliage opaque", kFoliageDrawn, 0, false, true, false, false, SpanHue, 995},
        {"under the mouse", kPlain, 0, false, false, true, false, SpanHue, 54},
        {"hidden under the mouse", kPlain, 33, true, false, true, false, SpanHue, 54},
        {"blood censored", kBlood, 0, false, false, false, true, SpanTintRed},
        {"hued blood keeps its hue", kBlood, 33, false, false, false, true, SpanHue, 33},
        {"blood uncensored", kBlood, 0, false, false, false, false, CopyPixels},
        {"hue above 60000", kPlain, 60001, false, false, false, false, nullptr},
        {"internal", kInternal, 0, false, false, false, false, nullptr},
        {"never drawn", kNeverDrawn, 0, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_settings.CensorBlood = c.censorBlood;
        // Body 402 makes the player a ghost. It has to exist before the draw, since the handler is
        // chosen from the player's state.
        if (c.ghost) pPlayerObject = new CPlayerMobile(1, 402, 0);
        auto item = Item(c.graphic, c.hue);
        item->serverFlags = c.hidden ? 0x80 : 0;
        // Matching the item's own serial puts it under the mouse; 0 puts the mouse on nothing.
        g_onObject = c.onObject ? item->serial : 0;
        Canvas canvas(64, 48, kBg);
        Draw(item.get(), canvas);
        // One grey and one red pixel, because partial hueing changes only the grey one and the
        // blood tint is aimed at the red one. A single probe could not tell SpanHue from
        // SpanPartialHue.
        for (Point p : {Point{1, 0}, Point{kArtW - 1, kArtH - 1}}) {
            uint16_t want = kBg;
            if (c.handler) {
                // The span hue is shared state that the draw may have changed, so it is set again
                // before the handler is run for the expected value. The handler then works on a
                // copy of the background, as it would on the canvas.
                SetSpanHue(c.spanHue);
                const uint16_t source = ArtPixel(p.x, p.y);
                c.handler(&want, &source, 1);
            }
            EXPECT_EQ(canvas.at(kAt.x + p.x, kAt.y + p.y), want) << p.x;
        }
        // Source pixel 0 is transparent, so the background must survive there whichever handler
        // ran.
        EXPECT_EQ(canvas.at(kAt.x, kAt.y), kBg) << "the art's gap";
        canvas.expectUnchangedOutside(Rect::FromPointSize(kAt, {kArtW, kArtH}), kBg, c.what);
        // Removed inside the loop, or the rows after the ghost one would be drawn as a ghost sees
        // them.
        delete pPlayerObject;
        pPlayerObject = nullptr;
    }
}

TEST_F(ItemDrawTest, RectanglesOfArtPilesPlaceholderAndCensoredParts) {
    // Keys are multiplied by 22, half a tile's 44 pixels, giving C = 2200 and R = 1100. Art is
    // centred on C with its bottom at R + 43, and each unit of z lifts it 4 pixels: z 5 moves the
    // bottom to R + 23. Without art the rectangle is the 44 x 44 tile, so z 2 puts its top at R -
    // 8.
    const int32_t C = 100 * 22, R = 50 * 22;
    struct Case {
        const char* what;
        uint16_t graphic, amount;
        int16_t z;
        bool censor;
        Rect rect;
    } cases[] = {
        {"art", kPlain, 1, 0, false, {C - 10, R + 43 - kArtH, C + 10, R + 43}},
        {"raised art", kPlain, 1, 5, false, {C - 10, R + 23 - kArtH, C + 10, R + 23}},
        // Width 25 (20 + 5) halves to 12.
        {"pile", kPile, 2, 0, false, {C - 12, R + 38 - kArtH, C + 13, R + 43}},
        {"one of a stackable", kPile, 1, 0, false, {C - 10, R + 43 - kArtH, C + 10, R + 43}},
        {"no art", kNoArt, 1, 2, false, {C, R - 8, C + 44, R + 36}},
        {"body part", kFlesh, 1, 0, false, {C - 10, R + 43 - kArtH, C + 10, R + 43}},
        {"censored body part", kFlesh, 1, 0, true, {C - 4, R + 43 - kCensorH, C + 4, R + 43}},
        {"damaged art", kDamaged, 1, 0, false, {C, R + 43, C, R + 43}},
    };
    for (const Case& c : cases) {
        g_settings.CensorFlesh = c.censor;
        auto item = Item(c.graphic, 0, c.amount);
        item->z = c.z;
        // Item() computed the rectangle with z still 0, so it is stale once z is set.
        item->ComputeScreenRect();
        EXPECT_EQ(item->screenRect, c.rect) << c.what;
    }
}

// Pins the rounding with an odd total width: 30 + 5 = 35 halves to 17, so the left edge is 2200 -
// 17 = 2183 and the right edge 2183 + 35 = 2218. It needs art of another width, so it sets up its
// own scene data instead of using the fixture.
TEST(ItemDrawPile, Width30AtColumnKey100) {
    // Declared before the item so that it is destroyed after it, the same order the fixture keeps.
    mvtest::ScopedScenePainter painter(SceneView::ItemPainter());
    const std::vector<forge::IndexedItem> art = {
        {uint32_t(kFirstItemArt + kPile), forge::SolidRunLengthArt(30, 4, kGrey), 0}};
    mvtest::ScopedSceneData data(art, {}, {}, Tiles());
    CItemObj item;
    item.graphic = kPile;
    item.amount = 7;
    item.columnKey = 100;
    item.ComputeScreenRect();
    EXPECT_EQ(item.screenRect.left, 2183);
    EXPECT_EQ(item.screenRect.right, 2218);
}

// The copies cover columns 0 to 19 and 5 to 24 of the rectangle, and rows 0 to 9 and 5 to 14,
// which gives 25 x 15 in all.
TEST_F(ItemDrawTest, PileIsDrawnTwiceFiveDownAndRight) {
    auto item = Item(kPile, 0, 3);
    Canvas canvas(64, 48, kBg);
    Draw(item.get(), canvas);
    EXPECT_EQ(canvas.at(kAt.x + 1, kAt.y), kGrey);  // the first copy
    EXPECT_EQ(canvas.at(kAt.x + kArtW + 4, kAt.y + kArtH + 4), kRed);  // the second copy's corner
    EXPECT_EQ(canvas.at(kAt.x + 5, kAt.y + 5), kGrey) << "the second copy's gap shows the first copy";
    // Column 21 is past the first copy and row 1 is above the second, so this corner of the
    // rectangle belongs to neither.
    EXPECT_EQ(canvas.at(kAt.x + kArtW + 1, kAt.y + 1), kBg);
    canvas.expectUnchangedOutside(Rect::FromPointSize(kAt, {kArtW + 5, kArtH + 5}), kBg, "pile");
}

TEST_F(ItemDrawTest, ClippedToTheDrawnRectangle) {
    auto item = Item(kPlain);
    Canvas canvas(64, 48, kBg);
    // Cuts the art on the left, top and right but reaches below it, to y 40 when the art ends at
    // 20. The clip's top-left pixel is included, so (13, 12) must be drawn.
    const Rect clip{kAt.x + 3, kAt.y + 2, kAt.x + 8, kAt.y + 30};
    Draw(item.get(), canvas, clip);
    EXPECT_EQ(canvas.at(kAt.x + 3, kAt.y + 2), kGrey);
    canvas.expectUnchangedOutside(clip, kBg, "clipped art");
}

TEST_F(ItemDrawTest, WithoutArtThePlaceholderTileIsDrawn) {
    auto item = Item(kNoArt);
    Canvas canvas(64, 64, kBg);
    // Set up by hand because the tile is 44 pixels high: placed at kAt on the usual 48-row canvas
    // it would be cut off, while at (4, 4) it fits whole in 64 x 64.
    mvtest::ScopedSceneTarget target(canvas, {}, item->screenRect.origin() - Point{4, 4});
    item->DrawClip({0, 0, 64, 64});
    // The diamond's top row is land art pixels 0 and 1 at columns 21 and 22.
    EXPECT_EQ(canvas.at(4 + 21, 4), 0x0400);
    // Numbered art gives each pixel its index plus 0x0400, so the colour shows which source pixel
    // arrived here.
    EXPECT_EQ(canvas.at(4 + 22, 4), 0x0401);
    EXPECT_EQ(canvas.at(4, 4), kBg);
}

TEST_F(ItemDrawTest, CensoredBodyPartIsDrawnWithTheSubstituteArt) {
    g_settings.CensorFlesh = true;
    auto item = Item(kFlesh);
    Canvas canvas(64, 48, kBg);
    Draw(item.get(), canvas);
    EXPECT_EQ(canvas.at(kAt.x, kAt.y), kGrey) << "the substitute has no gap";
    canvas.expectUnchangedOutside(Rect::FromPointSize(kAt, {kCensorW, kCensorH}), kBg, "censored");
}

// Points are relative to the rectangle, and no canvas or scene target is set up, so the answer has
// to come from the art. The pile point (24, 14) is the second copy's pixel (19, 9). The censored
// miss at (10, 2) lies inside the 20-wide original art but outside the 8-wide substitute.
TEST_F(ItemDrawTest, HitTestFollowsTheDrawnPixels) {
    struct Case {
        const char* what;
        uint16_t graphic, amount;
        bool censor;
        Point at;  // from the rectangle's corner
        bool hit;
    } cases[] = {
        {"art pixel", kPlain, 1, false, {5, 5}, true},
        {"art gap", kPlain, 1, false, {0, 0}, false},
        {"below the art", kPlain, 1, false, {5, kArtH}, false},
        {"pile's second copy", kPile, 2, false, {kArtW + 4, kArtH + 4}, true},
        {"pile's empty corner", kPile, 2, false, {kArtW + 2, 1}, false},
        {"no art: diamond centre", kNoArt, 1, false, {22, 22}, true},
        {"no art: diamond corner", kNoArt, 1, false, {1, 1}, false},
        {"censored: inside the substitute", kFlesh, 1, true, {kCensorW - 1, 0}, true},
        {"censored: beyond the substitute", kFlesh, 1, true, {kCensorW + 2, 2}, false},
        {"damaged art", kDamaged, 1, false, {0, 0}, false},
    };
    for (const Case& c : cases) {
        g_settings.CensorFlesh = c.censor;
        auto item = Item(c.graphic, 0, c.amount);
        EXPECT_EQ(ItemDraw::HitTest(item.get(), c.at.x, c.at.y), c.hit) << c.what;
    }
}

// Two kinds of bad item: art with no size, and a graphic whose offset carries it past the tile
// data, 16383 + 100 = 16483. Each must draw nothing, never be hit, and leave one log line however
// often it is used.
TEST_F(ItemDrawTest, BadItemIsLoggedOnceAndSkipped) {
    struct Case {
        const char* what;
        uint16_t graphic;
        int8_t offset;
    } cases[] = {
        {"damaged art", kDamaged, 0},
        {"graphic past the tile data", 16383, 100},
    };
    for (const Case& c : cases) {
        // Built without Item(), which computes the rectangle at once: that would spend the single
        // report before the log is being captured.
        auto item = std::make_unique<CItemObj>();
        item->graphic = c.graphic;
        item->graphicOffset = c.offset;
        item->columnKey = 100, item->rowKey = 50;
        Canvas canvas(64, 48, kBg);
        const std::string log = mvtest::LogDuring([&] {
            // Three rounds of rectangle, draw and hit test give nine chances to report, and only
            // one may be taken.
            for (int i = 0; i < 3; ++i) {
                item->ComputeScreenRect();
                Draw(item.get(), canvas);
                EXPECT_FALSE(ItemDraw::HitTest(item.get(), 0, 0));
            }
        });
        size_t lines = 0;
        // Counts occurrences of the prefix, resuming one character past each match so that the
        // search moves on.
        for (size_t at = log.find("ItemDraw:"); at != std::string::npos; at = log.find("ItemDraw:", at + 1)) ++lines;
        EXPECT_EQ(lines, 1u) << c.what << ": " << log;
        EXPECT_EQ(log.find("TileData"), std::string::npos) << c.what << ": " << log;
        canvas.expectUnchangedOutside({}, kBg, c.what);
    }
}

// kPlain carries no Translucent flag, yet its preview must come out blended. The flags are read
// again afterwards because the effect must belong to the preview, not to the shared tile entry
// that ordinary items of the graphic use.
TEST_F(ItemDrawTest, PreviewIsTranslucentAndLeavesTheTileFlags) {
    DrawManager::clearMap();
    auto* preview = new CPreviewObj(kPlain, 0, 10, 20, 0);
    Canvas canvas(64, 48, kBg);
    Draw(preview, canvas);
    uint16_t want = kBg;
    const uint16_t source = kGrey;
    SpanBlend(&want, &source, 1);
    EXPECT_EQ(canvas.at(kAt.x + 1, kAt.y), want);
    EXPECT_EQ(TileData::ItemFlags(kPlain), 0u);
    // Previews are released through their class, so the raw pointer above is not deleted here.
    CPreviewObj::DeleteAll();
    DrawManager::clearMap();
}

// The circle of transparency blends the statics over it, but a culled foliage static is already
// drawn see-through by its own handler and is drawn as it would be without the circle.
TEST_F(ItemDrawTest, TheCircleBlendsStaticsButNotCulledFoliage) {
    struct Case {
        const char* what;
        uint16_t graphic;
        bool blended;
    } cases[] = {
        {"plain static", kPlain, true},
        {"culled foliage", kFoliageDrawn, false},
    };
    // The whole settings object is copied because the loop switches UseCircleTrans on and off; it
    // is put back at the end.
    const Settings saved = g_settings;
    pPlayerObject = new CPlayerMobile(0x55, 400, 0);
    pPlayerObject->z = -20;  // the statics stand well above the player
    CircleTrans::setRadius(4);
    // The centre is canvas pixel (15, 15), on the art. The other probe, (11, 10), is about 6.4
    // pixels away and so outside the radius of 4.
    const Point centre = kAt + Point{5, 5};
    CircleTrans::setCentre(centre.x, centre.y);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CObj stat;
        stat.graphic = c.graphic;
        stat.columnKey = 100, stat.rowKey = 50;
        stat.ComputeScreenRect();
        // contains() is called outside Draw's scoped target, so the view corner is set here to the
        // same value Draw uses. Otherwise the circle and the static would be compared in different
        // coordinates.
        DrawManager::SetViewCorner(stat.screenRect.origin() - kAt);
        Canvas plain(64, 48, kBg), circled(64, 48, kBg);
        g_settings.UseCircleTrans = false;
        Draw(&stat, plain);
        g_settings.UseCircleTrans = true;
        // Holds for the foliage too, which shows that its exemption comes from how it is drawn and
        // not from lying outside the circle.
        ASSERT_TRUE(CircleTrans::contains(&stat));
        Draw(&stat, circled);
        // Without the circle the static must change this pixel; otherwise finding the background
        // there with the circle on would prove nothing.
        EXPECT_NE(plain.at(centre.x, centre.y), kBg);
        EXPECT_EQ(circled.at(centre.x, centre.y), c.blended ? kBg : plain.at(centre.x, centre.y));
        EXPECT_EQ(circled.at(kAt.x + 1, kAt.y), plain.at(kAt.x + 1, kAt.y));  // outside the circle
    }
    g_settings = saved;
    CircleTrans::ResetForTest();
    DrawManager::SetViewCorner({0, 0});
}

}  // namespace

namespace {

// Every static of the forged scene corner is drawn from art of its own, larger than the 4 x 4
// art of the small ids, and the torch's animation frames have art too.
TEST(ForgedSceneCorner, EveryStaticShownHasArt) {
    // Walks the statics of blocks 124 and 125 in both directions, leaving out (125, 125), so three
    // blocks are checked.
    mvtest::ForgedWorld world;
    ASSERT_TRUE(world.ok());
    int statics = 0;
    for (uint32_t bx : {124u, 125u})
        for (uint32_t by : {124u, 125u})
            for (const forge::ForgedStatic& s : forge::ForgedStatics(bx, by)) {
                if (bx == 125 && by == 125) continue;  // the test spot's own block
                ++statics;
                // The small ids' 4 x 4 art has an area of 16, so anything above that must be art
                // made for this graphic.
                const Size size = SkipDrawHandler::size(GetArt(kFirstItemArt + s.graphic));
                EXPECT_GT(size.width * size.height, 16) << s.graphic;
            }
    // Keeps the test from passing on empty blocks, where the loop above would check nothing.
    EXPECT_GT(statics, 40);
    // The animation frames are consecutive graphics starting at the torch's own.
    for (int32_t f = 0; f < forge::kTorchFrames; ++f)
        EXPECT_TRUE(GetArt(kFirstItemArt + forge::kTorchGraphic + f)) << f;
    EXPECT_TRUE(TileData::ItemFlags(forge::kTorchGraphic) & TileFlags::Animated);
}

}  // namespace
