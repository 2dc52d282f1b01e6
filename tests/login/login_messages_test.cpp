/*
 * Feeds login messages made by the testshard builders into the client socket and checks what their
 * handlers leave behind. A message goes in through Inject, its handler fills the tables in
 * Login::state() and opens, refills, hides or closes windows, and the flush then clears the closed
 * ones away. Handlers find the account panel, the selection and the progress box through handles
 * in that state, so a test puts up the screens it needs before it injects. The connection is only
 * pretended: g_connected is set by hand, and the tests watch which messages clear it.
 */
#include "login/login_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/scroll_choice_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "login/acct_login_gump.h"
#include "login/login_gump.h"
#include "login/login_state.h"
#include "login/shard_gump.h"
#include "net/client_sock.h"
#include "platform/video_headless.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"
#include "testshard/default_script.h"
#include "testshard/login_replies.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testshard::CharacterEntry;
using testshard::CityEntry;
using testshard::ServerListEntry;

// The length field of a variable message after its bytes were cut.
Bytes Cut(Bytes m, size_t drop) {
    // Bytes 1 and 2 hold the length, high byte first: 300 bytes cut by 40 leave 260, which is
    // 0x0104, so 0x01 and 0x04 are written. The cut must leave at least three bytes, since both
    // are written unchecked and a larger drop would wrap the unsigned size.
    m.resize(m.size() - drop);
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}

// The art is made once for the suite, everything else anew for each test. The table tests also
// call TearDown and SetUp themselves between rows, so the pair has to work several times within
// one test.
class LoginMessagesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { art_ = std::make_unique<mvtest::ForgedArt>(); }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        platform::SetVideoBackend(&video_);
        Login::ResetStateForTest();
        InstallLoginMessages();
        // No real connection stands behind this; it is set so that a message which drops the
        // connection can be seen to clear it.
        g_connected = true;
        g_clientSock = std::make_unique<CClientSock>();
    }
    void TearDown() override {
        g_connected = false;
        g_clientSock.reset();
        PollClientConnection();
        shutdownSequenceStarted = 1;  // nothing is made while everything goes
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        // Must go back to 0 here, because a table test opens new windows right after this
        // TearDown.
        shutdownSequenceStarted = 0;
        Login::ResetStateForTest();
        // The backend is a member of this fixture, so the pointer to it is taken out before the
        // member is destroyed.
        platform::SetVideoBackend(nullptr);
    }
    // The message has been handled when the inject call returns. The flush then removes the
    // windows its handler closed, so a test may check handles straight afterwards.
    static void Inject(const Bytes& m) {
        g_clientSock->injectReceivedForTest(m.data(), m.size());
        CGumpManager::FlushClosedGumps();
    }
    // Registered in acctLogin because the handlers hide this panel or lay their box over it.
    static CAcctLoginGump* Panel() {
        auto* panel = new CAcctLoginGump();
        CGumpManager::AddGump(panel);
        Login::state().acctLogin = GumpHandle(panel);
        return panel;
    }
    // Here the slot is given with each name and need not match the position: {"Bram", 2} as the
    // second entry stands at position 1.
    static CLoginGump* Selection(std::initializer_list<std::pair<const char*, int32_t>> characters) {
        auto* selection = new CLoginGump();
        CGumpManager::AddGump(selection);
        Login::state().charSelect = GumpHandle(selection);
        for (const auto& [name, slot] : characters) selection->AddCharacter(name, "", slot);
        return selection;
    }
    // A progress box in the slot, as a sender leaves it.
    static GumpHandle Progress() {
        // The handle is returned as well as stored: a handler may put a new box into the slot, and
        // only the caller's own handle then tells that this one is gone.
        CGump* box = CGumpManager::ShowMessage("Verifying Account... ", nullptr, 0, 0, nullptr);
        Login::state().waiting = GumpHandle(box);
        return GumpHandle(box);
    }
    // The cast is unchecked, so it is meant for a slot that holds a waiting box or nothing; an
    // empty slot gives null.
    static CWaitingGump* Box() { return static_cast<CWaitingGump*>(Login::WaitingGump()); }

    static std::unique_ptr<mvtest::ForgedArt> art_;
    platform::HeadlessVideo video_;
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedTextWindows textWindows_;
    mvtest::ScopedSystemInfo system_;  // zone 0 here
};
std::unique_ptr<mvtest::ForgedArt> LoginMessagesTest::art_;

