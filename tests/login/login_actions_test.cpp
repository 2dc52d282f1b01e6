#include "login/login_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "controls/input_control_gump.h"
#include "controls/scroll_choice_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/login_servers.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "login/acct_login_gump.h"
#include "login/delete_char_gump.h"
#include "login/login_connect.h"
#include "login/login_gump.h"
#include "login/login_hooks.h"
#include "login/login_state.h"
#include "login/main_menu_gump.h"
#include "login/play_char_gump.h"
#include "login/profession_gump.h"
#include "login/shard_gump.h"
#include "net/client_sock.h"
#include "platform/tcp_socket.h"
#include "platform/video_headless.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/text_window_installer.h"
#include "testshard/test_shard.h"
#include "world/held_item.h"

namespace {

std::string Box() {
    auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
    return box ? box->text : std::string("(none)");
}

int MainMenus() {
    int n = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (dynamic_cast<CMainMenuGump*>(g) && !g->IsClosed()) ++n;
    return n;
}

template <typename T>
T* TopLevel() {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (auto* t = dynamic_cast<T*>(g); t && !g->IsClosed()) return t;
    return nullptr;
}

// The messages queued on an unconnected connection (no login stream), cut by their ids' fixed
// lengths for the few this test meets.
std::vector<std::vector<uint8_t>> Queued() {
    std::vector<std::vector<uint8_t>> out;
    if (!g_clientSock) return out;
    const auto bytes = g_clientSock->pendingSend();
    size_t at = 0;
    while (at < bytes.size()) {
        size_t len = 0;
        switch (bytes[at]) {
            case 0x5D:
                len = 73;
                break;
            case 0x83:
                len = 39;
                break;
            case 0xA0:
                len = 3;
                break;
            case 0x80:
                len = 62;
                break;
            case 0x01:
                len = 5;
                break;
            default:
                len = bytes.size() - at;
                break;
        }
        len = std::min(len, bytes.size() - at);
        out.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + len));
        at += len;
    }
    return out;
}

bool Holds(const std::vector<uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

class LoginActions : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        mvtest::LogPath();  // named before the tests change folders
        art_ = std::make_unique<mvtest::ForgedArt>();
    }
    static void TearDownTestSuite() { art_.reset(); }
    void SetUp() override {
        ASSERT_TRUE(art_->ok());
        std::filesystem::current_path(mvtest::MakeTempDir("actions"));
        ResetConfigForTest();
        platform::SetVideoBackend(&video);
        Login::InstallLoginHooks();
        g_clientSock = std::make_unique<CClientSock>();
    }
    void TearDown() override {
        shutdownSequenceStarted = 1;  // the login list makes nothing while everything goes
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        shutdownSequenceStarted = 0;
        ScrollChoice::SetLoginHooks(nullptr);
        SetConnectionLossSink(nullptr);
        SetWaitingGumpHooks(nullptr);
        ScrollChoice::ConnectingMessage().reset();
        g_clientSock.reset();
        g_connected = g_inGame = false;
        CApp::state().inWorld = 0;
        Login::ResetStateForTest();
        ResetConfigForTest();
        platform::SetVideoBackend(nullptr);
        std::filesystem::current_path(mvtest::WorkFolder());
    }

    // A character selection over the character table, as the list handler makes it.
    CLoginGump* Selection(const std::vector<std::pair<std::string, std::string>>& slots) {
        auto* g = new CLoginGump();
        CGumpManager::AddGump(g);
        Login::state().charSelect = GumpHandle(g);
        for (size_t i = 0; i < slots.size() && i < Login::kCharacterSlots; ++i) {
            Login::state().characters[i] = {slots[i].first, slots[i].second};
            g->AddCharacter(slots[i].first.c_str(), slots[i].second.c_str(), int32_t(i));
        }
        return g;
    }

    static std::unique_ptr<mvtest::ForgedArt> art_;
    mvtest::ScopedSteppedClock clock;
    mvtest::ScopedTextWindows textWindows_;
    platform::HeadlessVideo video;
};
std::unique_ptr<mvtest::ForgedArt> LoginActions::art_;

