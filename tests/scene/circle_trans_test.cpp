#include "scene/circle_trans.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "scene/view_buffer.h"
#include "support/scene_canvas.h"
#include "support/tile_items.h"
#include "world/draw_map.h"
#include "world/mobile.h"

namespace {

constexpr uint16_t kBack = 0x1084;  // (4, 4, 4)
constexpr uint16_t kArt = 0x7C1F;  // (31, 0, 31)

// A run-length art item of w x h pixels of one colour, one run per row.
std::vector<uint8_t> SolidArt(int32_t w, int32_t h, uint16_t colour) {
    ByteWriter b;
    b.u32le(0);
    b.u16le(uint16_t(w));
    b.u16le(uint16_t(h));
    for (int32_t y = 0; y < h; ++y) b.u16le(uint16_t(y * (w + 4)));
    for (int32_t y = 0; y < h; ++y) {
        b.u16le(0);
        b.u16le(uint16_t(w));
        for (int32_t x = 0; x < w; ++x) b.u16le(colour);
        b.u16le(0);
        b.u16le(0);
    }
    return b.take();
}

class CircleTransTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
        CircleTrans::ResetForTest();
    }
    void TearDown() override {
        CircleTrans::ResetForTest();
        g_settings = Settings{};
    }
};

TEST_F(CircleTransTest, RadiusAndCentreAreClampedAndPickTheBlend) {
    struct Case {
        int32_t asked, radius, squared, shift;
        bool shiftBlend;
    } cases[] = {
        {1, 2, 4, 2, true},          {500, 256, 65536, 16, true}, {64, 64, 4096, 12, true}, {50, 50, 2500, 0, false},
        {128, 128, 16384, 14, true}, {3, 3, 9, 0, false},         {-7, 2, 4, 2, true},
    };
    for (const Case& c : cases) {
        CircleTrans::setRadius(c.asked);
        EXPECT_EQ(CircleTrans::Radius(), c.radius) << c.asked;
        EXPECT_EQ(CircleTrans::RadiusSquared(), c.squared) << c.asked;
        EXPECT_EQ(CircleTrans::BlendShift(), c.shift) << c.asked;
        EXPECT_EQ(CircleTrans::UsesShiftBlend(), c.shiftBlend) << c.asked;
    }

    CircleTrans::setCentre(-5, 10000);
    EXPECT_EQ(CircleTrans::Centre(), (Point{0, 479}));
    CircleTrans::setRadius(64);
    CircleTrans::setCentre(320, 235);
    EXPECT_EQ(CircleTrans::Bounds(), (Rect{255, 170, 385, 300}));
    // Off, the circle has no screen rectangle; on, its bounds.
    EXPECT_TRUE(CircleTrans::ScreenRect().empty());
    g_settings.UseCircleTrans = true;
    EXPECT_EQ(CircleTrans::ScreenRect(), CircleTrans::Bounds());

    // The settings, read after the view size: a position beyond an 800 x 600 view stays inside it.
    GraphicManager::setGameplayWindowPixelWidthAndHeight(800, 600);
    g_settings.CircleTransRadius = 90;
    g_settings.CircleTransPos = {900, 20};
    CircleTrans::ApplySettings();
    EXPECT_EQ(CircleTrans::Radius(), 90);
    EXPECT_EQ(CircleTrans::Centre(), (Point{799, 20}));
    CircleTrans::CentreOnView();
    EXPECT_EQ(CircleTrans::Centre(), (Point{400, 295}));
    GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
}

TEST_F(CircleTransTest, BlendsFromTheViewAtTheCentreToTheObjectAtTheRim) {
    struct Case {
        int32_t radius, d2;
        uint16_t s, t, want;
    } cases[] = {
        {64, 0, kArt, kBack, kBack},  // centre: the view pixel
        {64, 4096, kArt, kBack, kArt},  // rim: the object's pixel
        {64, 2048, 0x7FFF, 0x0000, 0x3DEF},  // halfway: 15 in each channel
        {64, 1024, 0x001F, 0x7C00, uint16_t(23 << 10 | 7)},  // a quarter of the way
        {50, 1250, 0x7FFF, 0x0000, 0x3DEF},  // division by 2500
        {50, 2500, kArt, kBack, kArt},
        {50, 0, kArt, kBack, kBack},
        {3, 4, 0x7FFF, 0x0000, uint16_t(13 << 10 | 13 << 5 | 13)},  // 31 x 4 / 9
    };
    for (const Case& c : cases) {
        CircleTrans::setRadius(c.radius);
        EXPECT_EQ(CircleTrans::Blend(c.s, c.t, c.d2), c.want) << c.radius << "/" << c.d2;
    }
}

