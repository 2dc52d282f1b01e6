/*
 * Checks how mobiles and corpses are drawn: which action and frame is picked, where the picture
 * lands, how hues and worn items are applied, and which pixels count as a hit. The fixture
 * registers forged animations and tile data, makes mobiles with their cell keys already set, and
 * aims a small canvas at an anchor. Tests mostly call the draw directly and read single pixels,
 * whose marks and hues tell what was drawn. Facings 0 to 2 are mirrored pictures of stored
 * facings, which the column arithmetic relies on. Settings, death table, target mode and view
 * corner are global, so the fixture puts them back around a test.
 */
#include "scene/mobile_draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/files/config.h"
#include "forge/anim_files.h"
#include "scene/anim_frames.h"
#include "scene/item_painter.h"
#include "scene/mobile_pose.h"
#include "support/anim_source.h"
#include "support/scene_canvas.h"
#include "support/test_env.h"
#include "support/tile_items.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/mobile.h"
#include "world/targeting.h"
#include "world/tile_data.h"

namespace {

using MobilePose::Pick;

// Keeps the column key x - y + kW positive while y exceeds x by less than this; cell (100, 100)
// has column key 6144.
constexpr int32_t kW = 6144;
constexpr uint16_t kShirt = 0x1517, kLantern = 0xA22, kTwoHanded = 0x13FB, kSword = 0x13FF, kExceptional = 0x1F03;
constexpr uint16_t kBow = 0x13B2, kMount = 0x3EA0, kHair = 0x203B, kHelm = 8270;
constexpr uint16_t kFill = 0x7FFF;

// Recovers the action number from a group number. The group's size picks the body range; the
// remainder then drops the body, and the division drops the facing, since an action has five
// stored facings. In a range of 35 actions, 198 past the base is 198 % 175 = 23, which is action 4
// at stored facing 3.
int32_t ActionOf(const Pick& p) {
    const auto& r = AnimFrames::RangeOf(p.group >= 35000 ? 400 : p.group >= 22000 ? 200 : 0);
    return int32_t((p.group - r.base) % (r.actions * 5) / 5);
}

class MobileDrawTest : public ::testing::Test {
  protected:
    // The first member: the scene paints every item the fixture makes, until the last is gone.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        g_settings = Settings{};
        ClearDeathTableForTest();
        // These ids share the frame counts of the male body, so body and worn items have a picture
        // for the same actions. Actions without forged frames stay unregistered.
        for (uint16_t id : {forge::kForgedMaleBody, forge::kForgedFemaleBody, forge::kForgedShirtAnim,
                            forge::kForgedTwoHandedAnim, forge::kForgedLanternAnim, forge::kForgedHairAnim,
                            uint16_t(620), uint16_t(577), uint16_t(600), uint16_t(986)})
            for (int32_t action = 0; action < 35; ++action)
                if (int32_t n = forge::ForgedAnimFrames(forge::kForgedMaleBody, action)) anims.SetForged(id, action, n);
        // The creature has just these five actions, six frames each. It also serves as the mount's
        // picture, see kMount below.
        for (int32_t action : {0, 1, 2, 8, 12}) anims.SetForged(forge::kForgedCreatureBody, action, 6);
        // The arguments are graphic, tile flags, layer and animation id. The action choice depends
        // on the animation of what is worn, so 620, 577 and 600 matter more here than the graphics
        // they hang on.
        tiles.Set(kShirt, TileFlags::PartialHue, 5, forge::kForgedShirtAnim);
        tiles.Set(kLantern, TileFlags::LightSource, 2, forge::kForgedLanternAnim);
        tiles.Set(kTwoHanded, 0, 1, forge::kForgedTwoHandedAnim);
        tiles.Set(kSword, 0, 1, 620);
        tiles.Set(kExceptional, 0, 2, 577);
        tiles.Set(kBow, 0, 2, 600);
        tiles.Set(kMount, 0, 25, forge::kForgedCreatureBody);
        tiles.Set(kHair, 0, 11, forge::kForgedHairAnim);
        tiles.Set(kHelm, 0, 22, 0);
    }
    // Target mode and its reply are cleared before the mobiles are released. What a test made with
    // `new` is released here only if it is in `mobiles` or `loose`; a corpse has to be released by
    // its own test.
    void TearDown() override {
        SetTargetReply(nullptr);
        LeaveTargetMode();
        for (CMobile* m : mobiles) m->Release();
        for (CItemObj* i : loose) i->Release();
        ClearDeathTableForTest();
        g_settings = Settings{};
        DrawManager::SetViewCorner({0, 0});
    }
    CMobile* Make(uint32_t serial, uint16_t body, uint8_t direction, int32_t x = 100, int32_t y = 100) {
        auto* m = new CMobile(serial, body, 0);
        mobiles.push_back(m);
        Place(m, x, y);
        m->direction = direction;
        return m;
    }
    // Sets position and keys directly, without entering the draw list, so a test draws the object
    // by its own call. The keys give the anchor: for cell (100, 100) they are 6144 and 200, which
    // puts it at x = 6144 * 22 + 1 and y = 200 * 22 + 20 = 4420.
    static void Place(CContainerObj* o, int32_t x, int32_t y) {
        o->locX = int16_t(x), o->locY = int16_t(y);
        o->columnKey = x - y + kW;
        o->rowKey = x + y;
    }
    // The caller has to find an owner for the item: Wear equips it on a mobile, and a test that
    // does neither puts it in `loose`.
    CItemObj* Item(uint32_t serial, uint16_t graphic, uint16_t hue = 0) {
        auto* i = new CItemObj();
        i->serial = serial;
        i->graphic = graphic;
        i->hue = hue;
        return i;
    }
    CItemObj* Wear(CMobile* m, uint16_t graphic, int32_t layer, uint16_t hue = 0) {
        // The serial is built from layer and graphic, so items on one mobile differ: kShirt on
        // layer 5 gets 0x40051517. The same graphic on the same layer of another mobile gets the
        // same serial.
        CItemObj* i = Item(0x40000000u + uint32_t(graphic) + uint32_t(layer) * 0x10000, graphic, hue);
        EXPECT_TRUE(i->Equip(m, layer));
        return i;
    }
    // A canvas of 100 x 120 view pixels around the mobile's anchor; the view corner follows it.
    std::unique_ptr<mvtest::ScopedSceneCanvas> CanvasAt(Point anchor) {
        // Puts the anchor at canvas pixel (50, 90), which leaves room for the 60 rows of a body
        // above it. The view corner is global and stays after the canvas is gone, so a test has to
        // read it after this call, not before.
        const Point corner{anchor.x - 50, anchor.y - 90};
        DrawManager::SetViewCorner(corner);
        return std::make_unique<mvtest::ScopedSceneCanvas>(100, 120, kFill, corner);
    }
    static Point Anchor(CMobile* m) {
        const MobilePose::Anchor a = MobilePose::AnchorOf(m);
        return {a.x, a.baseY};
    }