// The remembered password: the setting as the panel opens × the box at the login → what mv.cfg
// holds (the password only scrambled, in a file of mode 0600), and how the next panel's box
// stands. A box the panel disabled saves nothing even when ticked by force.
TEST_F(LoginActions, RememberPasswordSettingTimesToggle) {
    struct Case {
        bool setting, ticked;
        bool stored;  // "yes" and the scrambled password in mv.cfg
        bool nextTicked, nextDisabled;
    };
    const Case cases[] = {
        {true, true, true, true, false},
        {true, false, false, false, true},
        {false, true, false, false, true},
        {false, false, false, false, true},
    };
    platform::TcpListener server;
    ASSERT_TRUE(server.listen({platform::kLoopback, 0}));
    std::string scrambledOld = "old-secret";
    ScrambleString(scrambledOld);
    std::string scrambled = "s3cret!";
    ScrambleString(scrambled);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + std::to_string(c.ticked));
        ResetConfigForTest();
        Login::ResetStateForTest();
        AddLoginServer(false, "127.0.0.1," + std::to_string(server.port()));
        ASSERT_TRUE(mvtest::WriteFile("mv.cfg", std::string("RememberAcctPW=") + (c.setting ? "yes" : "no") +
                                                    "\nAcctPassword=" + scrambledOld + "\n"));
        std::filesystem::permissions("mv.cfg",
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
        g_clientSock = std::make_unique<CClientSock>();
        Login::ReplaceMainMenu();
        CAcctLoginGump* panel =
            Login::state().acctLogin.get() ? dynamic_cast<CAcctLoginGump*>(Login::state().acctLogin.get()) : nullptr;
        ASSERT_NE(panel, nullptr);
        panel->accountField->SetText("walker");
        panel->passwordField->SetText("s3cret!");
        panel->saveToggle->checked = c.ticked;
        const std::string log = mvtest::LogDuring([&] { BtnAcctLoginOK(panel); });
        EXPECT_EQ(Box(), "Verifying Account... ");
        EXPECT_FALSE(panel->visible);
        ASSERT_TRUE(Login::state().mainMenu);
        EXPECT_TRUE(Login::state().mainMenu.get()->visible) << "the connect's box hid the menu for good";
        EXPECT_EQ(log.find("s3cret!"), std::string::npos);
        EXPECT_EQ(log.find(scrambled), std::string::npos);

        const std::string cfg = mvtest::ReadFile("mv.cfg");
        EXPECT_NE(cfg.find("AcctID=walker"), std::string::npos) << cfg;
        EXPECT_EQ(cfg.find("s3cret!"), std::string::npos);
        EXPECT_EQ(cfg.find(scrambledOld), std::string::npos) << "the old password stays behind";
        if (c.stored) {
            EXPECT_NE(cfg.find("RememberAcctPW=yes"), std::string::npos) << cfg;
            EXPECT_NE(cfg.find("AcctPassword=" + scrambled), std::string::npos) << cfg;
        } else {
            EXPECT_EQ(cfg.find("RememberAcctPW=yes"), std::string::npos) << cfg;
            EXPECT_EQ(cfg.find("AcctPassword=" + scrambled), std::string::npos) << cfg;
        }
        EXPECT_EQ(std::filesystem::status("mv.cfg").permissions() & std::filesystem::perms::mask,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        // The next login screen reads the file as the next start would.
        g_clientSock->close();
        ResetConfigForTest();
        ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
        Login::ReplaceMainMenu();
        EXPECT_EQ(MainMenus(), 1);
        auto* next = dynamic_cast<CAcctLoginGump*>(Login::state().acctLogin.get());
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(bool(next->saveToggle->checked), c.nextTicked);
        EXPECT_EQ(bool(next->saveToggle->disabled), c.nextDisabled);
        if (c.stored) {
            EXPECT_STREQ(next->passwordField->text(), "s3cret!");
        }
        platform::TcpSocket peer = server.accept(100);
    }
}

