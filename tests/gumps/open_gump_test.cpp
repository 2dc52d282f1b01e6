#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charwin/container_gump.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/pointer_gump.h"
#include "charwin/radar_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/stack_gump.h"
#include "charwin/status_gump.h"
#include "core/files/config.h"
#include "core/text/language_manager.h"
#include "dialogs/text/bark_gump.h"
#include "forge/window_files.h"
#include "gumps/gump_manager.h"
#include "support/forged_world.h"
#include "support/test_env.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

class OpenGumpTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        CGumpManager::startup();
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        g_settings = Settings{};
    }
    std::vector<CGump*> TopLevel() {
        std::vector<CGump*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) out.push_back(g);
        return out;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

TEST_F(OpenGumpTest, JournalOpenedAgainIsTheSameWindowRaisedAndRestored) {
    CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->IsTextGump());
    CGump::Minimize(journal);
    CGump* other = CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    ASSERT_EQ(CGumpManager::TopGump(), other);

    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), journal);
    EXPECT_EQ(CGumpManager::TopGump(), journal);
    EXPECT_EQ(journal->minimised, 0);
    EXPECT_EQ(TopLevel().size(), 2u);
}

TEST_F(OpenGumpTest, RadarReopenedIsANewLargeRadar) {
    CGump* first = CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gumpArt, 5010);
    const GumpHandle firstHandle = first->handle();
    EXPECT_EQ(CGumpManager::Singles().radar.get(), first);

    CGump* second = CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(firstHandle.get());
    EXPECT_TRUE(second->IsRadarGump());
    EXPECT_EQ(second->gumpArt, 5011);
    EXPECT_EQ(second->width, 260);  // the forged art 5011
    EXPECT_EQ(CGumpManager::Singles().radar.get(), second);
    EXPECT_EQ(TopLevel().size(), 1u);
}

TEST_F(OpenGumpTest, OptionsScreenIsOneOfAKind) {
    CGump* options = CGumpManager::OpenGump(nullptr, 5000, nullptr, false);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsOptionsGump());
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 5000, nullptr, false), options);
    EXPECT_EQ(TopLevel().size(), 1u);
}

TEST_F(OpenGumpTest, ContainersCascadeAndRestartNearTheEdges) {
    // Art 9 is 144 x 216 in the forge; the screen is 640 x 480.
    g_settings.OffsetGumps = true;
    const struct {
        int n;  // the n-th container opened
        int x, y;
    } cases[] = {{1, 32, 32},   {2, 48, 48},    {14, 240, 240}, {15, 256, 16},
                 {16, 272, 32}, {28, 464, 224}, {29, 16, 240},  {30, 32, 16}};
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
    CGumpManager::CascadePosition() = {464, 16};  // next x 480: 480 + 144 >= 624
    CGump* g = CGumpManager::OpenGump(nullptr, 9, nullptr, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 16);
    EXPECT_EQ(g->y, 32);

    g_settings.OffsetGumps = false;
    g = CGumpManager::OpenGump(nullptr, 9, nullptr, true);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->x, 640 - 144 - 10);
    EXPECT_EQ(g->y, 10);
}