// Entering the game makes the game area's edges again at the view size the character's settings
// give: none of them stands inside the view.
TEST_F(LoginMessagesTest, EnteringTheGameMakesTheEdgesAroundTheCharactersView) {
    // The settings file is written into a folder of its own, which becomes the working directory,
    // so that entering the game reads this mv.cfg.
    std::filesystem::current_path(mvtest::MakeTempDir("enter-game"));
    ASSERT_TRUE(mvtest::WriteFile("mv.cfg", "GamePlayWindowSize=800x600\r\nAllowWindowResize=on\r\n"));
    // Starts with edges standing at another size than the file gives, so a right edge at 800 shows
    // that the edges were made again after the settings were read.
    GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
    g_settings.AllowWindowResize = true;
    CreateGameAreaEdges();
    ASSERT_NE(GameAreaEdge(GameAreaEdgeGump::kRight), nullptr);
    ASSERT_EQ(GameAreaEdge(GameAreaEdgeGump::kRight)->x, 640);
    PacketManager::enterGame();
    EXPECT_EQ(GraphicManager::getGameplayWindowPixelWidth(), 800);
    ASSERT_NE(GameAreaEdge(GameAreaEdgeGump::kRight), nullptr);
    EXPECT_EQ(GameAreaEdge(GameAreaEdgeGump::kRight)->x, 800);
    EXPECT_EQ(GameAreaEdge(GameAreaEdgeGump::kBottom)->y, 600);
    EXPECT_EQ(GameAreaEdge(GameAreaEdgeGump::kLeft)->height, 600);
    // The top edge covers the corners too: the view's 800 plus the width of a side edge at both
    // ends.
    EXPECT_EQ(GameAreaEdge(GameAreaEdgeGump::kTop)->width, 800 + 2 * GameAreaEdge(GameAreaEdgeGump::kLeft)->width);
    // These values outlive the test and the fixture's TearDown does not touch them, so they are
    // put back here.
    g_inGame = false;
    GraphicManager::setGameplayWindowPixelWidthAndHeight(640, 480);
    std::filesystem::current_path(mvtest::WorkFolder());
}

// Id, name and zone are what the tests vary; load and address stay the same for every server made
// here.
ServerListEntry Server(uint16_t id, std::string name, int8_t zone, uint8_t load = 10) {
    ServerListEntry e;
    e.id = id;
    e.name = std::move(name);
    e.timeZone = zone;
    e.load = load;
    e.address = 0x7F000002;
    return e;
}

// Ids count from 1 and names from 0, so Many(3) gives 1 "S0", 2 "S1" and 3 "S2". All share zone 0,
// so they tie and keep their message order.
std::vector<ServerListEntry> Many(size_t n) {
    std::vector<ServerListEntry> v;
    for (size_t i = 0; i < n; ++i) v.push_back(Server(uint16_t(i + 1), "S" + std::to_string(i), 0));
    return v;
}