    mvtest::ScopedSteppedClock clock;
    mvtest::ScopedAnimSource anims;
    mvtest::ScopedTileItems tiles;
    std::vector<CMobile*> mobiles;
    std::vector<CItemObj*> loose;
};

TEST_F(MobileDrawTest, ActionChoiceTable) {
    // Each row dresses a fresh mobile, so nothing worn carries over from the row before. The same
    // mobile can give different actions for different pictures: with a lantern the body stands in
    // 4, while the lantern's own animation uses 0 at peace and 2 at war.
    struct Case {
        const char* what;
        uint16_t body;
        bool moving, running, war;
        uint16_t layer1, layer2, mount;  // graphics worn (0: none)
        int32_t animId;  // 0: the body
        int32_t action;
    } cases[] = {
        {"human at peace", 400, false, false, false, 0, 0, 0, 0, 4},
        {"human at war", 400, false, false, true, 0, 0, 0, 0, 7},
        {"two-handed 621 at war", 400, false, false, true, kTwoHanded, 0, 0, 0, 8},
        {"one-handed 620 at war", 400, false, false, true, kSword, 0, 0, 0, 7},
        {"ghost at war stands in peace", 402, false, false, true, 0, 0, 0, 0, 4},
        {"mounted standing", 400, false, false, false, 0, 0, kMount, 0, 25},
        {"mounted walking", 400, true, false, false, 0, 0, kMount, 0, 23},
        {"mounted running", 400, true, true, false, 0, 0, kMount, 0, 24},
        {"walking with 577", 400, true, false, false, 0, kExceptional, 0, 0, 0},
        {"walking with 600", 400, true, false, false, 0, kBow, 0, 0, 1},
        {"running with 600", 400, true, true, false, 0, kBow, 0, 0, 3},
        {"running empty-handed", 400, true, true, false, 0, 0, 0, 0, 2},
        {"walking at war", 400, true, false, true, 0, 0, 0, 0, 15},
        {"the lantern itself, at peace", 400, false, false, false, 0, kLantern, 0, forge::kForgedLanternAnim, 0},
        {"the lantern itself, at war", 400, false, false, true, 0, kLantern, 0, forge::kForgedLanternAnim, 2},
        {"body beside a lantern", 400, false, false, false, 0, kLantern, 0, 0, 4},
        {"animation 574 standing", 400, false, false, false, 0, 0, 0, 574, 0},
        {"creature 13 standing", 13, false, false, false, 0, 0, 0, 0, 8},
        {"creature 20 standing", 20, false, false, false, 0, 0, 0, 0, 1},
        {"creature 4 running", 4, true, true, false, 0, 0, 0, 0, 19},
        {"creature 20 running", 20, true, true, false, 0, 0, 0, 0, 0},
        {"bird 160 standing", 160, false, false, false, 0, 0, 0, 0, 2},
        {"bird 160 running", 160, true, true, false, 0, 0, 0, 0, 1},
        {"beast 200 walking", 200, true, false, false, 0, 0, 0, 0, 0},
        {"beast 200 standing", 200, false, false, false, 0, 0, 0, 0, 2},
    };
    uint32_t serial = 10;
    for (const Case& c : cases) {
        CMobile* m = Make(serial++, c.body, 4);
        m->moving = c.moving;
        m->running = c.running;
        m->warMode = c.war;
        if (c.layer1) Wear(m, c.layer1, 1);
        if (c.layer2) Wear(m, c.layer2, 2);
        if (c.mount) Wear(m, c.mount, 25);
        // A nonzero `animId` asks for the action of a worn picture on this mobile; 0 asks for that
        // of the body it is drawn with.
        const Pick p = MobilePose::SelectFor(m, c.animId ? c.animId : MobilePose::DrawnBody(m->graphic));
        EXPECT_EQ(ActionOf(p), c.action) << c.what;
    }
}

