/*
 * Checks which items drop out of the picture because of roofs, the ground clip, covering floors
 * and foliage in front of the player. The tests place statics, land and mobiles around a player on
 * one fixed cell, then either let updateRoofClip work out the levels and the faded foliage or
 * write the levels into DrawManager::Clip() by hand, and ask the items through IsCulled. The map,
 * the clip and the player pointer are shared by the whole program, so the fixture resets them
 * around each test. Items must be in the draw lists before they are asked, since one outside them
 * counts as culled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/draw_manager.h"
#include "scene/item_painter.h"
#include "support/draw_items.h"
#include "support/tile_items.h"
#include "support/world_hooks.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace {

// Graphics of the roofed house and the trees; their tile data is set per test.
constexpr uint16_t kFloor = 600, kRoof = 601, kRoofSurface = 602, kNoFloor = 603, kPlain = 604, kInternal = 605,
                   kBush = 606;
// kTreeB is one graphic above kTreeA and kTreeC three above it; the foliage test relies on this
// spacing.
constexpr uint16_t kTreeA = 3400, kTreeB = 3401, kTreeC = 3403;  // one group, 3397..3404
constexpr int32_t kPx = 32, kPy = 32;  // the player's cell

// Owns the player and the items the tests place, and gives the helpers that build them. The player
// is kept apart from the other items so that Clear can empty the surroundings between cases
// without losing it.
class CullingTest : public ::testing::Test {
  protected:
    // The first member: the scene paints every item the fixture makes, until the last is gone.
    mvtest::ScopedScenePainter painter_{SceneView::ItemPainter()};
    void SetUp() override {
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        DrawManager::SetViewCorner({0, 0});
        DrawManager::Clip() = {};
        // Flags come before any static is placed, because placing one decides by its flags whether
        // it enters the foliage list.
        tiles.Set(kFloor, TileFlags::Surface, 0, 0);
        tiles.Set(kRoof, TileFlags::Roof, 0, 0);
        tiles.Set(kRoofSurface, TileFlags::Roof | TileFlags::Surface, 0, 0);
        tiles.Set(kNoFloor, TileFlags::Surface | TileFlags::Bit4, 0, 0);
        tiles.Set(kPlain, 0, 0, 0);
        tiles.Set(kInternal, TileFlags::Internal, 0, 0);
        for (uint16_t g : {kBush, kTreeA, kTreeB, kTreeC}) tiles.Set(g, TileFlags::Foliage, 0, 0);
        player = new CPlayerMobile(0x77, 400, 0);
        player->locX = kPx, player->locY = kPy;
        player->AddToDrawList();
        // Set after the player has entered the lists, so that nothing done on entry can replace
        // this rectangle. The foliage test measures overlap against it.
        player->screenRect = {0, 0, 40, 80};
    }
    void TearDown() override {
        for (CDrawItem* item : owned) delete item;
        delete player;
        // The global would otherwise still point at the player deleted just above.
        pPlayerObject = nullptr;
        DrawManager::clearMap();
        DrawManager::Clip() = {};
    }
    // A static placed in the world (and so in the foliage list when it is foliage).
    CObj* Static(uint16_t graphic, int32_t x, int32_t y, int32_t z, Rect rect = {}) {
        CObj* o = new CObj;
        o->graphic = graphic;
        o->PlaceInWorld(x, y, z);
        // Assigned last for the same reason as the player's: the test's rectangle must be the one
        // that stays.
        o->screenRect = rect;
        owned.push_back(o);
        return o;
    }
    CLandTile* Land(int32_t x, int32_t y, int32_t z) {
        auto* land = new CLandTile;
        land->Setup(3, x, y, z);
        land->AddToDrawList();
        owned.push_back(land);
        return land;
    }
    CMobile* Mobile(int32_t x, int32_t y, int32_t z) {
        // The first argument grows with the number of owned items, so mobiles alive together get
        // different values, all above the player's 0x77.
        auto* m = new CMobile(uint32_t(0x100 + owned.size()), 400, 0);
        m->locX = int16_t(x), m->locY = int16_t(y), m->z = int16_t(z);
        m->AddToDrawList();
        owned.push_back(m);
        return m;
    }
    // Cases in a loop share one map, so pieces of the previous case must go before the next is
    // built. The pointers are dropped as well, or TearDown would delete the items twice.
    void Clear() {
        for (CDrawItem* item : owned) delete item;
        owned.clear();
    }

    mvtest::ScopedRecordingScene scene;
    mvtest::ScopedTileItems tiles;
    CPlayerMobile* player = nullptr;
    // Whatever a test creates with new belongs here, including tiles it builds without a helper.
    std::vector<CDrawItem*> owned;
};

TEST_F(CullingTest, RoofLevelFromTheFloorOverHeadAndTheRoofInFront) {
    struct Piece {
        int32_t dx, dy, z;
        uint16_t graphic;
    };
    struct Case {
        const char* what;
        int32_t playerZ;
        std::vector<Piece> pieces;
        // roof is the level used for culling and found the level before it is raised to head room,
        // 16 above the player. With the player at 0, a floor at 15 gives found 15 and roof 16; a
        // floor at 14 leaves both at 127, which means no roof.
        int32_t roof, found;
    } cases[] = {
        {"nothing over the player", 0, {{0, 0, 10, kFloor}, {1, 1, 40, kPlain}}, 127, 127},
        {"a floor 20 up", 0, {{0, 0, 20, kFloor}, {0, 0, 30, kFloor}}, 20, 20},
        {"a floor 15 up is raised to head room", 0, {{0, 0, 15, kFloor}}, 16, 15},
        {"14 up is not over the head", 0, {{0, 0, 14, kFloor}}, 127, 127},
        {"a roof piece over the head is no floor", 0, {{0, 0, 20, kRoof}}, 127, 127},
        {"a roof with a surface is", 0, {{0, 0, 20, kRoofSurface}}, 20, 20},
        {"neither foliage nor bit 4 is a floor", 0, {{0, 0, 20, kBush}, {0, 0, 25, kNoFloor}}, 127, 127},
        {"a roof in front", 0, {{1, 1, 30, kRoof}}, 30, 30},
        {"a roof in front with a surface is none", 0, {{1, 1, 30, kRoofSurface}}, 127, 127},
        {"pieces 5 apart join, the lowest counts",
         0,
         {{1, 1, 30, kRoof}, {2, 1, 35, kRoof}, {3, 1, 30, kRoof}, {3, 2, 25, kRoof}, {3, 3, 20, kRoof}},
         20,
         20},
        {"pieces 7 apart do not", 0, {{1, 1, 30, kRoof}, {2, 1, 23, kRoof}, {0, 1, 37, kRoof}}, 30, 30},
        {"a gap ends the roof", 0, {{1, 1, 30, kRoof}, {3, 1, 25, kRoof}}, 30, 30},
        {"the roof in front under the floor", 10, {{0, 0, 40, kFloor}, {1, 1, 30, kRoof}, {2, 1, 28, kRoof}}, 28, 28},
        {"the roof in front over the floor", 0, {{0, 0, 20, kFloor}, {1, 1, 30, kRoof}}, 20, 20},
    };
    for (const Case& c : cases) {
        Clear();
        // Height takes part in the order within a cell, so the player leaves the lists before z
        // changes and enters again afterwards, at the place that fits the new height.
        player->RemoveFromDrawList();
        player->z = int16_t(c.playerZ);
        player->AddToDrawList();
        for (const Piece& p : c.pieces) Static(p.graphic, kPx + p.dx, kPy + p.dy, p.z);
        // Each case starts from no roof, not from the level the previous case left behind.
        DrawManager::Clip().roofLevel = DrawManager::Clip().roofLevelBeforeHead = 127;
        DrawManager::updateRoofClip();
        EXPECT_EQ(DrawManager::Clip().roofLevel, c.roof) << c.what;
        EXPECT_EQ(DrawManager::Clip().roofLevelBeforeHead, c.found) << c.what;
    }
}

TEST_F(CullingTest, TheViewIsRedrawnOnlyWhenTheLevelChanges) {
    Static(kFloor, kPx, kPy, 20);
    DrawManager::updateRoofClip();
    EXPECT_EQ(scene.invalidated, 1);
    DrawManager::updateRoofClip();
    EXPECT_EQ(scene.invalidated, 1);
    // A player outside the lists finds no roof and redraws nothing.
    player->RemoveFromDrawList();
    DrawManager::updateRoofClip();
    EXPECT_EQ(DrawManager::Clip().roofLevel, 127);
    EXPECT_EQ(DrawManager::Clip().roofLevelBeforeHead, 127);
    // The level has gone from 20 back to 127, yet the count stays: this way out does not ask for a
    // redraw.
    EXPECT_EQ(scene.invalidated, 1);
}

// A static goes as soon as its z reaches a level: 20 is culled at roof 20 and 19 is not. A roof
// piece goes at any height once a roof level is set, as the one at 5 shows.
TEST_F(CullingTest, ObjectsAboveTheRoofOrTheGroundClipAreCulled) {
    struct Case {
        const char* what;
        uint16_t graphic;
        int32_t z, roof, groundClip, landZ;  // groundClip -1: off; landZ -128: no land
        bool culled;
    } cases[] = {
        {"no roof", kPlain, 50, 127, -1, -128, false},
        {"below the roof", kPlain, 19, 20, -1, -128, false},
        {"at the roof", kPlain, 20, 20, -1, -128, true},
        {"a roof piece below a set level", kRoof, 5, 20, -1, -128, true},
        {"a roof piece without a roof", kRoof, 5, 127, -1, -128, false},
        {"internal", kInternal, 0, 127, -1, -128, true},
        {"at the ground clip", kPlain, 10, 127, 10, -128, true},
        {"below the ground clip", kPlain, 9, 127, 10, 0, false},
        // Land of z 10 sorts before an object of z 9 (its key is z - 1).
        {"land before it at the level", kPlain, 9, 127, 10, 10, true},
        {"land before it below the level", kPlain, 9, 127, 10, 9, false},
        {"land at the level, clip off", kPlain, 9, 127, -1, 10, false},
    };
    for (const Case& c : cases) {
        Clear();
        if (c.landZ != -128) Land(kPx + 3, kPy, c.landZ);
        CObj* o = Static(c.graphic, kPx + 3, kPy, c.z);
        // The levels are written directly, without updateRoofClip, so these cases depend on
        // IsCulled alone.
        DrawManager::Clip().roofLevel = c.roof;
        DrawManager::Clip().groundClipOn = c.groundClip >= 0;
        DrawManager::Clip().groundClipLevel = c.groundClip;
        EXPECT_EQ(o->IsCulled(), c.culled) << c.what;
    }
    // Without a player, or outside the lists, nothing is drawn.
    Clear();
    CObj* o = Static(kPlain, kPx + 3, kPy, 0);
    DrawManager::Clip() = {};
    EXPECT_FALSE(o->IsCulled());
    o->RemoveFromDrawList();
    EXPECT_TRUE(o->IsCulled());
    o->AddToDrawList();
    // The fixture keeps its own pointer to the player, so the global can be emptied for one check
    // and then restored.
    pPlayerObject = nullptr;
    EXPECT_TRUE(o->IsCulled());
    pPlayerObject = player;
}

// Flat land is culled only above the level: at level 10, land at 10 stays and land at 11 goes. A
// static at 10 would already be gone.
TEST_F(CullingTest, LandUnderTheGroundClip) {
    DrawManager::Clip().groundClipOn = 1;
    DrawManager::Clip().groundClipLevel = 10;
    EXPECT_FALSE(Land(kPx, kPy + 2, 10)->IsCulled());
    EXPECT_TRUE(Land(kPx, kPy + 3, 11)->IsCulled());
    // With the level at 10, the tile goes only when neither of its triangles stays. {12, 0, 12,
    // 12} still has one low corner, but that does not save it.
    struct Case {
        int8_t corners[4];
        bool culled;
    } cases[] = {
        {{0, 0, 12, 0}, false},  // split left-right: the first triangle stays
        {{12, 0, 12, 12}, true},
        {{0, 0, 0, 0}, false},
        {{11, 11, 11, 11}, true},
    };
    for (const Case& c : cases) {
        auto* s = new CStretchedLandTile;
        s->Setup(3, kPx + 4, kPy, c.corners);
        s->AddToDrawList();
        owned.push_back(s);
        EXPECT_EQ(s->IsCulled(), c.culled)
            << int(c.corners[0]) << int(c.corners[1]) << int(c.corners[2]) << int(c.corners[3]);
        // Even the tile with all corners at 11 must show while the clip is off; it is switched on
        // again for the next case.
        DrawManager::Clip().groundClipOn = 0;
        EXPECT_FALSE(s->IsCulled());
        DrawManager::Clip().groundClipOn = 1;
    }
}

TEST_F(CullingTest, MobilesUnderAFiveCellFloorOrAboveTheRoofAreCulled) {
    const int32_t mx = kPx + 6, my = kPy;
    const Point cover[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};
    // Round -1 lays all five floor pieces and hides the mobile; rounds 0 to 4 leave out one piece
    // each, and a single gap is enough to show it.
    for (int32_t open = -1; open < 5; ++open) {
        Clear();
        CMobile* m = Mobile(mx, my, 0);
        for (int32_t i = 0; i < 5; ++i)
            if (i != open) Static(kFloor, mx + cover[i].x, my + cover[i].y, 20);
        // In the round that leaves out (1, 1) this is the only floor on that cell, so it proves
        // that 19 above the mobile is not enough where 20 is.
        Static(kFloor, mx + 1, my + 1, 19);  // too low to cover
        EXPECT_EQ(m->IsCulled(), open < 0) << "open cell " << open;
    }
    // A floor piece that is itself culled covers nothing.
    DrawManager::Clip().roofLevel = 20;
    Clear();
    CMobile* m = Mobile(mx, my, 0);
    // All five pieces lie at 20, which is the roof level, so they are culled themselves and the
    // mobile at 0 stays visible.
    for (const Point& c : cover) Static(kFloor, mx + c.x, my + c.y, 20);
    EXPECT_FALSE(m->IsCulled());
    m->z = 20;
    EXPECT_TRUE(m->IsCulled());  // at the roof level
    m->z = 0;
    DrawManager::Clip().roofLevel = 127;

    // Under ground: land before it higher than the level hides it (at the level does not).
    Clear();
    Land(mx, my, 10);
    m = Mobile(mx, my, 12);
    DrawManager::Clip().groundClipOn = 1;
    DrawManager::Clip().groundClipLevel = 10;
    // The mobile stands at 12, over the level of 10, and still shows: the land before it decides
    // here, not its own height.
    EXPECT_FALSE(m->IsCulled());
    DrawManager::Clip().groundClipLevel = 9;
    EXPECT_TRUE(m->IsCulled());
}

TEST_F(CullingTest, FoliageInFrontOfThePlayerFadesByTreeAndComesBack) {
    // The player's rectangle is (0, 0, 40, 80); its cell sum is 64.
    CObj* bush = Static(kBush, kPx + 1, kPy, 0, {30, 10, 60, 40});  // in front, overlapping
    CObj* behind = Static(kBush, kPx - 1, kPy, 0, {0, 0, 40, 40});  // behind the player
    CObj* edge = Static(kBush, kPx + 1, kPy + 1, 0, {40, 0, 80, 40});  // only touches
    // Only this piece touches the player; b fades with it because it is in the same group, on the
    // same anti-diagonal (cell sum 66), and one cell and one graphic away. c shares group and
    // diagonal, but its two cells do not match its three graphics.
    CObj* a = Static(kTreeA, kPx + 2, kPy, 0, {20, 20, 60, 60});  // overlaps the player
    CObj* b = Static(kTreeB, kPx + 3, kPy - 1, 0, {100, 0, 140, 40});  // one cell from a
    CObj* c = Static(kTreeC, kPx + 4, kPy - 2, 0, {140, 0, 180, 40});  // two cells, graphics 3 apart
    // Same graphic and rectangle as b, so its cell sum of 67 is what keeps it standing.
    CObj* other = Static(kTreeB, kPx + 2, kPy + 1, 0, {100, 0, 140, 40});  // another anti-diagonal
    // Placing items can record dirty rectangles too; clearing them leaves only those of the pass
    // to be counted.
    scene.dirty.clear();
    DrawManager::updateRoofClip();
    struct Want {
        CObj* object;
        const char* what;
        int hidden;
    } wants[] = {
        {bush, "bush", 1},      {behind, "behind", 0},  {edge, "edge", 0},   {a, "tree piece a", 1},
        {b, "tree piece b", 1}, {c, "tree piece c", 0}, {other, "other", 0},
    };
    for (const Want& w : wants) {
        EXPECT_EQ(w.object->foliageHidden, w.hidden) << w.what;
        EXPECT_EQ(w.object->IsCulled(), w.hidden != 0) << w.what;  // the cached answer
    }
    EXPECT_EQ(scene.dirty.size(), 3u);  // bush, a and b changed

    // Outside the roof pass the answer is the cache, whatever the rectangles do now.
    player->screenRect = {1000, 1000, 1040, 1080};
    EXPECT_TRUE(bush->IsCulled());
    // The player walked away: the next pass restores them and redraws their rectangles.
    scene.dirty.clear();
    // Only the player's rectangle has moved, not its cell, so the lost overlap alone brings the
    // foliage back.
    DrawManager::updateRoofClip();
    for (const Want& w : wants) EXPECT_EQ(w.object->foliageHidden, 0) << w.what;
    EXPECT_EQ(scene.dirty.size(), 3u);
    EXPECT_FALSE(bush->IsCulled());
}

// The graphics probe the edges of the ranges: 3404 and 3405 fall on either side of a border
// between groups, and -1 means no group. kTreeA, kTreeB and kTreeC all lie in group 0.
TEST_F(CullingTest, FoliageGroups) {
    struct Case {
        int32_t graphic, group;
    } cases[] = {{3396, -1}, {3397, 0}, {3404, 0}, {3405, 1}, {3455, 5}, {3456, -1}, {4807, 8}, {4808, -1}};
    for (const Case& c : cases) EXPECT_EQ(DrawManager::FoliageGroup(c.graphic), c.group) << c.graphic;
}

}  // namespace