// 0xA8 into the table and the window: message order kept in the table, the shown order by
// distance, real ids, hue 995 for a high low byte, names capped; a count whose low byte is 0 or
// above 127 is no servers; a short message lists what is there.
TEST_F(LoginMessagesTest, ServerListFillsTheTableAndTheWindow) {
    // The three shown lists run in parallel and may be shorter than the window's list: only their
    // rows are compared, while shownCount checks the whole length. With an empty tableIds the
    // table is not compared, as in the row of 101 servers.
    struct Case {
        const char* what;
        Bytes message;
        std::vector<uint16_t> tableIds;  // empty: no servers
        std::vector<int32_t> shownIds;  // the first ones shown
        std::vector<uint16_t> shownHues;
        std::vector<std::string> shownTexts;
        int32_t shownCount;
    };
    // In the first row zones 2, 50, 2 and 1 are shown as D, A, C, Fifty: the nearest first, A
    // before C as in the message, zone 50 last. The 20 letter name is cut to 15. The short message
    // still counts three servers but holds two whole ones. Of 101 servers the window takes 100.
    // 256 is 0x0100 with a low byte of 0, and 128 is just above 127, so both count as no servers.
    const Case cases[] = {
        {"ties keep order, zone 50 stays behind",
         testshard::BuildServerList(7,
                                    {Server(1, "A", 2), Server(2, "Fifty", 50), Server(3, "C", 2), Server(4, "D", 1)}),
         {1, 2, 3, 4},
         {4, 1, 3, 2},
         {0, 0, 0, 0},
         {"D", "A", "C", "Fifty"},
         4},
        {"0x00FE keeps its id in hue 995; an unnamed row; a long name",
         testshard::BuildServerList(
             7, {Server(0x00FE, "High", 0), Server(5, "", 3), Server(6, "ABCDEFGHIJKLMNOPQRST", 1)}),
         {0x00FE, 5, 6},
         {0x00FE, 5, 6},
         {995, 0, 0},
         {"High", "Unknown Server", "ABCDEFGHIJKLMNO"},
         3},
        {"short message", Cut(testshard::BuildServerList(7, Many(3)), 40), {1, 2}, {1, 2}, {0, 0}, {"S0", "S1"}, 2},
        {"101 servers", testshard::BuildServerList(7, Many(101)), {}, {1, 2}, {0, 0}, {"S0", "S1"}, 100},
        {"256 servers are none", testshard::BuildServerList(7, Many(256)), {}, {}, {}, {}, 0},
        {"a count of 128 is none", testshard::BuildServerList(7, Many(128)), {}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panel();
        Progress();
        g_connected = true;
        Inject(c.message);
        // The builder's first argument arrives here in every row, also when the list counts as
        // empty.
        EXPECT_EQ(Login::state().keyByte, 7);
        auto* window = static_cast<CShardGump*>(Login::state().shard.get());
        // Without servers there is no window: a box covers the account panel instead, and the
        // connection is given up.
        if (c.shownCount == 0) {
            EXPECT_EQ(window, nullptr);
            ASSERT_NE(Box(), nullptr);
            EXPECT_EQ(Box()->text, Login::kServersDownText);
            EXPECT_EQ(Box()->covered.get(), Login::state().acctLogin.get());
            EXPECT_FALSE(g_connected);
        } else {
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(Box(), nullptr);  // the progress box went
            EXPECT_EQ(Login::state().acctLogin.get()->visible, 0);
            if (!c.tableIds.empty()) {
                std::vector<uint16_t> ids;
                for (const Login::ServerRow& r : Login::state().servers) ids.push_back(r.id);
                EXPECT_EQ(ids, c.tableIds);
            }
            CScrollChoiceGump* list = window->GetList();
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->count, c.shownCount);
            for (size_t i = 0; i < c.shownIds.size(); ++i) {
                EXPECT_EQ(list->ids[i], c.shownIds[i]) << i;
                EXPECT_EQ(list->hues[i], c.shownHues[i]) << i;
                EXPECT_EQ(std::string(list->texts[i].data()), c.shownTexts[i]) << i;
            }
        }
        // Every row starts from a clean state. The last SetUp is matched by the TearDown that the
        // test framework runs itself.
        TearDown();
        SetUp();
    }
}