TEST_F(MobileDrawTest, FramesFollowTheCounterAndExplicitActions) {
    CMobile* m = Make(2, 400, 4);
    m->moving = 1;
    struct Case {
        int32_t counter, frame;
    } steps[] = {{0, 0}, {1, 1}, {8, 8}, {9, 0}, {10, 1}, {-1, int32_t(0xFFFFFFFFu % 9)}};
    for (const Case& s : steps) {
        m->frameCounter = s.counter;
        EXPECT_EQ(MobilePose::SelectFor(m, 400).frame, s.frame) << s.counter;
    }
    // An action playing: its frame; the death bit is masked; above 34 it is action 0 frame 0.
    m->PlayAnimation(0x95, 5, 0, 1, 0, 0);
    m->anim.frame = 3;
    EXPECT_EQ(ActionOf(MobilePose::SelectFor(m, 400)), 21);
    EXPECT_EQ(MobilePose::SelectFor(m, 400).frame, 3);
    // The stored frame is still 3 here, so the fallback must replace the frame as well as the
    // action.
    m->anim.action = 40;
    EXPECT_EQ(ActionOf(MobilePose::SelectFor(m, 400)), 0);
    EXPECT_EQ(MobilePose::SelectFor(m, 400).frame, 0);
    m->StopAction();
}

