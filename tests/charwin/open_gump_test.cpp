// OpenGump with the item and character windows in the window factory: the radar's toggle, the
// containers' cascade, the shop's single window, the kind rules of FindGumpForObject and the
// quest pointer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/pointer_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/stack_gump.h"
#include "charwin/status_gump.h"
#include "core/files/config.h"
#include "gumps/gump_manager.h"
#include "support/object_window_installer.h"
#include "support/open_gump_fixture.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

// The base fixture provides the world and TopLevel(). The factory member is built before SetUp
// runs, so OpenGump can make the real item and character windows from the start.
class OpenGumpTest : public mvtest::OpenGumpFixture {
  protected:
    mvtest::ScopedObjectWindowFactory windows_;
};

TEST_F(OpenGumpTest, RadarReopenedIsANewLargeRadar) {
    CGump* first = CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gumpArt, 5010);
    // A handle is kept because the second call closes this window; get() then gives null, while
    // the raw pointer could no longer be used.
    const GumpHandle firstHandle = first->handle();
    EXPECT_EQ(CGumpManager::Singles().radar.get(), first);

    // The request is again for 5010, yet the window comes up with art 5011: an open radar is
    // replaced by one of the other size and not merely raised. The single slot must follow to the
    // new window.
    CGump* second = CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(firstHandle.get());
    EXPECT_TRUE(second->IsRadarGump());
    EXPECT_EQ(second->gumpArt, 5011);
    EXPECT_EQ(second->width, 260);  // the forged art 5011
    EXPECT_EQ(CGumpManager::Singles().radar.get(), second);
    EXPECT_EQ(TopLevel().size(), 1u);
}

TEST_F(OpenGumpTest, ContainersCascadeAndRestartNearTheEdges) {
    // Art 9 is 144 x 216 in the forge; the screen is 640 x 480.
    g_settings.OffsetGumps = true;
    // Each window steps 16 pixels on both axes, and each axis restarts at 16 by itself once the
    // window would come within 16 pixels of its edge. The 14th has y 240, and 240 + 216 = 456 is
    // below 464; the 15th would reach 256 + 216 = 472, so y restarts while x goes on to 256. The
    // 29th would have x 480, and 480 + 144 = 624 hits the limit exactly, so x restarts while y
    // goes on to 240.
    const struct {
        int n;  // the n-th container opened
        int x, y;
    } cases[] = {{1, 32, 32},   {2, 48, 48},    {14, 240, 240}, {15, 256, 16},
                 {16, 272, 32}, {28, 464, 224}, {29, 16, 240},  {30, 32, 16}};
    // All thirty stay open, so the pointers remain valid for the loop below. The table counts from
    // 1 and the vector from 0.
    std::vector<CGump*> opened;
    for (int n = 1; n <= 30; ++n) opened.push_back(CGumpManager::OpenGump(nullptr, 9, nullptr, true));
    for (const auto& c : cases) {
        CGump* g = opened[size_t(c.n - 1)];
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->IsContainerGump());
        EXPECT_EQ(g->x, c.x) << c.n;
        EXPECT_EQ(g->y, c.y) << c.n;
    }
}

TEST_F(OpenGumpTest, CascadeRestartsXWithinSixteenPixelsOfTheRightEdge) {
    g_settings.OffsetGumps = true;
    // CascadePosition() returns a reference, so the test can set the last position directly and
    // needs no 28 windows to get there. The sum equals the limit, which shows that equality
    // already restarts x.
    CGumpManager::CascadePosition() = {464, 16};  // next x 480: 480 + 144 >= 624
    CGump* g = CGumpManager::OpenGump(nullptr, 9, nullptr, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 16);
    // y takes its normal step from 16 to 32: a restart of x leaves it alone.
    EXPECT_EQ(g->y, 32);

    // With the setting off the cascade is ignored, and the window stands 10 pixels from the right
    // and top edges: x is 640 - 144 - 10 = 486.
    g_settings.OffsetGumps = false;
    g = CGumpManager::OpenGump(nullptr, 9, nullptr, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 640 - 144 - 10);
    EXPECT_EQ(g->y, 10);
}