// The refusals: the text, the window the box covers, log-out on close, and the screens after.
TEST_F(LoginMessagesTest, RefusalsLeaveTheirBoxInTheSlot) {
    enum Owner { kNone, kPanel, kSelection };
    // One row is a message, whether a selection window is open, and the outcome expected. The
    // owner is the window that the box must cover, which depends on the open windows as much as on
    // the code.
    struct Case {
        Bytes message;
        bool withSelection;
        std::optional<std::string> text;  // nullopt: no box
        Owner owner;
        int32_t logOut;
        bool selectionAfter;
    };
    const std::string incorrect =
        "Either the Account Name or Password you provided were incorrect.  If this is a new account your account "
        "may not be active yet.  Please try again shortly.";
    // The same code can end in two ways: error 0 with a selection covers it and lets the user try
    // again, while without one it covers the panel and logs out on close. Codes 9, 99 and 77 stand
    // for values without a text of their own and get a general one. Code 254 takes the progress
    // box away and puts nothing in its place.
    const Case cases[] = {
        {testshard::BuildLoginRefused(0), false, incorrect, kPanel, 1, false},
        {testshard::BuildLoginRefused(1), false, "Someone is already using this account.", kPanel, 0, false},
        {testshard::BuildLoginRefused(3), false,
         "Your account credentials are invalid. Check your user ID and password and try again.", kPanel, 0, false},
        {testshard::BuildLoginRefused(254), false, std::nullopt, kNone, 0, false},
        {testshard::BuildLoginRefused(9), false,
         "There is some problem communicating with Corvane. Please restart Moravel and try again.", kPanel, 1, false},
        {testshard::BuildErrorMessage(0), true, "Incorrect password.", kSelection, 0, true},
        {testshard::BuildErrorMessage(0), false, "You entered an incorrect password.  Closing...", kPanel, 1, false},
        // Without a selection window the program does not end: the box logs out when closed.
        {testshard::BuildErrorMessage(1), false, "Character does not exist.\n Closing...", kPanel, 1, false},
        {testshard::BuildErrorMessage(2), true, "This character already exists.\nPlaying...", kSelection, 0, true},
        {testshard::BuildErrorMessage(4), false, Login::kCouldNotAttachText, kPanel, 0, false},
        {testshard::BuildErrorMessage(99), true, Login::kCouldNotAttachText, kSelection, 0, true},
        {testshard::BuildDeleteRefused(2), true, "That character is being played right now.", kSelection, 0, true},
        {testshard::BuildDeleteRefused(77), true, "Couldn't carry out your request.", kSelection, 0, true},
        {testshard::BuildDeleteRefused(0), false, std::nullopt, kNone, 0, false},  // no window: nothing
        {Cut(testshard::BuildCharacterListUpdate({}), 300), false, std::nullopt, kNone, 0, false},
    };
    for (const Case& c : cases) {
        // The rows have no names, so a failure is marked with the first two bytes. They are cast
        // to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << int(c.message[0]) << " byte "
                                        << int(c.message.size() > 1 ? c.message[1] : 0) << " selection "
                                        << c.withSelection);
        CGump* panel = Panel();
        CGump* selection = c.withSelection ? Selection({{"Tamsin", 0}}) : nullptr;
        const GumpHandle progress = Progress();
        // These two messages act on the selection window. Without one, the row makes no demand on
        // the progress box or the slot.
        const bool deleteRefusal = c.message[0] == 0x85 || c.message[0] == 0x86;
        Inject(c.message);
        if (!deleteRefusal || c.withSelection) {
            EXPECT_FALSE(progress) << "the progress box stays";
        }
        if (!c.text) {
            if (!deleteRefusal) {
                EXPECT_EQ(Box(), nullptr);
            }
        } else {
            ASSERT_NE(Box(), nullptr);
            EXPECT_EQ(Box()->text, *c.text);
            EXPECT_EQ(Box()->logOutOnClose, c.logOut);
            CGump* owner = c.owner == kPanel ? panel : c.owner == kSelection ? selection : nullptr;
            EXPECT_EQ(Box()->covered.get(), owner);
        }
        // The panel outlives every refusal, so there is always a screen to return to; whether the
        // selection does is up to the row.
        EXPECT_EQ(bool(Login::state().charSelect), c.selectionAfter);
        EXPECT_TRUE(Login::state().acctLogin);
        TearDown();
        SetUp();
    }
}