TEST_F(MobileDrawTest, EachFacingDrawsItsStoredFacingAtTheAnchor) {
    // The forged frame marks its stored facing on its top row at trunk column `stored`; the trunk
    // starts 10 left of the anchor, so mirrored the mark lands at anchor + 9 - stored.
    const int32_t stored[8] = {3, 2, 1, 0, 1, 2, 3, 4};
    for (uint8_t d = 0; d < 8; ++d) {
        CMobile* m = Make(20 + d, 400, d);
        const Point a = Anchor(m);
        auto c = CanvasAt(a);
        m->ComputeScreenRect();
        m->DrawClip({0, 0, 100, 120});
        const bool mirrored = d < 3;
        const int32_t x = mirrored ? a.x + 9 - stored[d] : a.x - 10 + stored[d];
        const Point corner = DrawManager::ViewCorner();
        const uint16_t mark = forge::ForgedAnimPalette(400)[forge::kAnimFacingMark];
        EXPECT_EQ(c->canvas.at(x - corner.x, a.y - 60 - corner.y), mark) << "direction " << int(d);
        // Counts the mark's colour along the whole row, so a picture drawn twice, or once plain
        // and once mirrored, fails even if the expected pixel is right.
        int marks = 0;
        for (int32_t px = 0; px < 100; ++px) marks += c->canvas.at(px, a.y - 60 - corner.y) == mark;
        EXPECT_EQ(marks, 1) << "direction " << int(d);
    }
}

TEST_F(MobileDrawTest, RectanglesAndTheCellShift) {
    // Body 400 at the anchor: 20 wide from 10 left, 60 tall, grown by 30 for the shadow.
    CMobile* m = Make(2, 400, 4);
    m->ComputeScreenRect();
    const Point a = Anchor(m);
    EXPECT_EQ(m->screenRect, (Rect{a.x - 10, a.y - 60, a.x + 10 + 30, a.y}));
    // The rectangle reaches 40 pixels right of the anchor, which rounds to the nearest 44-pixel
    // cell step: 62 / 44 = 1.
    EXPECT_EQ(m->cellShift, (40 + 22) / 44);
    EXPECT_EQ(m->anchorRowY, (100 + 100) * 22 + 20);

    // Not drawn, or nothing in the data: an empty rectangle at the anchor.
    for (uint16_t body : {uint16_t(2000), uint16_t(300)}) {
        CMobile* n = Make(body, body, 4);
        n->ComputeScreenRect();
        const Point na = Anchor(n);
        EXPECT_EQ(n->screenRect, (Rect{na.x, na.y, na.x, na.y})) << body;
        EXPECT_EQ(n->cellShift, 0);
        auto c = CanvasAt(na);
        n->DrawClip({0, 0, 100, 120});
        // The area allowed to change is empty, so the whole canvas must keep its fill.
        c->canvas.expectUnchangedOutside({}, kFill, "no picture");
    }
    // A body without a shadow is not grown; the mount widens by half its width again.
    CMobile* rider = Make(3, 400, 4);
    Wear(rider, kMount, 25);
    rider->ComputeScreenRect();
    const Point ra = Anchor(rider);
    // The mount is wider than the rider and sets the left edge. Both ways of growing meet at +40
    // on the right: the mount's 40 pixels from -20 become 60, and the body's 10 get 30 for the
    // shadow.
    EXPECT_EQ(rider->screenRect.left, ra.x - 20);
    EXPECT_EQ(rider->screenRect.right, ra.x + 40);  // 40 * 1.5 from its left, and the body's shadow
}

TEST_F(MobileDrawTest, NotorietyHues) {
    // Values outside 1 to 6 give no hue, except that 105 is answered like 5. A missing mobile also
    // gives 0, so callers need no check of their own.
    struct Case {
        int32_t notoriety;
        uint16_t hue;
    } cases[] = {{0, 0}, {1, 89}, {2, 63}, {3, 946}, {4, 946}, {5, 144}, {6, 34}, {7, 0}, {105, 144}, {-1, 0}};
    CMobile* m = Make(2, 400, 4);
    for (const Case& c : cases) {
        m->notoriety = c.notoriety;
        EXPECT_EQ(MobilePose::GetNotorietyHue(m), c.hue) << c.notoriety;
    }
    EXPECT_EQ(MobilePose::GetNotorietyHue(nullptr), 0);
}