TEST_F(OpenGumpTest, ShopWithoutOwnerIsRefusedAfterTheOldShopsWent) {
    auto vendor = std::make_unique<CMobile>(0x100, 400, 0);
    // The vendor's shop must be open first, so that the refused call below has something to close.
    CGump* shop = CGumpManager::OpenGump(vendor.get(), 48, nullptr, false);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsShopGump());
    const GumpHandle shopHandle = shop->handle();

    // Starts as a non-null dummy that is never dereferenced, so the null check proves that the
    // call really returned null.
    CGump* refused = reinterpret_cast<CGump*>(1);
    const std::string log = mvtest::LogDuring([&] { refused = CGumpManager::OpenGump(nullptr, 48, nullptr, false); });
    EXPECT_EQ(refused, nullptr);
    // Searched as a substring, since the log may hold other text around it.
    EXPECT_NE(log.find("CGumpManager::OpenGump, case '48': Prevented client crash by not calling 'NEW CShopGump(150, "
                       "5, pObj);' when pObj==NULL. Return value will also be NULL."),
              std::string::npos)
        << log;
    // The refusal does not spare the earlier shop: it is gone, and no top-level window is left.
    EXPECT_FALSE(shopHandle.get());
    EXPECT_TRUE(TopLevel().empty());
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

// Several windows share an owner here, so the owner alone cannot decide the result; the kind of
// object and the two flags must.
TEST_F(OpenGumpTest, FindGumpForObjectFollowsTheKindRules) {
    auto mobile = std::make_unique<CMobile>(0x200, 400, 0);
    auto box = std::make_unique<CContainerObj>(0x40000300, 3701, 0);
    auto item = std::make_unique<CItemObj>();
    item->serial = 0x40000301;

    // Returns the base type, so windows of different classes fit into the table's one expected
    // column.
    auto add = [](CGump* g, CGump* parent = nullptr) {
        CGumpManager::AddGump(g, parent);
        return g;
    };
    // Has the box as owner but is no container window, so the lookup has to pass it over.
    CGump* plainOfBox = add(new CGump(0, 0, nullptr, box.get(), 1, 10, 10));
    CGump* boxWindow = add(new CContainerGump(0, 0, nullptr, box.get(), 1, 20, 20, 60));
    CGump* paperdoll = add(new CPaperdollGump(0, 0, nullptr, mobile.get(), 1, 20, 20, "", 0));
    CGump* shop = add(new CShopGump(0, 0, mobile.get()));
    CGump* holder = add(new CGump(0, 0, nullptr, nullptr, 1, 10, 10));
    auto* status = new CStatusGump(mobile.get(), 1);
    add(status, holder);  // a child: found depth first
    CGump* stack = add(new CStackGump(0, 0, item.get()));
    (void)plainOfBox;

    // The two flags say which kind is wanted. They matter for a mobile: with neither set, its
    // paperdoll and shop are both skipped and the nested status window is the answer. For a
    // container, wanting a paperdoll gives null, while an item's stack window is found even then.
    const struct {
        CObj* object;
        bool paperdoll, shop;
        CGump* expected;
        const char* what;
    } cases[] = {
        {box.get(), false, false, boxWindow, "container window of a container"},
        {box.get(), true, false, nullptr, "a container has no paperdoll"},
        {mobile.get(), true, false, paperdoll, "paperdoll wanted"},
        {mobile.get(), false, true, shop, "shop wanted"},
        {mobile.get(), false, false, status, "neither: a child window that is neither"},
        {item.get(), false, false, stack, "stack window of an item"},
        {item.get(), true, false, stack, "stack window whatever is wanted"},
        {nullptr, false, false, nullptr, "no object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CGumpManager::FindGumpForObject(c.object, c.paperdoll, c.shop, CGumpManager::TopGump()), c.expected)
            << c.what;

    // Asked again through OpenGump, the open window comes back instead of a new one.
    EXPECT_EQ(CGumpManager::OpenGump(mobile.get(), 10, nullptr, false), paperdoll);
    // The paperdoll was added before the shop, the holder and the stack window, so being on top
    // now shows that OpenGump also raised it.
    EXPECT_EQ(CGumpManager::TopGump(), paperdoll);

    // The owners are locals of this body, so the windows pointing at them must go before it ends.
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

TEST_F(OpenGumpTest, QuestPointerIsMadeOnceThenMovedOrHidden) {
    // Even a first call with a visibility of 0 creates the window, only hidden.
    CGumpManager::ShowPointerGump(100, 200, 0);
    auto* p = static_cast<CPointerGump*>(CGumpManager::Singles().pointer.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->visible, 0);
    // The same window is reused and takes both the new point and the visibility.
    CGumpManager::ShowPointerGump(300, 400, 1);
    EXPECT_EQ(CGumpManager::Singles().pointer.get(), p);
    EXPECT_EQ((std::vector<int32_t>{p->pointX, p->pointY, p->visible}), (std::vector<int32_t>{300, 400, 1}));
    // Hiding ignores the point passed along: (5, 5) is dropped and (300, 400) stays.
    CGumpManager::ShowPointerGump(5, 5, 0);
    EXPECT_EQ((std::vector<int32_t>{p->pointX, p->pointY, p->visible}), (std::vector<int32_t>{300, 400, 0}));
}

}  // namespace
