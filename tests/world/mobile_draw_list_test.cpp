/*
 * Checks which map cell a mobile or a corpse is listed in for drawing, and how a tall picture is
 * cut into components listed in the cells in front. The test classes replace the picture
 * calculation with preset values; AddToDrawList takes these over, and the tests then read the cell
 * lists, the owner's component chain and the scene's dirty rectangles. A preset must therefore be
 * filled in before the object is listed. The cell lists are shared static state, so the fixture
 * clears them around each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/draw_items.h"
#include "support/test_env.h"
#include "world/draw_map.h"
#include "world/mobile.h"

namespace {

// The rectangle, anchor row and cell shift that the scene's rectangle code would give.
struct Picture {
    Rect rect;
    int32_t anchorRow = 0;
    int32_t shift = 0;
    bool culled = false;
    std::vector<std::pair<Rect, int32_t>> drawn;  // clip and component-drawing flag per DrawClip
};

template <class Base>
class Pictured : public Base {
  public:
    using Base::Base;
    void ComputeScreenRect() override {
        this->screenRect = pic.rect;
        this->anchorRowY = pic.anchorRow;
        this->cellShift = pic.shift;
    }
    bool IsCulled() override { return pic.culled || !this->inList; }
    // Notes the clip together with the flag's value during the call, so a test can tell a draw
    // made for a component from an ordinary one.
    void DrawClip(const Rect& r) override { pic.drawn.push_back({r, DrawManager::Clip().componentDrawing}); }
    Picture pic;
};
using TestCorpse = Pictured<CCorpse>;
using TestMobile = Pictured<CMobile>;
using TestPlayer = Pictured<CPlayerMobile>;

std::vector<CBigMobComponent*> Components(CContainerObj* owner) {
    std::vector<CBigMobComponent*> out;
    for (CBigMobComponent* c = owner->bigMobComponents; c; c = c->nextMobComp) out.push_back(c);
    return out;
}

bool ListedIn(CDrawItem* item, int32_t x, int32_t y) {
    for (CDrawItem* at = DrawManager::getFirstInCell(x, y); at; at = at->nextDraw)
        if (at == item) return true;
    return false;
}

class MobileDrawListTest : public ::testing::Test {
  protected:
    void SetUp() override { DrawManager::clearMap(); }
    void TearDown() override {
        DrawManager::SetViewCorner({0, 0});
        DrawManager::clearMap();
    }
    mvtest::ScopedRecordingScene scene_;
};

TEST_F(MobileDrawListTest, AStepInProgressListsInFrontOfBothCells) {
    // Offsets of the list cell from the position, by direction. A mobile stands on the step's
    // destination, the player on its source.
    const Point mobileCell[8] = {{0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}};
    // Both tables give the larger x and the larger y of the step's two cells. Direction 1 steps by
    // (1, -1): a mobile already at (30, 40) came from (29, 41), which gives (30, 41); the player
    // still at (30, 40) is going to (31, 39), which gives (31, 40).
    const Point playerCell[8] = {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}, {0, 0}, {0, 0}};
    for (int d = 0; d < 8; ++d) {
        SCOPED_TRACE(testing::Message() << "direction " << d);
        // The 0x80 bit can be set beside the direction and must not change the cell.
        for (uint8_t run : {uint8_t(0), uint8_t(0x80)}) {
            TestMobile mobile(0x100, 400, 0);
            mobile.locX = 30, mobile.locY = 40;
            mobile.direction = uint8_t(d | run);
            mobile.moving = 1;
            mobile.AddToDrawList();
            EXPECT_TRUE(ListedIn(&mobile, 30 + mobileCell[d].x, 40 + mobileCell[d].y));
            mobile.moving = 0;
            mobile.AddToDrawList();  // the step ended
            EXPECT_TRUE(ListedIn(&mobile, 30, 40));
            mobile.RemoveFromDrawList();
        }
        TestPlayer player(0x200, 400, 0);
        player.locX = 30, player.locY = 40;
        player.direction = uint8_t(d);
        player.stepInProgress = 1;
        player.AddToDrawList();
        EXPECT_TRUE(ListedIn(&player, 30 + playerCell[d].x, 40 + playerCell[d].y));
        player.RemoveFromDrawList();
    }
    // An entry left behind by a re-add or missed by a removal would show up here.
    EXPECT_EQ(mvtest::ListedCount(), 0);
}

// The step rule comes first and gives (11, 11) for direction 7; the shift of 2 is then added to x
// and taken from y, giving (13, 9). The sum x + y stays 22, so the shift keeps the row.
TEST_F(MobileDrawListTest, CellShiftMovesAlongTheAntiDiagonalAfterTheStep) {
    TestMobile mobile(0x100, 400, 0);
    mobile.locX = 10, mobile.locY = 10;
    mobile.direction = 7;
    mobile.moving = 1;
    mobile.pic.shift = 2;
    mobile.AddToDrawList();
    EXPECT_TRUE(ListedIn(&mobile, 11 + 2, 11 - 2));
    EXPECT_EQ(mobile.drawKey, mobile.z + 1);
    EXPECT_EQ(mobile.columnKey, 6144);
    mobile.RemoveFromDrawList();
}

TEST_F(MobileDrawListTest, CorpseBandsBelowTheAnchorBecomeComponentsInTheCellsInFront) {
    DrawManager::SetViewCorner({0, 0});
    TestCorpse corpse(0x40000001, Graphics::kCorpse);
    corpse.locX = 100, corpse.locY = 100, corpse.z = 3;
    corpse.pic.rect = {-10, -60, 78, 140};  // reaches 100 px below the anchor row
    corpse.pic.anchorRow = 40;
    corpse.pic.shift = 1;
    corpse.AddToDrawList();
    EXPECT_TRUE(ListedIn(&corpse, 101, 99));
    EXPECT_EQ(corpse.drawKey, 4);

    std::vector<CBigMobComponent*> parts = Components(&corpse);
    // Below the anchor row the picture is cut every 44 px: 40 to 84, 84 to 128, and the remaining
    // 12 px to 140.
    ASSERT_EQ(parts.size(), 3u);
    // The newest is the list's head: the bands come out bottom first.
    const struct {
        int32_t top, bottom;
        Point cell;
    } want[3] = {{128, 140, {104, 102}}, {84, 128, {103, 101}}, {40, 84, {102, 100}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CBigMobComponent* c = parts[i];
        EXPECT_TRUE(c->IsBigMobComponent());
        EXPECT_TRUE(c->IsDynamic());
        EXPECT_EQ(c->owner, &corpse);
        EXPECT_EQ(c->screenRect, (Rect{-10, want[i].top, 78, want[i].bottom}));
        EXPECT_EQ(c->drawKey, corpse.drawKey);
        EXPECT_EQ(c->columnKey, corpse.columnKey);
        // Each lower band lies one cell further along both axes, counted from the corpse's own
        // cell (101, 99), so the row key grows by 2 per band: 202, 204, 206.
        EXPECT_EQ(c->rowKey, want[i].cell.x + want[i].cell.y);
        EXPECT_TRUE(ListedIn(c, want[i].cell.x, want[i].cell.y));
        EXPECT_FALSE(c->IsCulled());
    }
    EXPECT_EQ(scene_.dirty.size(), 4u);

    // Re-entering rebuilds the pieces instead of adding more.
    corpse.AddToDrawList();
    EXPECT_EQ(Components(&corpse).size(), 3u);
    EXPECT_EQ(mvtest::ListedCount(), 4);

    corpse.RemoveFromDrawList();
    EXPECT_EQ(corpse.bigMobComponents, nullptr);
    EXPECT_EQ(mvtest::ListedCount(), 0);
}

TEST_F(MobileDrawListTest, ComponentsByKindAndBody) {
    const struct {
        const char* what;
        bool corpse;
        uint16_t body;
        size_t parts;
    } cases[] = {
        {"creature", false, 399, 3}, {"human", false, 400, 0}, {"high body", false, 990, 0}, {"corpse", true, 400, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Picture pic;
        pic.rect = {0, 0, 44, 140};
        pic.anchorRow = 40;
        TestCorpse corpse(0x40000002, Graphics::kCorpse);
        TestMobile mobile(0x102, c.body, 0);
        // Both objects get the picture but one is listed, so the counts below belong to that owner
        // alone.
        CContainerObj* owner = c.corpse ? static_cast<CContainerObj*>(&corpse) : &mobile;
        corpse.pic = mobile.pic = pic;
        owner->locX = owner->locY = 7;
        owner->AddToDrawList();
        EXPECT_EQ(Components(owner).size(), c.parts);
        owner->RemoveFromDrawList();
        EXPECT_EQ(mvtest::ListedCount(), 0);
    }
}

TEST_F(MobileDrawListTest, AComponentDrawsItsBandOfTheOwner) {
    TestCorpse corpse(0x40000003, Graphics::kCorpse);
    corpse.locX = corpse.locY = 20;
    corpse.pic.rect = {0, 0, 44, 90};
    corpse.pic.anchorRow = 40;
    corpse.AddToDrawList();
    std::vector<CBigMobComponent*> parts = Components(&corpse);
    ASSERT_EQ(parts.size(), 2u);
    CBigMobComponent* upper = parts[1];  // band [40, 84)
    DrawManager::SetViewCorner({0, 50});
    upper->DrawClip({0, 0, 800, 600});
    upper->DrawClip({0, 40, 800, 600});  // below the band: nothing
    ASSERT_EQ(corpse.pic.drawn.size(), 1u);
    // The band's rows 40 to 84 become -10 to 34 once the view corner's 50 is taken off, and the
    // clip's 0 to 600 is cut to 0 to 34. The x range stays the clip's: a band limits rows only.
    EXPECT_EQ(corpse.pic.drawn[0].first, (Rect{0, 0, 800, 34}));
    EXPECT_EQ(corpse.pic.drawn[0].second, 1);
    EXPECT_EQ(DrawManager::Clip().componentDrawing, 0);

    // Culling is the owner's.
    corpse.pic.culled = true;
    EXPECT_TRUE(upper->IsCulled());
    corpse.RemoveFromDrawList();
}

TEST_F(MobileDrawListTest, ACulledOwnerDirtiesNothing) {
    TestCorpse corpse(0x40000004, Graphics::kCorpse);
    corpse.pic.rect = {0, 0, 44, 90};
    corpse.pic.anchorRow = 40;
    corpse.pic.culled = true;
    corpse.AddToDrawList();
    // Culling does not stop the cutting: 50 px below the anchor still give a band of 44 and one of
    // 6.
    EXPECT_EQ(Components(&corpse).size(), 2u);
    corpse.RemoveFromDrawList();
    EXPECT_TRUE(scene_.dirty.empty());
}

TEST_F(MobileDrawListTest, RemovingAnUnlistedMobileChangesNothing) {
    mvtest::TestDrawItem other("other", mvtest::TestDrawItem::kDynamic, 30, 40);
    other.AddToDrawList();
    scene_.dirty.clear();
    TestMobile mobile(0x103, 200, 0);
    // This is the cell of `other`, so a removal that went by position would disturb its list.
    mobile.locX = 30, mobile.locY = 40;
    EXPECT_EQ(mvtest::LogDuring([&] { mobile.RemoveFromDrawList(); }), "");
    EXPECT_TRUE(scene_.dirty.empty());
    EXPECT_EQ(DrawManager::getFirstInCell(30, 40), &other);
    EXPECT_EQ(other.nextDraw, nullptr);
    EXPECT_EQ(mvtest::ListedCount(), 1);
}

TEST_F(MobileDrawListTest, RemovalAfterTheCellRuleChangedUnlinksFromTheListedSlot) {
    TestMobile mobile(0x104, 400, 0);
    mobile.locX = 50, mobile.locY = 50;
    mobile.direction = 0;
    mobile.moving = 1;
    mobile.AddToDrawList();
    ASSERT_TRUE(ListedIn(&mobile, 50, 51));
    TestCorpse corpse(0x40000005, Graphics::kCorpse);
    corpse.locX = 60, corpse.locY = 60;
    corpse.pic.shift = 2;
    corpse.AddToDrawList();
    ASSERT_TRUE(ListedIn(&corpse, 62, 58));

    // The step ends and the picture narrows while both are still listed.
    mobile.moving = 0;
    // Set on the corpse itself, because the preset shift is copied over only when the picture is
    // computed again.
    corpse.cellShift = 0;
    std::string log = mvtest::LogDuring([&] {
        mobile.RemoveFromDrawList();
        corpse.RemoveFromDrawList();
    });
    EXPECT_EQ(log, "");
    EXPECT_EQ(mvtest::ListedCount(), 0);
    EXPECT_EQ(mobile.inList, 0);
    EXPECT_EQ(corpse.inList, 0);
}

TEST_F(MobileDrawListTest, AComponentWithoutAnOwnerIsRefused) {
    CBigMobComponent* c = nullptr;
    std::string log = mvtest::LogDuring([&] { c = CBigMobComponent::Make(1, 1, 0, 44, nullptr); });
    EXPECT_EQ(c, nullptr);
    EXPECT_NE(log.find("CBigMobComponent::CBigMobComponent: myOwner == NULL"), std::string::npos) << log;
    EXPECT_EQ(mvtest::ListedCount(), 0);
}

}  // namespace
