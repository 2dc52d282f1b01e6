#include "scene/chair_sit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "forge/anim_files.h"
#include "scene/item_painter.h"
#include "scene/mobile_draw.h"
#include "scene/mobile_pose.h"
#include "support/anim_source.h"
#include "support/scene_canvas.h"
#include "support/test_env.h"
#include "support/tile_items.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/mobile.h"

namespace {

constexpr uint16_t kFill = 0x7FFF;

// A chair that records the clips it is drawn with.
class TestChair : public CObj {
  public:
    void DrawClip(const Rect& rect) override { clips.push_back(rect); }
    void ComputeScreenRect() override {
        screenRect = {columnKey * 22 - 22, rowKey * 22 - 4 * z - 40, columnKey * 22 + 22, rowKey * 22 - 4 * z + 4};
    }
    bool IsCulled() override { return !inList; }
    std::vector<Rect> clips;
};

class ChairSitTest : public ::testing::Test {
  protected:
    // The first member: the scene paints every item the fixture makes, until the last is gone.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        DrawManager::clearMap();
        for (int32_t action : {4, 25}) anims.SetForged(forge::kForgedMaleBody, action, 1);
        for (int32_t action : {0, 1, 2, 3, 15}) anims.SetForged(forge::kForgedMaleBody, action, 10);
    }
    void TearDown() override {
        for (CMobile* m : mobiles) m->Release();
        for (TestChair* c : chairs) c->Release();
        DrawManager::clearMap();
        DrawManager::SetViewCorner({0, 0});
    }
    TestChair* Chair(uint16_t graphic, int32_t x, int32_t y, int32_t z = 0) {
        auto* c = new TestChair;
        c->graphic = graphic;
        c->locX = int16_t(x), c->locY = int16_t(y), c->z = int16_t(z);
        c->AddToDrawList();
        chairs.push_back(c);
        return c;
    }
    CMobile* Sitter(uint8_t direction, int32_t x, int32_t y, int32_t z = 0) {
        auto* m = new CMobile(uint32_t(0x100 + mobiles.size()), 400, 0);
        m->locX = int16_t(x), m->locY = int16_t(y), m->z = int16_t(z), m->drawZ = z;
        m->direction = direction;
        m->atRest = 1;
        m->AddToDrawList();
        mobiles.push_back(m);
        return m;
    }
    // Draws the seated mobile on a canvas around its anchor; the drawn pixels (world points).
    std::vector<Point> Drawn(CMobile* m, Rect clip = {0, 0, 120, 200}) {
        const MobilePose::Anchor a = MobilePose::AnchorOf(m);
        corner = {a.x - 60, a.baseY - 120};
        DrawManager::SetViewCorner(corner);
        canvas.reset();  // the old one's end clears the target
        canvas = std::make_unique<mvtest::ScopedSceneCanvas>(120, 200, kFill, corner);
        m->DrawClip(clip);
        std::vector<Point> drawn;
        for (int32_t y = 0; y < 200; ++y)
            for (int32_t x = 0; x < 120; ++x)
                if (canvas->canvas.at(x, y) != kFill) drawn.push_back({x + corner.x, y + corner.y});
        return drawn;
    }

    mvtest::ScopedSteppedClock clock;
    mvtest::ScopedAnimSource anims;
    mvtest::ScopedTileItems tiles;
    std::vector<CMobile*> mobiles;
    std::vector<TestChair*> chairs;
    std::unique_ptr<mvtest::ScopedSceneCanvas> canvas;
    Point corner;
};

TEST_F(ChairSitTest, TheFacingTurnsToTheNearestTheChairAllows) {
    struct Case {
        uint16_t graphic;
        int32_t direction, facing;
    } cases[] = {
        {2895, 1, 4},  // south only: north-east, east, north, south-east, north-west, then south
        {4634, 6, 0},  // north only, from the west
        {4604, 1, 2},  // any side: north-east turns east first
        {4604, 3, 4}, {4604, 7, 0},  // d + 1 before d - 1
        {2894, 6, 2},  // east only from the west: nothing near, d - 4
        {6001, 5, 6},
    };
    for (const Case& c : cases) {
        const ChairSitRenderer::Chair* chair = ChairSitRenderer::FindChair(c.graphic);
        ASSERT_NE(chair, nullptr) << c.graphic;
        EXPECT_EQ(ChairSitRenderer::NearestChairFacing(*chair, c.direction), c.facing)
            << c.graphic << "/" << c.direction;
    }
    EXPECT_EQ(ChairSitRenderer::FindChair(2893), nullptr);
}