// Code 1 with the selection open removes the selected character and keeps the window; the
// selected position never goes below 0.
TEST_F(LoginMessagesTest, MissingCharacterLeavesTheSelection) {
    // Slots 0, 2 and 4 stand at positions 0, 1 and 2, so the selected position 1 means slot 2, and
    // that is the name to vanish from the table. Cole then moves to position 1 and the selection
    // steps back to 0. The second message removes Ada from position 0, where the selection has to
    // stay.
    Panel();
    CLoginGump* selection = Selection({{"Ada", 0}, {"Bram", 2}, {"Cole", 4}});
    // The table gets its name here, so that the handler's clearing of it can be seen.
    Login::state().characters[2].name = "Bram";
    selection->selected = 1;
    Inject(testshard::BuildErrorMessage(1));
    ASSERT_TRUE(Login::state().charSelect);
    EXPECT_EQ(selection->count, 2);
    EXPECT_EQ(selection->selected, 0);
    EXPECT_EQ(selection->slotIndex[1], 4);
    EXPECT_TRUE(Login::state().characters[2].name.empty());
    selection->selected = 0;
    Inject(testshard::BuildErrorMessage(1));
    EXPECT_EQ(selection->count, 1);
    EXPECT_EQ(selection->selected, 0);
}

// 0xA9: names and passwords capped at 29, the named cities in message order capped at 30, the
// window holds the named slots; the panel is hidden and the progress box gone.
TEST_F(LoginMessagesTest, CharacterListFillsTheSelection) {
    Panel();
    const GumpHandle progress = Progress();
    const std::string longName(40, 'n');
    // The empty second entry takes no position, so slots 0 and 2 stand at positions 0 and 1. The
    // city without a name is dropped and the others keep the message's order, 9 before 1. Its 31
    // letters are cut to 30 before ": Hill" is added, so the cap is on the name and not on the
    // joined text.
    Inject(testshard::BuildCharacterList({{"Ada", "pw"}, {"", ""}, {longName, std::string(35, 'p')}},
                                         {{9, "Wend", "Harbour"}, {3, "", "x"}, {1, std::string(31, 'c'), "Hill"}}));
    EXPECT_FALSE(progress);
    auto* selection = static_cast<CLoginGump*>(Login::state().charSelect.get());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->count, 2);
    EXPECT_EQ(selection->slotIndex[0], 0);
    EXPECT_EQ(selection->slotIndex[1], 2);
    EXPECT_EQ(Login::state().characters[2].name, std::string(29, 'n'));
    EXPECT_EQ(Login::state().characters[2].password, std::string(29, 'p'));
    EXPECT_EQ(Login::state().characters[0].password, "pw");
    ASSERT_EQ(Login::state().cities.size(), 2u);
    EXPECT_EQ(Login::state().cities[0].index, 9);
    EXPECT_EQ(Login::state().cities[0].text, "Wend: Harbour");
    EXPECT_EQ(Login::state().cities[1].index, 1);
    EXPECT_EQ(Login::state().cities[1].text, std::string(30, 'c') + ": Hill");
    EXPECT_EQ(Login::state().acctLogin.get()->visible, 0);
    EXPECT_EQ(selection->visible, 1);

    // The update replaces the slots while the window is open.
    Inject(testshard::BuildCharacterListUpdate({{"", ""}, {"Orrin", ""}}));
    // The pointer from before is still good, since the update works on the open window. Slot 0
    // came empty, so Ada has to leave the table as well, and Orrin from slot 1 takes position 0.
    EXPECT_EQ(selection->count, 1);
    EXPECT_EQ(selection->slotIndex[0], 1);
    EXPECT_TRUE(Login::state().characters[0].name.empty());

    // A list cut inside its entries keeps what was whole, and the cities are none.
    Inject(Cut(testshard::BuildCharacterList({{"Ada", ""}, {"Bram", ""}}, {}), 150));
    selection = static_cast<CLoginGump*>(Login::state().charSelect.get());
    ASSERT_NE(selection, nullptr);
    // Both names lie before the cut and stay. The two cities of the first list must not linger,
    // although this message brings none to replace them.
    EXPECT_EQ(selection->count, 2);
    EXPECT_TRUE(Login::state().cities.empty());
}