// A 200 x 100 art over the circle of radius 16 at view (320, 235), drawn into a canvas whose
// (0, 0) is view pixel (250, 200): the view row and column come from the target's origin.
class CircleDrawTest : public CircleTransTest {
  protected:
    void SetUp() override {
        CircleTransTest::SetUp();
        CircleTrans::setRadius(16);
        CircleTrans::setCentre(320, 235);
    }
    uint16_t& View(int32_t x, int32_t y) { return canvas.canvas.at(x - kOrigin.x, y - kOrigin.y); }
    static constexpr Point kOrigin{250, 200};
    mvtest::ScopedSceneCanvas canvas{140, 80, kBack, {0, 0}, kOrigin};
    std::vector<uint8_t> art = SolidArt(200, 100, kArt);
};

TEST_F(CircleDrawTest, PixelsWithinTheRadiusAreBlended) {
    CircleTrans::drawArt(CopyPixels, ArtItem{art.data(), uint32_t(art.size())}, {250, 200, 390, 280}, 240, 190);
    struct Probe {
        Point at;
        uint16_t want;
    } probes[] = {
        {{320, 235}, kBack},  // the centre shows what lies behind
        {{336, 235}, kArt},  // exactly at the radius: the object's own pixel
        {{320, 219}, kArt},
        {{337, 235}, kArt},  // outside
        {{260, 210}, kArt},
        {{331, 246}, CircleTrans::Blend(kArt, kBack, 11 * 11 + 11 * 11)},
        {{325, 232}, CircleTrans::Blend(kArt, kBack, 25 + 9)},
    };
    for (const Probe& p : probes) EXPECT_EQ(View(p.at.x, p.at.y), p.want) << p.at.x << ", " << p.at.y;
    canvas.canvas.expectUnchangedOutside({0, 0, 140, 80}, kBack, "circle art");
}

TEST_F(CircleDrawTest, OtherHandlersRunOverTheViewPixelFirstAndTheClipHolds) {
    const uint16_t through = [] {
        uint16_t t = kBack, s = kArt;
        SpanBlend(&t, &s, 1);
        return t;
    }();
    ASSERT_NE(through, kArt);
    // Clipped to the left half of the circle and the rows above its centre.
    CircleTrans::drawArt(SpanBlend, ArtItem{art.data(), uint32_t(art.size())}, {300, 215, 320, 236}, 240, 190);
    EXPECT_EQ(View(310, 235), CircleTrans::Blend(through, kBack, 100));
    EXPECT_EQ(View(319, 235), CircleTrans::Blend(through, kBack, 1));
    EXPECT_EQ(View(304, 235), through);  // the rim
    EXPECT_EQ(View(303, 235), through);  // outside: the handler as usual
    canvas.canvas.expectUnchangedOutside({300 - kOrigin.x, 215 - kOrigin.y, 320 - kOrigin.x, 236 - kOrigin.y}, kBack,
                                         "clipped circle art");

    // A transparent-copy handler leaves the view as it is where the art has a gap.
    std::vector<uint8_t> gap = SolidArt(200, 100, 0);
    View(318, 235) = 0x1234;
    CircleTrans::drawArt(SpanCopy, ArtItem{gap.data(), uint32_t(gap.size())}, {250, 200, 390, 280}, 240, 190);
    EXPECT_EQ(View(318, 235), 0x1234);
}