// Stands in for the scene's answer to which mobile is under the mouse; a test sets `on` to choose
// it.
class HighlightHooks : public MobilePose::SceneMobileHooks {
  public:
    CMobile* OnMobile() override { return on; }
    CMobile* on = nullptr;
};

TEST_F(MobileDrawTest, HuesOfBodyAndItems) {
    // A hue entry made here holds its base value plus the colour index, so a pixel of 0x0100 + 18
    // shows both which hue was used and that the grey was looked up in it. 995 and 63 are the hues
    // the draw picks by itself, for hidden and for highlighted.
    mvtest::ScopedHue hidden(995, 0x0040);
    mvtest::ScopedHue own(7, 0x0100);
    mvtest::ScopedHue shirtHue(8, 0x0200);
    mvtest::ScopedHue highlight(63, 0x0300);
    HighlightHooks hooks;
    MobilePose::SetSceneMobileHooks(&hooks);
    auto* player = new CPlayerMobile(1, 400, 0);
    mobiles.push_back(player);
    // The grey trunk shows the hue (colour 18 of the entry); the shirt's grey too, through its
    // partial-hue tile flag.
    struct Case {
        const char* what;
        uint8_t flags;
        bool ghostPlayer, targeting, highlighted;
        uint16_t body, shirt;
    } cases[] = {
        {"own hues", 0, false, false, false, 0x0100 + 18, 0x0200 + 18},
        {"hidden", 0x80, false, false, false, 0x0040 + 18, 0x0040 + 18},
        {"the player is a ghost", 0, true, false, false, 0x0040 + 18, 0x0040 + 18},
        {"highlighted while targeting", 0, false, true, true, 0x0300 + 18, 0x0300 + 18},
        {"under the mouse, not targeting", 0, false, false, true, 0x0100 + 18, 0x0200 + 18},
    };
    uint32_t serial = 40;
    for (const Case& c : cases) {
        player->graphic = c.ghostPlayer ? 402 : 400;
        if (c.targeting) EnterTargetMode();
        CMobile* m = Make(serial++, 400, 4);
        m->hue = 7;
        // Notoriety 2 has hue 63, the one registered as `highlight` above.
        m->notoriety = 2;
        m->serverFlags = c.flags;
        Wear(m, kShirt, 5, 8);
        hooks.on = c.highlighted ? m : nullptr;
        const Point a = Anchor(m);
        auto canvas = CanvasAt(a);
        m->ComputeScreenRect();
        m->DrawClip({0, 0, 100, 120});
        const Point corner = DrawManager::ViewCorner();
        // Row 50 above the anchor: the shirt (26 tall) does not reach it; row 10 above: it does.
        EXPECT_EQ(canvas->canvas.at(a.x - 8 - corner.x, a.y - 50 - corner.y), c.body) << c.what;
        EXPECT_EQ(canvas->canvas.at(a.x - 8 - corner.x, a.y - 10 - corner.y), c.shirt) << c.what;
        // Target mode is global, so it ends with each case; otherwise the last one would be drawn
        // highlighted.
        LeaveTargetMode();
    }
    // `hooks` is local to this test, so the draw must let go of it before it is destroyed.
    MobilePose::SetSceneMobileHooks(nullptr);
}

TEST_F(MobileDrawTest, LayerOrderDependsOnTheFacing) {
    // Two items over the same pixels, in layers 2 and 20: facings 0, 6, 7 draw 20 last; the
    // others draw 2 last.
    mvtest::ScopedHue a(20, 0x0100);
    mvtest::ScopedHue b(21, 0x0200);
    // Both items use one animation, so they cover the same pixels and only the hue of the later
    // one remains visible.
    tiles.Set(0x100, 0, 2, forge::kForgedShirtAnim);
    tiles.Set(0x101, 0, 20, forge::kForgedShirtAnim);
    for (uint8_t d = 0; d < 8; ++d) {
        CMobile* m = Make(60 + d, 400, d);
        Wear(m, 0x100, 2, 20);
        Wear(m, 0x101, 20, 21);
        const Point an = Anchor(m);
        auto canvas = CanvasAt(an);
        m->ComputeScreenRect();
        m->DrawClip({0, 0, 100, 120});
        const bool twentyLast = d == 0 || d == 6 || d == 7;
        // Mirroring maps trunk column c from anchor - 10 + c to anchor + 9 - c, so column 5 is
        // read at +4 or at -5.
        const int32_t x = d < 3 ? an.x + 9 - 5 : an.x - 10 + 5;  // trunk column 5, either way
        const Point corner = DrawManager::ViewCorner();
        EXPECT_EQ(canvas->canvas.at(x - corner.x, an.y - 10 - corner.y), twentyLast ? 0x0200 + 18 : 0x0100 + 18)
            << "facing " << int(d);
    }
}