// No login server at all: the box says so over the panel, nothing is written, nothing closes
// the program; dismissing the box shows the panel again.
TEST_F(LoginActions, NoLoginServerSaysItCouldNotConnect) {
    Login::ReplaceMainMenu();
    auto* panel = dynamic_cast<CAcctLoginGump*>(Login::state().acctLogin.get());
    ASSERT_NE(panel, nullptr);
    panel->accountField->SetText("walker");
    BtnAcctLoginOK(panel);
    EXPECT_EQ(Box(), "Couldn't connect to Moravel.  Please try again in a few moments.");
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(mvtest::ReadFile("mv.cfg").find("AcctID"), std::string::npos) << mvtest::ReadFile("mv.cfg");
    EXPECT_FALSE(g_connected);
    auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->covered.get(), panel);
    box->PressButton();
    EXPECT_TRUE(panel->visible);
    EXPECT_EQ(Login::WaitingGump(), nullptr);
    EXPECT_EQ(MainMenus(), 1);
}

// Playing: a slot without a list password plays at once with its slot index (DefaultChar is the
// slot, also past a gap); one with a list password asks for it, refuses a wrong one locally and
// sends nothing of it; an empty row says so.
TEST_F(LoginActions, PlayWithAndWithoutTheListPassword) {
    CLoginGump* sel = Selection({{"Alpha", ""}, {"Beta", "pw"}, {"", ""}, {"Delta", ""}});
    ASSERT_EQ(sel->count, 3);
    // Position 2 holds the character of slot 3.
    sel->selected = 2;
    const std::string log = mvtest::LogDuring([&] { BtnCharSelectPlay(sel); });
    auto q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0][0], 0x5D);
    EXPECT_TRUE(Holds(q[0], "Delta"));
    EXPECT_EQ(q[0][68], 3);  // the slot, 32-bit big-endian at 65
    EXPECT_EQ(g_settings.DefaultChar, 3);
    EXPECT_EQ(g_settings.PlayerName, "Delta");
    EXPECT_NE(mvtest::ReadFile("mv.cfg").find("DefaultChar=3"), std::string::npos);
    EXPECT_EQ(Box(), "Entering Aldmere...");
    EXPECT_FALSE(sel->visible);
    g_clientSock->clearPendingForTest();

    sel->visible = 1;
    sel->selected = 1;
    BtnCharSelectPlay(sel);
    auto* dialog = TopLevel<CPlayCharGump>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(sel->visible);
    EXPECT_TRUE(Queued().empty());
    dialog->passwordField->SetText("wrong");
    const std::string wrongLog = mvtest::LogDuring([&] { BtnPlayCharOK(dialog); });
    EXPECT_EQ(Box(), "Incorrect password.");
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(wrongLog.find("wrong"), std::string::npos);
    Login::WaitingGump()->Close();
    dialog->visible = 1;
    dialog->passwordField->SetText("pw");
    BtnPlayCharOK(dialog);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(TopLevel<CPlayCharGump>(), nullptr);
    q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(Holds(q[0], "Beta"));
    EXPECT_FALSE(Holds(q[0], "pw"));
    EXPECT_EQ(q[0][68], 1);
    EXPECT_EQ(Login::state().characterPassword, "pw");
    g_clientSock->clearPendingForTest();

    sel->RemoveAllCharacters();
    BtnCharSelectPlay(sel);
    EXPECT_EQ(Box(), "No character to login with.");
    EXPECT_TRUE(Queued().empty());
}