// A list that arrives again while its window stands refills that window: the new rows only, the
// preset from the new table, the selection where a new window puts it, one window of each kind.
TEST_F(LoginMessagesTest, AListArrivingTwiceReusesItsWindowWithTheNewRows) {
    Panel();
    Progress();
    g_connected = true;
    Inject(testshard::BuildServerList(7, {Server(1, "First", 0), Server(2, "Second", 0), Server(3, "Third", 0)}));
    auto* servers = static_cast<CShardGump*>(Login::state().shard.get());
    ASSERT_NE(servers, nullptr);
    // Leaves traces of use in the list, which the refill must wipe: the title goes back to empty
    // and the markers to -1.
    servers->GetList()->SetTitle("old title");
    servers->GetList()->markerIds = {1, 2, 3};
    Inject(testshard::BuildServerList(8, {Server(9, "Again", 0)}));
    // The same pointer shows that the window was refilled and not replaced.
    EXPECT_EQ(Login::state().shard.get(), servers);
    CScrollChoiceGump* list = servers->GetList();
    ASSERT_EQ(list->count, 1);
    EXPECT_EQ(list->ids[0], 9);
    EXPECT_EQ(std::string(list->texts[0].data()), "Again");
    EXPECT_EQ(std::string(list->title.data()), "");
    EXPECT_EQ(list->markerIds, (std::array<int32_t, 3>{-1, -1, -1}));
    EXPECT_EQ(servers->presetIndex, 9);
    EXPECT_EQ(servers->presetName, "Again");
    EXPECT_EQ(servers->visible, 1);
    int32_t shardWindows = 0;
    // The handle can name only one window, so a second one would go unnoticed there. Walking the
    // siblings down from the top and counting by type finds it.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) shardWindows += dynamic_cast<CShardGump*>(g) ? 1 : 0;
    EXPECT_EQ(shardWindows, 1);

    Inject(testshard::BuildCharacterList({{"Ada", ""}, {"Bram", ""}, {"Cole", ""}}, {}));
    auto* selection = static_cast<CLoginGump*>(Login::state().charSelect.get());
    ASSERT_NE(selection, nullptr);
    // Moves the selection to position 2, which the next list leaves empty; the refill must bring
    // it back to 0 and unmark field 2.
    selection->OnControlClicked(selection->slotFields[2]);
    Inject(testshard::BuildCharacterList({{"", ""}, {"Orrin", ""}}, {}));
    EXPECT_EQ(Login::state().charSelect.get(), selection);
    // Three characters became one: Orrin comes from slot 1 but stands at position 0, and Bram's
    // old field must be blank.
    EXPECT_EQ(selection->count, 1);
    EXPECT_EQ(selection->slotIndex[0], 1);
    EXPECT_EQ(std::string(selection->slotFields[0]->text()), "Orrin");
    EXPECT_EQ(std::string(selection->slotFields[1]->text()), "");
    EXPECT_EQ(selection->selected, 0);
    EXPECT_EQ(selection->slotFields[0]->selected, 1);
    EXPECT_EQ(selection->slotFields[2]->selected, 0);
    EXPECT_EQ(selection->visible, 1);
    int32_t selections = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) selections += dynamic_cast<CLoginGump*>(g) ? 1 : 0;
    EXPECT_EQ(selections, 1);
}