TEST_F(MobileDrawTest, CoveredLayersHairUnderAFullHelmAndTheBeltAreSkipped) {
    CItemObj* layers[30] = {};
    CItemObj robe, helm, plain;
    helm.graphic = kHelm;
    plain.graphic = 1;
    // Layer 24 covers 3 and 4 but not 5. Layer 22 covers 13 and 19 with either item, but hair on
    // layer 11 only when the item is graphic 8270. An empty covering layer covers nothing.
    struct Case {
        int32_t layer;
        int32_t coverLayer;
        CItemObj* cover;
        bool covered;
    } cases[] = {{3, 24, &robe, true},    {4, 24, &robe, true},   {5, 24, &robe, false},  {11, 22, &helm, true},
                 {11, 22, &plain, false}, {13, 22, &plain, true}, {19, 22, &plain, true}, {3, 0, nullptr, false}};
    for (const Case& c : cases) {
        // The array is shared by the cases, so a cover left from the one before would change the
        // answer.
        std::fill(std::begin(layers), std::end(layers), nullptr);
        if (c.cover) layers[c.coverLayer] = c.cover;
        EXPECT_EQ(MobilePose::IsLayerCovered(c.layer, layers, 30), c.covered) << c.layer;
    }
    // Hair under graphic 8270 is not drawn; without it, it is.
    for (bool withHelm : {false, true}) {
        CMobile* m = Make(withHelm ? 80 : 81, 400, 4);
        Wear(m, kHair, 11, 0);
        if (withHelm) Wear(m, kHelm, 22, 0);
        const Point an = Anchor(m);
        auto canvas = CanvasAt(an);
        m->DrawClip({0, 0, 100, 120});
        // The hair's arm (a coloured run on its top rows, 13 columns right of its left edge).
        const Point corner = DrawManager::ViewCorner();
        const uint16_t hair = forge::ForgedAnimPalette(forge::kForgedHairAnim)[forge::kAnimColourIndex];
        EXPECT_EQ(canvas->canvas.at(an.x - 10 + 12 - corner.x, an.y - 8 - corner.y) == hair, !withHelm);
    }
}