// Deleting asks first, then sends 0x83 with the slot under a box without a button; five
// characters refuse a new one; fewer hide the selection and open the profession screen.
TEST_F(LoginActions, DeleteAndNewCharacter) {
    CLoginGump* sel = Selection({{"Alpha", ""}, {"Beta", ""}, {"Gamma", ""}});
    sel->selected = 1;
    BtnCharSelectDelete(sel);
    auto* confirm = TopLevel<CDeleteCharGump>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_FALSE(sel->visible);
    BtnDeleteCharConfirm(confirm);
    auto q = Queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0][0], 0x83);
    EXPECT_EQ(q[0][34], 1);  // the slot, 32-bit big-endian at 31
    EXPECT_EQ(Box(), "Deleting character... ");
    auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->buttonRect().empty());
    EXPECT_FALSE(sel->visible);

    Login::DeleteWaitingGump();
    sel->visible = 1;
    BtnCharSelectNew(sel);
    EXPECT_FALSE(sel->visible);
    ASSERT_NE(dynamic_cast<ProfessionGump*>(Login::state().profession.get()), nullptr);
    EXPECT_EQ(TopLevel<ProfessionGump>(), Login::state().profession.get());
    Login::DeleteScreen(Login::state().profession);
    for (const char* n : {"Delta", "Echo"}) sel->AddCharacter(n, "", sel->count);
    ASSERT_EQ(sel->count, 5);
    BtnCharSelectNew(sel);
    EXPECT_EQ(Box(), "You already have 5 characters.");

    sel->RemoveAllCharacters();
    BtnCharSelectDelete(sel);
    EXPECT_EQ(Box(), "No character to delete.");
}

// The server choice: the table row's name (none for an unnamed row), LastServerID, 0xA0 with the
// real id, and the list's "Connecting... " in the message box slot.
TEST_F(LoginActions, ChoosingAServerKeepsTheRealIdAndTheRowsName) {
    Login::state().servers = {{0x00FE, "Remapped", 0, 0, 0, 0, 0}, {7, "", 0, 0, 0, 0, 0}};
    for (uint16_t id : {uint16_t(0x00FE), uint16_t(7)}) {
        auto* shard = new CShardGump();
        CGumpManager::AddGump(shard);
        Login::state().shard = GumpHandle(shard);
        Login::ChooseListedServer(id);
        EXPECT_FALSE(Login::state().shard);
        auto q = Queued();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0], (std::vector<uint8_t>{0xA0, uint8_t(id >> 8), uint8_t(id)}));
        EXPECT_EQ(g_settings.LastServerID, id);
        EXPECT_NE(mvtest::ReadFile("mv.cfg").find("LastServerID=" + std::to_string(id)), std::string::npos);
        EXPECT_EQ(Login::state().chosenServerName, id == 7 ? "" : "Remapped");
        EXPECT_EQ(Box(), "Connecting... ");
        EXPECT_FALSE(ScrollChoice::ConnectingMessage());
        g_clientSock->clearPendingForTest();
        Login::DeleteWaitingGump();
    }
}

// The log-out sends 0x01 before the connection goes, leaves every flag of the game clear (in
// world too: no keep-alive after it) and exactly one main menu, whatever menus were there.
TEST_F(LoginActions, LogOutSendsDisconnectFirstAndLeavesOneMainMenu) {
    testshard::TestShard shard({testshard::Accept(), testshard::Expect(0x80), testshard::DrainUntilClosed()});
    ASSERT_TRUE(shard.start());
    AddLoginServer(false, "127.0.0.1," + std::to_string(shard.loginPort()));
    ASSERT_TRUE(ConnectToLoginServer());
    SendAccountLogin("walker", "s3cret!", 0);
    CGumpManager::AddGump(new CMainMenuGump());  // a stray one
    Login::ReplaceMainMenu();
    CApp::state().inWorld = 1;
    g_inGame = true;
    Login::state().gamePhase = true;
    CClientSock* before = g_clientSock.get();

    LogOutToMainMenu();
    PollClientConnection();  // the old connection is freed after the poll
    const testshard::ShardResult result = shard.join();
    EXPECT_TRUE(result.ok) << result.error;
    std::vector<uint8_t> ids;
    for (const testshard::ShardMessage& m : shard.received()) ids.push_back(m.id());
    EXPECT_EQ(ids, (std::vector<uint8_t>{0x80, 0x01}));

    EXPECT_NE(g_clientSock.get(), before);
    EXPECT_FALSE(g_clientSock->isOpen());
    EXPECT_TRUE(g_clientSock->pendingSend().empty());
    EXPECT_FALSE(g_connected);
    EXPECT_FALSE(g_inGame);
    EXPECT_EQ(CApp::state().inWorld, 0u);
    EXPECT_FALSE(Login::state().gamePhase);
    EXPECT_TRUE(Login::state().playerName.empty());
    EXPECT_EQ(MainMenus(), 1);
    EXPECT_TRUE(Login::state().mainMenu);
}