// 0x81 in the login phase lists its servers (the zones from the names' ends) in a server window
// whose choice is the server choice; in the game phase it fills the selection.
TEST_F(LoginMessagesTest, OldCombinedListInBothPhases) {
    Panel();
    // The number at the end of each name is its zone: 1, 5 and 9 put Near first and Far last, and
    // the shown text is without it. Id 0x81 gets hue 995, as 0x00FE does in the newer list.
    Inject(testshard::BuildCharacterServerList(4, {{"Ada", ""}}, {{0x81, "Far 9"}, {2, "Near 1"}, {3, "Mid 5"}},
                                               {{1, "Wend", "Harbour"}}));
    auto* window = static_cast<CShardGump*>(Login::state().shard.get());
    ASSERT_NE(window, nullptr);
    CScrollChoiceGump* list = window->GetList();
    ASSERT_EQ(list->count, 3);
    EXPECT_EQ(list->ids[0], 2);
    EXPECT_EQ(list->ids[2], 0x81);
    EXPECT_EQ(list->hues[2], 995);
    EXPECT_EQ(std::string(list->texts[0].data()), "Near");
    EXPECT_EQ(Login::state().keyByte, 4);
    // The message also names Ada, but in the login phase the characters open no selection.
    EXPECT_FALSE(Login::state().charSelect);

    // The phase is switched by hand, so that the same kind of message now goes to the selection.
    Login::state().gamePhase = true;
    Inject(testshard::BuildCharacterServerList(4, {{"Ada", ""}, {"Bram", ""}}, {}, {}));
    auto* selection = static_cast<CLoginGump*>(Login::state().charSelect.get());
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->count, 2);
}

// The relay to a full server and to a game server that never answers: each box in the slot,
// the connection closed and the game phase off; what came behind the relay is not handled.
TEST_F(LoginMessagesTest, RelayThatCannotGoOn) {
    Panel();
    // Set so that the failed relay can be seen to clear it.
    Login::state().gamePhase = true;
    // Address 0 is the answer of a full server. The seed is taken over all the same, as the last
    // check here shows.
    Inject(testshard::BuildRelay(0, 2593, 0x1234));
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text, Login::kServerFullText);
    EXPECT_FALSE(g_connected);
    EXPECT_FALSE(Login::state().gamePhase);
    EXPECT_EQ(g_connectionSeed, 0x1234u);

    uint16_t closedPort = 0;
    {
        // The system picks the port, and the listener lets go of it at the end of the block, so
        // nobody answers there afterwards.
        platform::TcpListener l;
        ASSERT_TRUE(l.listen({platform::kLoopback, 0}));
        closedPort = l.port();
    }
    g_connected = true;
    Login::state().gamePhase = true;
    // Kept only to compare addresses: the relay puts another socket in its place, so this one must
    // not be used after the inject.
    CClientSock* old = g_clientSock.get();
    Bytes both = testshard::BuildRelay(platform::kLoopback, closedPort, 0x5678);
    const Bytes refused = testshard::BuildLoginRefused(3);
    // Both messages arrive in one piece, so the refusal is already received when the relay is
    // handled. It belongs to the connection being left and must be dropped with it.
    both.insert(both.end(), refused.begin(), refused.end());
    Inject(both);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Box()->text, Login::kCouldNotAttachText);  // not the 0x82 behind it
    // An error message with this same text leaves the flag at 0; after a failed relay, closing the
    // box logs out.
    EXPECT_EQ(Box()->logOutOnClose, 1);
    EXPECT_NE(g_clientSock.get(), old);
    EXPECT_FALSE(g_clientSock->isConnected());
    EXPECT_FALSE(g_connected);
    EXPECT_FALSE(Login::state().gamePhase);
}

}  // namespace