// A creature whose picture reaches 100 pixels below its anchor row: the corpse of it gets three
// components (bands of 44, 44 and 12), each drawing its band; the corpse itself stops at the row.
TEST_F(MobileDrawTest, BandsBelowTheAnchorRowGoToComponents) {
    DrawManager::clearMap();
    // The frame is 8 wide and 140 tall and is filled from 40 rows above the anchor to 100 below
    // it. The runs give their rows relative to the anchor, from -40 to 99.
    forge::AnimFrameSpec tall{true, 4, -100, 8, 140, {}};
    for (int r = -40; r < 100; ++r) tall.runs.push_back({r, -4, std::vector<uint8_t>(8, 2)});
    for (int32_t facing = 0; facing < 5; ++facing)
        anims.Set(forge::ForgedAnimGroup(200, 8, facing),
                  forge::AnimEntryBytes(forge::ForgedAnimPalette(200), {tall, tall, tall, tall, tall, tall}));
    auto* corpse = new CCorpse(0x40000100, 8198);
    // A corpse keeps the body it shows in `amount`, here the creature whose tall picture was just
    // registered.
    corpse->amount = 200;
    corpse->direction = 4;
    corpse->locX = 100, corpse->locY = 100;
    // Entering the draw list computes the rectangle and creates the components, so body and
    // direction must be set before it.
    corpse->AddToDrawList();
    const int32_t row = corpse->anchorRowY;
    EXPECT_EQ(corpse->screenRect.bottom, row + 100);
    std::vector<Rect> bands;
    std::vector<Point> cells;
    for (CBigMobComponent* c = corpse->bigMobComponents; c; c = c->nextMobComp) {
        bands.push_back({0, c->bandTop, 0, c->bandBottom});
        cells.push_back({c->locX, c->locY});
    }
    ASSERT_EQ(bands.size(), 3u);
    // The component list has no order that this test relies on. Bands are sorted by height and
    // cells by x, which puts the upper band beside the nearer cell.
    std::sort(bands.begin(), bands.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
    std::sort(cells.begin(), cells.end(), [](Point a, Point b) { return a.x < b.x; });
    const int32_t heights[3] = {44, 44, 12};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bands[size_t(i)].top, row + 44 * i);
        EXPECT_EQ(bands[size_t(i)].height(), heights[i]);
        // One step in both x and y adds 2 to the row key and moves 44 pixels down, one band. The
        // cell shift is added to x and taken from y, so it moves sideways and leaves the row
        // alone.
        EXPECT_EQ(cells[size_t(i)].x, corpse->locX + corpse->cellShift + i + 1);
        EXPECT_EQ(cells[size_t(i)].y, corpse->locY - corpse->cellShift + i + 1);
    }
    // Drawn as itself it stops at the anchor row; the second component draws rows 44..87 only.
    const Point corner{corpse->screenRect.left - 10, row - 60};
    DrawManager::SetViewCorner(corner);
    {
        mvtest::ScopedSceneCanvas s(40, 200, kFill, corner);
        corpse->DrawClip({0, 0, 40, 200});
        const int32_t x = corpse->columnKey * 22 + 1 - corner.x;
        // The last row above the anchor row is drawn and the row itself is not: it belongs to the
        // first band.
        EXPECT_NE(s.canvas.at(x, row - 1 - corner.y), kFill);
        EXPECT_EQ(s.canvas.at(x, row - corner.y), kFill);
    }
    {
        // A fresh canvas, so that pixels of the corpse's own draw are not taken for the
        // component's.
        mvtest::ScopedSceneCanvas s(40, 200, kFill, corner);
        CBigMobComponent* second = nullptr;
        for (CBigMobComponent* c = corpse->bigMobComponents; c; c = c->nextMobComp)
            if (c->bandTop == row + 44) second = c;
        ASSERT_NE(second, nullptr);
        second->DrawClip({0, 0, 40, 200});
        s.canvas.expectUnchangedOutside({0, row + 44 - corner.y, 40, row + 88 - corner.y}, kFill, "band");
        const int32_t x = corpse->columnKey * 22 + 1 - corner.x;
        EXPECT_NE(s.canvas.at(x, row + 44 - corner.y), kFill);
    }
    corpse->Release();
}