// The roads back: each leaves one main menu and a closed connection; the replay button's menu
// does not stay behind.
TEST_F(LoginActions, EveryRoadBackLeavesOneMainMenu) {
    Login::ReplaceMainMenu();
    BtnReturnToMainMenu(Login::state().acctLogin.get());
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(MainMenus(), 1);
    EXPECT_TRUE(Login::state().backToMenu);

    CLoginGump* sel = Selection({{"Alpha", ""}});
    BtnCharSelectBack(sel);
    EXPECT_FALSE(Login::state().charSelect);
    EXPECT_EQ(MainMenus(), 1);

    auto* shard = new CShardGump();
    CGumpManager::AddGump(shard);
    Login::state().shard = GumpHandle(shard);
    BtnShardSelectCancel(shard);
    EXPECT_FALSE(Login::state().shard);
    EXPECT_EQ(MainMenus(), 1);

    BtnAcctLoginCancel(Login::state().acctLogin.get());
    EXPECT_EQ(MainMenus(), 1);
    EXPECT_FALSE(g_connected);
}

// A lost connection: "Connection lost" in the empty slot (never over a box already there), with
// log-out on close. The rebuild logs in again on the road (0x80 under "Verifying Account... "),
// but not behind the menu once the player went back to it.
TEST_F(LoginActions, ConnectionLossShowsOneBoxAndRebuildsOnlyOnTheRoad) {
    platform::TcpListener server;
    ASSERT_TRUE(server.listen({platform::kLoopback, 0}));
    AddLoginServer(false, "127.0.0.1," + std::to_string(server.port()));
    for (bool backAtMenu : {true, false}) {
        SCOPED_TRACE(backAtMenu);
        Login::DeleteWaitingGump();
        Login::state().backToMenu = backAtMenu;
        g_retryCountdown = 0;
        g_connected = true;
        g_clientSock->connectionLost();
        EXPECT_EQ(Box(), "Connection lost");
        auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->logOutOnClose);
        g_clientSock->connectionLost();
        EXPECT_EQ(Login::WaitingGump(), box);
        ASSERT_TRUE(g_clientSock->rebuildRequested());
        PollClientConnection();
        if (backAtMenu) {
            EXPECT_FALSE(g_clientSock->isConnected());
            EXPECT_EQ(Box(), "Connection lost");
        } else {
            EXPECT_TRUE(g_clientSock->isConnected());
            EXPECT_EQ(Box(), "Verifying Account... ");
            EXPECT_FALSE(g_clientSock->pendingSend().empty());
            platform::TcpSocket peer = server.accept(1000);
            EXPECT_TRUE(peer.isOpen());
        }
    }
    g_connected = false;
}

// A loss takes the held item's picture away at once; the lift itself waits for the world reset.
TEST_F(LoginActions, ConnectionLossDropsOnlyTheHeldPicture) {
    mvtest::ScopedSteppedClock clock;
    auto* picture = new CGump(0, 0, nullptr, nullptr, 1, 4, 4);
    CGumpManager::AddGump(picture, nullptr);
    HeldItemRecord lifted;
    lifted.serial = 0x40000001;
    BeginHeldItem(lifted);
    SetHeldPicture(picture->handle());
    ASSERT_EQ(HeldItem.liftInProgress, 1);
    g_connected = true;
    g_clientSock->connectionLost();
    EXPECT_EQ(HeldItem.dragWindow.get(), nullptr);
    EXPECT_EQ(HeldItem.liftInProgress, 0);
    EXPECT_EQ(HeldItem.held, 1);
    EXPECT_EQ(HeldItem.serial, 0x40000001u);
    HeldItem = HeldItemRecord{};
    g_connected = false;
}

}  // namespace