// What the circle lets the player see through: tall statics over its rectangle.
class CircleContainsTest : public CircleTransTest {
  protected:
    void SetUp() override {
        CircleTransTest::SetUp();
        DrawManager::SetViewCorner({1000, 2000});
        CircleTrans::setRadius(64);
        CircleTrans::setCentre(320, 235);
        pPlayerObject = new CPlayerMobile(0x55, 400, 0);
        pPlayerObject->z = 10;
        tiles.Set(kWall, TileFlags::Wall, 0, 0, 20);
        tiles.Set(kLow, TileFlags::Wall, 0, 0, 5);
        tiles.Set(kLowPlusOne, TileFlags::Wall, 0, 0, 6);
        tiles.Set(6040, TileFlags::Wall, 0, 0, 20);
    }
    void TearDown() override {
        delete pPlayerObject;
        pPlayerObject = nullptr;
        DrawManager::SetViewCorner({0, 0});
        CircleTransTest::TearDown();
    }
    static constexpr uint16_t kWall = 500, kLow = 501, kLowPlusOne = 502;
    mvtest::ScopedTileItems tiles;
};

TEST_F(CircleContainsTest, OnlyTallStaticsOverTheCircle) {
    struct Case {
        const char* what;
        bool dynamic;
        uint16_t graphic;
        int32_t z;
        Rect view;  // the object's rectangle in view pixels
        bool in;
    } cases[] = {
        {"wall over the centre", false, kWall, 0, {300, 200, 344, 290}, true},
        {"dynamic item", true, kWall, 0, {300, 200, 344, 290}, false},
        {"exempt graphic", false, 6040, 0, {300, 200, 344, 290}, false},
        {"top 5 above the player", false, kLow, 10, {300, 200, 344, 290}, false},
        {"top 6 above the player", false, kLowPlusOne, 10, {300, 200, 344, 290}, true},
        {"touches the bounds' left edge", false, kWall, 0, {200, 200, 255, 290}, false},
        {"one pixel over the left edge", false, kWall, 0, {200, 200, 256, 290}, true},
        {"below the bounds", false, kWall, 0, {300, 300, 344, 390}, false},
    };
    for (const Case& c : cases) {
        CObj stat;
        CItemObj item;
        CObj* o = c.dynamic ? &item : &stat;
        o->graphic = c.graphic;
        o->z = int16_t(c.z);
        o->screenRect = c.view.offset(DrawManager::ViewCorner());
        EXPECT_EQ(CircleTrans::contains(o), c.in) << c.what;
    }
    CObj alone;
    alone.graphic = kWall;
    alone.screenRect = Rect{300, 200, 344, 290}.offset(DrawManager::ViewCorner());
    delete pPlayerObject;
    pPlayerObject = nullptr;
    EXPECT_FALSE(CircleTrans::contains(&alone));  // no player: nothing to see
}

// What the circle blended moves with a scroll while the circle stays put: when the view follows
// the player, the circle's rectangle is redrawn too.
TEST_F(CircleTransTest, FollowingThePlayerRedrawsTheCircle) {
    g_frame.size = {640, 480};
    g_frame.surface = OwnedSurface16(g_frame.size);
    g_frame.ringStart = 0;
    SceneView::ResetForTest();
    SceneView::SetRectPainter([](const Rect&) {});
    SceneView::InstallSceneHooks();
    for (const bool on : {false, true}) {
        g_settings.UseCircleTrans = on;
        DrawManager::Scene().FollowPlayer(1000, 1000, 0);
        SceneView::RedrawDirtyRects();
        DrawManager::Scene().FollowPlayer(1001, 1000, 0);  // a scroll of one cell
        const Rect b = CircleTrans::Bounds();
        int32_t covered = 0;
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x)
                for (int32_t i = 0; i < SceneView::DirtyCount(); ++i)
                    if (SceneView::DirtyAt(i).contains({x, y})) {
                        ++covered;
                        break;
                    }
        EXPECT_EQ(covered, on ? b.width() * b.height() : 0) << on;
        SceneView::RedrawDirtyRects();
    }
    DrawManager::SetSceneHooks(nullptr);
    DrawManager::SetViewCorner({0, 0});
    SceneView::ResetForTest();
    ResetPresentationForTest();
}

}  // namespace
