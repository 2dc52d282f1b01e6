// OpenGump and the closing walks over the window factory's entries, the tooltip texts, the
// container tables and the messenger's windows. The windows of the window modules come through
// OpenGump in those modules' tests (tests/charwin, tests/dialogs).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/text/language_manager.h"
#include "forge/window_files.h"
#include "gumps/gump_manager.h"
#include "gumps/window_factory.h"
#include "support/open_gump_fixture.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

class OpenGumpTest : public mvtest::OpenGumpFixture {};

// What the makers of the test saw, and the factory emptied at the end of the scope.
struct FactoryRecord {
    FactoryRecord() {
        requests().clear();
        statuses().clear();
    }
    ~FactoryRecord() { WindowFactory::Clear(); }
    static std::vector<OpenRequest>& requests() {
        static std::vector<OpenRequest> r;
        return r;
    }
    static std::vector<std::pair<CObj*, int32_t>>& statuses() {
        static std::vector<std::pair<CObj*, int32_t>> s;
        return s;
    }
    static CGump* Make(const OpenRequest& r) {
        requests().push_back(r);
        return new CGump(1, 2, nullptr, r.owner, 1, 4, 4);
    }
    static CGump* MakeStatus(CObj* mobile, int32_t small) {
        statuses().emplace_back(mobile, small);
        return new CGump(0, 0, nullptr, mobile, 1, 4, 4);
    }
};

// An art's own maker comes first, the container maker only when a container is opened, and an
// art that nobody registered is shown in a plain window of its size at the right edge.
TEST_F(OpenGumpTest, TheFactoryMakesByArtThenContainersThenAPlainWindow) {
    FactoryRecord record;
    const Size art9 = GetGumpSize(9);
    ASSERT_FALSE(art9.empty());
    CGump* plain = CGumpManager::OpenGump(nullptr, 9, nullptr, true);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ((Size{plain->width, plain->height}), art9);
    EXPECT_EQ((Point{plain->x, plain->y}), (Point{640 - art9.width, 0}));
    ASSERT_NE(plain->currentBitmap(), nullptr) << "the art is drawn into its frame";

    WindowFactory::SetContainerMaker(&FactoryRecord::Make);
    CGump* parent = CGumpManager::OpenGump(nullptr, 9, nullptr, false);
    EXPECT_TRUE(FactoryRecord::requests().empty()) << "not a container: the plain window again";
    CGump* container = CGumpManager::OpenGump(nullptr, 9, parent, true);
    ASSERT_EQ(FactoryRecord::requests().size(), 1u);
    EXPECT_EQ(FactoryRecord::requests()[0].art, 9);
    EXPECT_EQ(FactoryRecord::requests()[0].parent, parent);
    EXPECT_EQ(FactoryRecord::requests()[0].size, art9);
    EXPECT_EQ(FactoryRecord::requests()[0].screen, (Size{640, 480}));
    EXPECT_EQ(parent->firstChild, container) << "linked under the parent";

    WindowFactory::SetMaker(9, &FactoryRecord::Make);
    WindowFactory::SetContainerMaker(nullptr);
    CGumpManager::OpenGump(nullptr, 9, nullptr, false);
    EXPECT_EQ(FactoryRecord::requests().size(), 2u) << "the art's own maker";
    WindowFactory::SetMaker(9, nullptr);
    EXPECT_EQ(WindowFactory::FindMaker(9), nullptr);

    // The status window: small for every mobile but the player.
    WindowFactory::SetStatusMaker(&FactoryRecord::MakeStatus);
    auto player = std::make_unique<CPlayerMobile>(0x100, 400, 0);
    auto other = std::make_unique<CMobile>(0x200, 400, 0);
    CGumpManager::OpenGump(player.get(), OpenGumpArt::kStatus, nullptr, false);
    CGumpManager::OpenGump(other.get(), OpenGumpArt::kStatus, nullptr, false);
    using Status = std::pair<CObj*, int32_t>;
    EXPECT_EQ(FactoryRecord::statuses(), (std::vector<Status>{{player.get(), 0}, {other.get(), 1}}));
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();

    // Nobody made a message box: none is shown and nothing becomes modal.
    EXPECT_EQ(CGumpManager::ShowMessage("lost", nullptr, 1, 0, nullptr), nullptr);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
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

// A shutdown frees the sections the texts were looked up in: after a new start they are looked up
// again (not read from the freed ones).
TEST_F(OpenGumpTest, TooltipTextsAfterTheLanguagesStartAgain) {
    LanguageManager::startup();
    ASSERT_NE(CGumpManager::GetTooltipText(1013), nullptr);
    LanguageManager::shutdown();
    LanguageManager::startup();
    const std::u16string* text = CGumpManager::GetTooltipText(1014);  // a text not asked for before
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, forge::TooltipText("gt_1010", 4));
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
    EXPECT_TRUE(messenger.sent.empty()) << "the GM window itself sends the join";

    CGumpManager::MailboxArgument() = "box";
    CGumpManager::OpenMessengerMailbox();
    CGumpManager::OpenMessengerMailbox();  // the command goes every time, the window once
    EXPECT_EQ(messenger.made.size(), 2u);
    EXPECT_EQ(messenger.made[1], (Rect{120, 90, 520, 490}));
    EXPECT_EQ(messenger.sent.size(), 2u);
    EXPECT_EQ(messenger.sent[1], (std::pair<int32_t, std::u16string>{9, u"box"}));

    CGumpManager::WebPagePlacement() = {10, 20, 300, 200, 0};
    CGumpManager::OpenWebPageWindow();
    EXPECT_EQ(messenger.made.back(), (Rect{10, 20, 310, 220}));
    EXPECT_EQ(messenger.sent.back(), (std::pair<int32_t, std::u16string>{1, u"start"}));
    CGumpManager::SetMessengerHooks(nullptr);
    CGumpManager::WebPagePlacement() = {};
}

}  // namespace