TEST_F(ChairSitTest, WhoSits) {
    struct Case {
        const char* what;
        uint16_t graphic;
        int32_t chairZ;
        bool mounted, ghost, moving, atRest;
        bool seated;
    } cases[] = {
        {"on a chair", 2895, 0, false, false, false, true, true},
        {"one above the chair", 2895, -1, false, false, false, true, true},
        {"two above", 2895, -2, false, false, false, true, false},
        {"mounted", 2895, 0, true, false, false, true, false},
        {"a ghost", 2895, 0, false, true, false, true, false},
        {"moving", 2895, 0, false, false, true, true, false},
        {"a still-only chair while not at rest", 3315, 0, false, false, false, false, false},
        {"a still-only chair at rest", 3315, 0, false, false, false, true, true},
        {"no chair", 2893, 0, false, false, false, true, false},
    };
    tiles.Set(0x3EA0, 0, 25, 200);
    int32_t x = 10;
    for (const Case& c : cases) {
        Chair(c.graphic, x, 10, c.chairZ);
        CMobile* m = Sitter(4, x, 10);
        if (c.mounted) {
            auto* mount = new CItemObj();
            mount->graphic = 0x3EA0;
            mount->Equip(m, 25);
        }
        if (c.ghost) m->graphic = 402;
        m->moving = c.moving;
        m->atRest = c.atRest;
        EXPECT_EQ(ChairSitRenderer::IsSeated(m), c.seated) << c.what;
        x += 2;
    }
    CMobile* loose = new CMobile(0x200, 400, 0);
    mobiles.push_back(loose);
    loose->locX = 30, loose->locY = 10;
    Chair(2895, 30, 10);
    EXPECT_FALSE(ChairSitRenderer::IsSeated(loose));  // not in a list
}

// The west-facing sitter on 4634 turns north, sits 8 lower than on a chair without an offset,
// and the chair is drawn again left of its centre line plus 3. The picture it draws is what the
// hit test answers and lies inside its rectangle.
TEST_F(ChairSitTest, SeatedPictureOffsetOverlapHitTestAndRectangleAgree) {
    TestChair* offsetChair = Chair(4634, 10, 10);
    CMobile* a = Sitter(6, 10, 10);
    const std::vector<Point> drawnA = Drawn(a);
    ASSERT_FALSE(drawnA.empty());
    const Point cornerA = corner;
    ASSERT_EQ(offsetChair->clips.size(), 1u);
    const int32_t centre = (offsetChair->screenRect.left + offsetChair->screenRect.right) / 2 - cornerA.x;
    EXPECT_EQ(offsetChair->clips[0], (Rect{0, 0, centre + 3, 200}));
    a->ComputeScreenRect();
    for (const Point& p : drawnA) {
        EXPECT_TRUE(a->screenRect.contains(p)) << p.x << "," << p.y;
        EXPECT_TRUE(MobileDraw::HitTest(a, p.x, p.y)) << p.x << "," << p.y;
    }
    int misses = 0;
    for (int32_t y = cornerA.y; y < cornerA.y + 200; y += 3)
        for (int32_t x = cornerA.x; x < cornerA.x + 120; x += 3)
            if (std::find(drawnA.begin(), drawnA.end(), Point{x, y}) == drawnA.end())
                misses += MobileDraw::HitTest(a, x, y) ? 0 : 1;
    EXPECT_GT(misses, 0);
    EXPECT_FALSE(MobileDraw::HitTest(a, cornerA.x, cornerA.y));

    // 2896 is north only too, with no offset: the same picture 8 rows higher.
    TestChair* plain = Chair(2896, 20, 20);
    CMobile* b = Sitter(0, 20, 20);
    std::vector<Point> drawnB = Drawn(b);
    const MobilePose::Anchor aa = MobilePose::AnchorOf(a), ab = MobilePose::AnchorOf(b);
    ASSERT_EQ(drawnA.size(), drawnB.size());
    for (size_t i = 0; i < drawnA.size(); ++i) {
        EXPECT_EQ(drawnA[i].x - aa.x, drawnB[i].x - ab.x);
        EXPECT_EQ(drawnA[i].y - aa.baseY, drawnB[i].y - ab.baseY + 8);
    }
    EXPECT_EQ(plain->clips.size(), 1u);  // overlap 1
}

TEST_F(ChairSitTest, HiddenSittersAreNotDrawnAndClipsHold) {
    Chair(2895, 10, 10);
    CMobile* m = Sitter(4, 10, 10);
    const std::vector<Point> all = Drawn(m);
    ASSERT_FALSE(all.empty());
    // A clip smaller than the picture: nothing outside it changes.
    const Rect clip{50, 60, 62, 140};
    Drawn(m, clip);
    canvas->canvas.expectUnchangedOutside(clip, kFill, "seated picture");

    m->serverFlags = 0x80;
    EXPECT_TRUE(Drawn(m).empty());
    m->ComputeScreenRect();
    const MobilePose::Anchor a = MobilePose::AnchorOf(m);
    EXPECT_EQ(m->screenRect, (Rect{a.x, a.baseY, a.x, a.baseY}));
}

}  // namespace
