/*
 * Checks how changes to world objects reach the open windows that show them. Each test builds
 * objects by hand, opens windows on them through the gump manager and mostly reports a change
 * straight to ObjectWindowsImpl(); redraw flags, counters or pixels then tell which windows
 * reacted. Windows of a second owner or nested under a plain holder show that the search is
 * neither too wide nor too shallow. The last test looks at grouped status windows instead. Windows
 * point at objects owned by the test body, so they must be closed before that body ends.
 */
#include "charwin/object_windows.h"

#include <gtest/gtest.h>

#include <memory>

#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/radar_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/status_gump.h"
#include "core/gfx/gump_art.h"
#include "gumps/gump_manager.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

class ObjectWindowsTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
    }
    // Hands the window to the manager and returns it with its own type, so a test can read fields
    // that CGump lacks. A null parent makes it top level.
    template <class G>
    G* Add(G* g, CGump* parent = nullptr) {
        CGumpManager::AddGump(g, parent);
        return g;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

// The radar's refresh and blink through the manager's tick: radar_gump_test.cpp.

TEST_F(ObjectWindowsTest, EquippingMarksOnlyThatMobilesPaperdolls) {
    auto mine = std::make_unique<CMobile>(0x10, 400, 0);
    auto other = std::make_unique<CMobile>(0x11, 400, 0);
    auto* top = Add(new CPaperdollGump(0, 0, nullptr, mine.get(), 1, 20, 20, "", 0));
    // An ownerless window whose only job is to be a parent: the paperdoll under it is reached only
    // if the search goes below the top level.
    auto* holder = Add(new CGump(0, 0, nullptr, nullptr, 1, 4, 4));
    auto* child = Add(new CPaperdollGump(0, 0, nullptr, mine.get(), 1, 20, 20, "", 0), holder);
    auto* others = Add(new CPaperdollGump(0, 0, nullptr, other.get(), 1, 20, 20, "", 0));

    // Without this first draw needsRedraw could still be set from construction, and the checks
    // below would say nothing about the change.
    for (CPaperdollGump* d : {top, child, others}) d->Update();  // a new doll draws itself once
    ObjectWindowsImpl().PaperdollChanged(mine.get());
    EXPECT_TRUE(top->needsRedraw);
    EXPECT_TRUE(child->needsRedraw);
    EXPECT_FALSE(others->needsRedraw);
    top->Update();
    EXPECT_FALSE(top->needsRedraw);
    // One draw from the loop above and one for the change.
    EXPECT_EQ(top->redrawCount, 2);
    // The mobiles are locals and die when the body ends, before TearDown runs, so the windows
    // pointing at them are closed here. The other tests end the same way for this reason.
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

// The status windows of the mobile whose flags changed redraw whole; others stay as they are.
TEST_F(ObjectWindowsTest, FlagsRedrawOnlyThatMobilesStatusWindows) {
    auto mine = std::make_unique<CMobile>(0x10, 400, 0);
    auto other = std::make_unique<CMobile>(0x11, 400, 0);
    auto* first = Add(new CStatusGump(mine.get(), 0));
    auto* second = Add(new CStatusGump(mine.get(), 0));
    auto* others = Add(new CStatusGump(other.get(), 0));
    // Construction may already have counted redraws, so only differences from these values are
    // compared.
    const int before[] = {first->fullRedraws, second->fullRedraws, others->fullRedraws};

    ObjectWindowsImpl().MobileFlagsChanged(mine.get());
    EXPECT_EQ(first->fullRedraws - before[0], 1);
    EXPECT_EQ(second->fullRedraws - before[1], 1);
    EXPECT_EQ(others->fullRedraws - before[2], 0);
    // A null mobile is accepted and matches no window: the difference stays at 1.
    ObjectWindowsImpl().MobileFlagsChanged(nullptr);
    EXPECT_EQ(first->fullRedraws - before[0], 1);
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

TEST_F(ObjectWindowsTest, ALeavingItemRedrawsItsAreaInEveryWindowOfTheContainer) {
    auto box = std::make_unique<CContainerObj>(0x40000020, 3701, 0);
    // The windows get the size of their art, so every window pixel has an art pixel to compare
    // with.
    const Size s = GetGumpSize(60);
    auto* a = Add(new CContainerGump(0, 0, nullptr, box.get(), 1, s.width, s.height, 60));
    auto* holder = Add(new CGump(0, 0, nullptr, nullptr, 1, 4, 4));
    auto* b = Add(new CContainerGump(0, 0, nullptr, box.get(), 1, s.width, s.height, 60), holder);
    EXPECT_EQ(box->containerGump.get(), b);  // the newest window is the one the slot names

    const Rect area{10, 12, 30, 40};
    // The marker value fills both windows completely, so a pixel that was redrawn can be told from
    // one left alone.
    for (CContainerGump* w : {a, b}) {
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) w->currentBitmap()->row(y)[x] = 0x1234;
    }
    ObjectWindowsImpl().ContainerAreaChanged(box.get(), area);
    for (CContainerGump* w : {a, b}) {
        const Bitmap16* bmp = w->currentBitmap();
        // The probes straddle the edges: (10,12) against (9,12) on the left, (29,39) against
        // (30,39) on the right, and (10,40) just below. A redraw one pixel too wide or too narrow
        // fails.
        const Point probes[] = {{10, 12}, {29, 39}, {20, 20}, {9, 12}, {30, 39}, {10, 40}};
        for (Point p : probes) {
            const uint16_t want = area.contains(p) ? GetGumpPixel(60, p) : uint16_t(0x1234);
            EXPECT_EQ(bmp->row(p.y)[p.x], want) << p.x << "," << p.y;
        }
    }
    // A rectangle reaching outside the window is clamped to it.
    ObjectWindowsImpl().ContainerAreaChanged(box.get(), {-50, -50, s.width + 50, s.height + 50});
    EXPECT_EQ(a->currentBitmap()->row(s.height - 1)[s.width - 1], GetGumpPixel(60, {s.width - 1, s.height - 1}));
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

TEST_F(ObjectWindowsTest, VendorStockChangesLimitOrDropTheBillLine) {
    // The chain vendor, stock, item is linked by hand in both directions: parent upwards,
    // layers[26] and contents downwards.
    auto vendor = std::make_unique<CMobile>(0x30, 400, 0);
    auto stock = std::make_unique<CContainerObj>(0x40000031, Graphics::kShopStock, 0);
    auto item = std::make_unique<CItemObj>();
    item->serial = 0x40000032;
    item->amount = 5;
    stock->parent = vendor.get();
    stock->layer = 26;
    vendor->layers[26] = stock.get();
    item->parent = stock.get();
    stock->contents = item.get();
    // The change is reported by serial alone, so the item must be findable that way first.
    ASSERT_EQ(WorldObjects::FindDynamic(item->serial), item.get());

    auto* shop = Add(new CShopGump(150, 5, vendor.get()));
    // The line asks for 10 while the stock holds 5, so the first report has to cut it to 5.
    shop->bill.push_back({26, item->serial, 0, 10});
    const int32_t before = shop->redrawCount;
    ObjectWindowsImpl().VendorItemChanged(stock.get(), item->serial);
    ASSERT_EQ(shop->bill.size(), 1u);
    EXPECT_EQ(shop->bill[0].amount, 5);

    item->parent = nullptr;  // sold out: the item left the stock
    stock->contents = nullptr;
    ObjectWindowsImpl().VendorItemChanged(stock.get(), item->serial);
    EXPECT_EQ(shop->redrawCount, before + 2);  // once per change
    shop->Update();  // still gone at the tick: the line goes
    EXPECT_TRUE(shop->bill.empty());
    // The links are cut before the unique_ptrs destroy the three objects, so none is left pointing
    // at one already gone.
    vendor->layers[26] = nullptr;
    stock->parent = nullptr;
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

TEST_F(ObjectWindowsTest, StatusGroupNamesItsOutermostLiveMembers) {
    auto mob = std::make_unique<CMobile>(0x40, 400, 0);
    auto* a = Add(new CStatusGump(mob.get(), 1));
    auto* b = Add(new CStatusGump(mob.get(), 1));
    auto* c = Add(new CStatusGump(mob.get(), 1));
    // The positions separate the answers: x grows from a to c, while y puts b (50) on top and c
    // (150) at the bottom, so mixing up the axes or the join order shows.
    a->x = 10, a->y = 100;
    b->x = 130, b->y = 50;
    c->x = 250, c->y = 150;
    // c joins b and not a, yet must end up in the group of a.
    b->JoinGroup(a, CStatusGump::kSideRight);
    c->JoinGroup(b, CStatusGump::kSideRight);
    StatusGroup* g = StatusGroupOf(a);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g, StatusGroupOf(c));
    EXPECT_EQ(g->leftMost(), a);
    EXPECT_EQ(g->rightMost(), c);
    EXPECT_EQ(g->topMost(), b);
    EXPECT_EQ(g->bottomMost(), c);
    // The closed window has not been flushed yet, but the group must already pass over it. Of a
    // (10, 100) and b (130, 50), b is now rightmost and a the lowest.
    CGumpManager::DeleteGump(c);
    EXPECT_EQ(g->rightMost(), b);
    EXPECT_EQ(g->bottomMost(), a);
    EXPECT_EQ(StatusGroupOf(Add(new CGump(0, 0, nullptr, nullptr, 1, 1, 1))), nullptr);
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

}  // namespace