TEST_F(OpenGumpTest, ShopWithoutOwnerIsRefusedAfterTheOldShopsWent) {
    auto vendor = std::make_unique<CMobile>(0x100, 400, 0);
    CGump* shop = CGumpManager::OpenGump(vendor.get(), 48, nullptr, false);
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsShopGump());
    const GumpHandle shopHandle = shop->handle();

    CGump* refused = reinterpret_cast<CGump*>(1);
    const std::string log = mvtest::LogDuring([&] { refused = CGumpManager::OpenGump(nullptr, 48, nullptr, false); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(log.find("CGumpManager::OpenGump, case '48': Prevented client crash by not calling 'NEW CShopGump(150, "
                       "5, pObj);' when pObj==NULL. Return value will also be NULL."),
              std::string::npos)
        << log;
    EXPECT_FALSE(shopHandle.get());
    EXPECT_TRUE(TopLevel().empty());
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

TEST_F(OpenGumpTest, FindGumpForObjectFollowsTheKindRules) {
    auto mobile = std::make_unique<CMobile>(0x200, 400, 0);
    auto box = std::make_unique<CContainerObj>(0x40000300, 3701, 0);
    auto item = std::make_unique<CItemObj>();
    item->serial = 0x40000301;

    auto add = [](CGump* g, CGump* parent = nullptr) {
        CGumpManager::AddGump(g, parent);
        return g;
    };
    CGump* plainOfBox = add(new CGump(0, 0, nullptr, box.get(), 1, 10, 10));
    CGump* boxWindow = add(new CContainerGump(0, 0, nullptr, box.get(), 1, 20, 20, 60));
    CGump* paperdoll = add(new CPaperdollGump(0, 0, nullptr, mobile.get(), 1, 20, 20, "", 0));
    CGump* shop = add(new CShopGump(0, 0, mobile.get()));
    CGump* holder = add(new CGump(0, 0, nullptr, nullptr, 1, 10, 10));
    auto* status = new CStatusGump(mobile.get(), 1);
    add(status, holder);  // a child: found depth first
    CGump* stack = add(new CStackGump(0, 0, item.get()));
    (void)plainOfBox;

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
    EXPECT_EQ(CGumpManager::TopGump(), paperdoll);

    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
}

// A window that closes another while it goes (a window closing its pop-ups does).
class ClosesAnother : public CGump {
  public:
    ClosesAnother() : CGump(0, 0, nullptr, nullptr, 1, 4, 4) {}
    void OnClose() override { CGumpManager::DeleteGump(victim.get()); }
    GumpHandle victim;
};

class Keeper : public CGump {
  public:
    Keeper() : CGump(0, 0, nullptr, nullptr, 1, 4, 4) {}
    bool IsDisposable() override { return false; }
    bool IsMapGump() override { return true; }
};

TEST_F(OpenGumpTest, ClosingWalksSurviveAWindowThatClosesTheNextOne) {
    auto build = [] {
        auto* other = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
        CGumpManager::AddGump(other);
        auto* keeper = new Keeper;
        CGumpManager::AddGump(keeper);
        auto* victim = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
        CGumpManager::AddGump(victim);
        auto* closer = new ClosesAnother;
        closer->victim = victim->handle();
        CGumpManager::AddGump(closer);  // top: closer, victim, keeper, other
        return keeper;
    };
    CGump* keeper = build();
    CGumpManager::CloseDisposableGumps();
    EXPECT_EQ(TopLevel(), std::vector<CGump*>{keeper});
    CGumpManager::FlushClosedGumps();

    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    keeper = build();
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(TopLevel(), std::vector<CGump*>{keeper});  // the game view stays
}

TEST_F(OpenGumpTest, ShowMessageMakesAModalBoxAtTheTop) {
    CGump* below = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    CGump* box = CGumpManager::ShowMessage("Connection lost", below, 1, 0, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWaitingGump());
    EXPECT_EQ(CGumpManager::TopGump(), box);
    EXPECT_EQ(CGumpManager::GetModal(), box);
    EXPECT_EQ(CGumpManager::GetFocus(), box);
    CGumpManager::DeleteGump(box);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
}

TEST_F(OpenGumpTest, TooltipTextsComeFromTheSectionThatCoversTheNumber) {
    LanguageManager::startup();
    const struct {
        int32_t number;
        const char* section;  // null: no text
        int index;
    } cases[] = {
        // gt_0000 is the demo's keyed section of three texts: 1002 is a key, not an index below 3
        {1002, nullptr, 0},      {1010, "gt_1010", 0},    {1019, "gt_1010", 9},     {1020, nullptr, 0},
        {2001, "gt_2000", 1},    {2310, "gt_2310", 0},    {2404, "gt_2400", 4},     {4002, "gt_4000", 2},
        {5011, "gt_5000", 11},   {5012, nullptr, 0},      {5400, "gt_5400", 0},     {5405, nullptr, 0},
        {100000, "tooltips", 0}, {100004, "tooltips", 4}, {100060, "tooltips", 60}, {100061, nullptr, 0},
        {-1, nullptr, 0},        {-123, nullptr, 0},
    };
    for (const auto& c : cases) {
        const std::u16string* text = CGumpManager::GetTooltipText(c.number);
        if (!c.section) {
            EXPECT_EQ(text, nullptr) << c.number;
            continue;
        }
        ASSERT_NE(text, nullptr) << c.number;
        EXPECT_EQ(*text, forge::TooltipText(c.section, c.index)) << c.number;
    }
    EXPECT_EQ(CGumpManager::GetTooltipText(5011), CGumpManager::GetTooltipText(5011));  // kept
    LanguageManager::shutdown();
}

TEST(ContainerTables, ArtAndItemAreaByGraphic) {
    const std::pair<int32_t, int32_t> arts[] = {{3643, 9},   {3644, 68},  {3647, 68}, {3648, 66}, {2620, 81},
                                                {2635, 81},  {2636, 78},  {3703, 62}, {6871, 62}, {4006, 2330},
                                                {11000, 71}, {16057, 76}, {0, 9},     {-5, 9}};
    for (auto [graphic, art] : arts) EXPECT_EQ(GetContainerGumpArt(graphic), art) << graphic;
    EXPECT_EQ(GetGumpTextRect(9), (Rect{20, 85, 124, 196}));
    EXPECT_EQ(GetGumpTextRect(74), (Rect{18, 105, 162, 178}));
    EXPECT_EQ(GetGumpTextRect(81), (Rect{16, 10, 154, 94}));
    EXPECT_EQ(GetGumpTextRect(2350), (Rect{0, 0, 282, 210}));
    EXPECT_EQ(GetGumpTextRect(69), (Rect{0, 0, 200, 200}));
}

TEST_F(OpenGumpTest, QuestPointerIsMadeOnceThenMovedOrHidden) {
    CGumpManager::ShowPointerGump(100, 200, 0);
    auto* p = static_cast<CPointerGump*>(CGumpManager::Singles().pointer.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->visible, 0);
    CGumpManager::ShowPointerGump(300, 400, 1);
    EXPECT_EQ(CGumpManager::Singles().pointer.get(), p);
    EXPECT_EQ((std::vector<int32_t>{p->pointX, p->pointY, p->visible}), (std::vector<int32_t>{300, 400, 1}));
    CGumpManager::ShowPointerGump(5, 5, 0);
    EXPECT_EQ((std::vector<int32_t>{p->pointX, p->pointY, p->visible}), (std::vector<int32_t>{300, 400, 0}));
}

// A messenger that records what it is asked and makes plain windows.
class FakeMessenger : public MessengerWindowHooks {
  public:
    bool Connected() override { return connected; }
    void SendCommand(int32_t command, const std::u16string& text) override { sent.push_back({command, text}); }
    void SendCommandA(int32_t command, const std::string& text) override {
        sent.push_back({command, std::u16string(text.begin(), text.end())});
    }
    CGump* MakeGMChat(const Rect& at, int32_t, const std::u16string&) override { return Make(at); }
    CGump* MakeWebPage(const Rect& at) override { return Make(at); }
    CGump* MakeMailbox(const Rect& at) override { return Make(at); }
    std::string StartPage() override { return "start"; }
    CGump* Make(const Rect& at) {
        made.push_back(at);
        CGump* g = new CGump(at.left, at.top, nullptr, nullptr, 1, at.width(), at.height());
        CGumpManager::AddGump(g);
        return g;
    }
    bool connected = false;
    std::vector<std::pair<int32_t, std::u16string>> sent;
    std::vector<Rect> made;
};

TEST_F(OpenGumpTest, MessengerWindowsOpenOnceAtTheirPlacements) {
    FakeMessenger messenger;
    CGumpManager::SetMessengerHooks(&messenger);
    CGumpManager::OpenGMChatGump();  // not connected: nothing
    EXPECT_TRUE(messenger.made.empty());
    messenger.connected = true;
    CGumpManager::GMChatChannel() = 7;
    CGumpManager::GMChatName() = u"Help";
    CGumpManager::OpenGMChatGump();
    CGumpManager::OpenGMChatGump();  // raised, not made again
    ASSERT_EQ(messenger.made.size(), 1u);
    EXPECT_EQ(messenger.made[0], (Rect{0, 0, 640, 480}));
    ASSERT_EQ(messenger.sent.size(), 1u);
    EXPECT_EQ(messenger.sent[0], (std::pair<int32_t, std::u16string>{10, u"7 Help"}));

    CGumpManager::MailboxArgument() = "box";
    CGumpManager::OpenMessengerMailbox();
    CGumpManager::OpenMessengerMailbox();  // the command goes every time, the window once
    EXPECT_EQ(messenger.made.size(), 2u);
    EXPECT_EQ(messenger.made[1], (Rect{120, 90, 520, 490}));
    EXPECT_EQ(messenger.sent.size(), 3u);
    EXPECT_EQ(messenger.sent[2], (std::pair<int32_t, std::u16string>{9, u"box"}));

    CGumpManager::WebPagePlacement() = {10, 20, 300, 200, 0};
    CGumpManager::OpenWebPageWindow();
    EXPECT_EQ(messenger.made.back(), (Rect{10, 20, 310, 220}));
    EXPECT_EQ(messenger.sent.back(), (std::pair<int32_t, std::u16string>{1, u"start"}));
    CGumpManager::SetMessengerHooks(nullptr);
    CGumpManager::WebPagePlacement() = {};
}

}  // namespace