// While a human dies it is drawn in its death action wearing what its corpse holds, and the
// corpse is not drawn until the death table lets it go.
TEST_F(MobileDrawTest, TheDyingHumanWearsItsCorpsesItems) {
    mvtest::ScopedHue shirtHue(8, 0x0200);
    DrawManager::clearMap();
    CMobile* m = Make(0x55, 400, 4);
    auto* corpse = new CCorpse(0x40000200, 8198);
    corpse->amount = 400;
    corpse->direction = 4;
    Place(corpse, 100, 100);
    CItemObj* shirt = Item(0x40000201, kShirt, 8);
    loose.push_back(shirt);
    // The corpse refers to the shirt by its serial. The shirt is not equipped on anyone, which is
    // why `loose` keeps it for release.
    ASSERT_TRUE(corpse->SetLayerSerial(5, shirt->serial));
    // Puts the corpse into the death table and starts the death action, which is why the frame is
    // chosen only after it.
    m->Die(corpse->serial, 1);
    ASSERT_TRUE(IsInDeathTable(corpse->serial, 0));
    m->anim.frame = 2;

    const Point a = Anchor(m);
    const Point corner = DrawManager::ViewCorner();
    auto canvas = CanvasAt(a);
    // Read after CanvasAt, which has just moved the view corner to this mobile.
    const Point c2 = DrawManager::ViewCorner();
    (void)corner;
    m->ComputeScreenRect();
    m->DrawClip({0, 0, 100, 120});
    // Death action 21 frame 2 (its frame mark), and the corpse's shirt on it.
    const uint16_t frameMark = forge::ForgedAnimPalette(400)[forge::kAnimFrameMark];
    EXPECT_EQ(canvas->canvas.at(a.x - 10 + 2 - c2.x, a.y - 59 - c2.y), frameMark);
    // The mobile itself wears nothing, so this hue can only come from the shirt registered with
    // the corpse.
    EXPECT_EQ(canvas->canvas.at(a.x - 8 - c2.x, a.y - 10 - c2.y), 0x0200 + 18);
    EXPECT_EQ(ActionOf(MobilePose::SelectFor(m, 400)), 21);

    // The corpse waits for the death table.
    {
        mvtest::ScopedSceneCanvas s(100, 120, kFill, c2);
        corpse->ComputeScreenRect();
        corpse->DrawClip({0, 0, 100, 120});
        s.canvas.expectUnchangedOutside({}, kFill, "corpse of a dying mobile");
        // Nothing else changes between the two draws, so the death table alone must be what held
        // the corpse back.
        ClearDeathTableForTest();
        corpse->DrawClip({0, 0, 100, 120});
        // Pose 21 frame 5: its frame mark at trunk column 5.
        EXPECT_EQ(s.canvas.at(a.x - 10 + 5 - c2.x, a.y - 59 - c2.y), frameMark);
        EXPECT_EQ(s.canvas.at(a.x - 8 - c2.x, a.y - 10 - c2.y), 0x0200 + 18);
    }
    m->StopAction();
    corpse->Release();
}

TEST_F(MobileDrawTest, PickingFollowsTheDrawnPixels) {
    CMobile* m = Make(2, 400, 0);  // facing 0: stored 3 mirrored
    Wear(m, kTwoHanded, 1, 0);
    const Point a = Anchor(m);
    struct Case {
        // Mirroring turns offset c into -1 - c, so the trunk from -10 to -3 covers +2 to +9. The
        // row at the anchor is already outside, as the frame ends one row above it. At row -40 the
        // hits left of the anchor come from the worn item alone.
        Point at;
        bool hit;
    } cases[] = {
        {{a.x + 9, a.y - 1}, true},  // the mirrored trunk: 8 columns left of anchor + 10
        {{a.x + 2, a.y - 1}, true},    {{a.x + 1, a.y - 1}, false}, {{a.x + 9, a.y}, false},  // below the frame
        {{a.x - 9, a.y - 40}, true},  // the two-handed item's trunk, mirrored (18..21 -> -12..-9)
        {{a.x - 13, a.y - 40}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MobileDraw::HitTest(m, c.at.x, c.at.y), c.hit) << c.at.x - a.x << "," << c.at.y - a.y;
    // Body 2000 has no picture, so even the pixel just above its anchor misses.
    CMobile* far = Make(3, 2000, 0);
    EXPECT_FALSE(MobileDraw::HitTest(far, Anchor(far).x, Anchor(far).y - 1));
    EXPECT_FALSE(MobileDraw::HitTest(nullptr, 0, 0));

    auto* corpse = new CCorpse(0x40000300, 8198);
    corpse->amount = 400;
    // Facing 3 uses stored facing 0 unmirrored, so the trunk's left edge is at anchor - 10 and the
    // pixel left of it misses.
    corpse->direction = 3;  // unmirrored
    Place(corpse, 100, 100);
    const int32_t cx = corpse->columnKey * 22 + 1, cy = corpse->rowKey * 22 + 20;
    EXPECT_TRUE(MobileDraw::HitTestCorpse(corpse, cx - 10, cy - 1));
    EXPECT_FALSE(MobileDraw::HitTestCorpse(corpse, cx - 11, cy - 1));
    // The same pixel misses once the corpse shows a body without a picture, so the hit depends on
    // the frame and not on the cell.
    corpse->amount = 1000;
    EXPECT_FALSE(MobileDraw::HitTestCorpse(corpse, cx - 10, cy - 1));
    corpse->Release();
}

}  // namespace
