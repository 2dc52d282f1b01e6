#include "login/login_actions.h"
#include "login/creation_road.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "controls/input_control_gump.h"
#include "controls/scroll_choice_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "html/web_browser.h"
#include "input/speech_throttle.h"
#include "login/acct_login_gump.h"
#include "login/creation_road.h"
#include "login/delete_char_gump.h"
#include "login/enter_world.h"
#include "login/login_connect.h"
#include "login/login_gump.h"
#include "login/login_state.h"
#include "login/main_menu_gump.h"
#include "login/ping_servers.h"
#include "login/play_char_gump.h"
#include "login/server_table.h"
#include "login/shard_gump.h"
#include "movie/intro_movie.h"
#include "net/client_sock.h"
#include "net/gms_sock.h"
#include "net/packet_manager.h"

namespace Login {

namespace {

// The log-out's disconnect may wait this long for the socket, no longer.
constexpr int kDisconnectFlushMs = 1000;

constexpr char kCouldNotConnect[] = "Couldn't connect to Moravel.  Please try again in a few moments.";
constexpr char kNoCharacterToPlay[] = "No character to login with.";
constexpr char kNoCharacterToDelete[] = "No character to delete.";
constexpr char kFiveCharacters[] = "You already have 5 characters.";
constexpr char kIncorrectPassword[] = "Incorrect password.";

// The four pages of the login screen's buttons.
constexpr char kAccountPage[] = "https://account.moravel.example/";
constexpr char kPortalPage[] = "https://www.moravel.example/";
constexpr char kRegistrationPage[] = "https://www.moravel.example/register";
constexpr char kSupportPage[] = "https://support.moravel.example/";

template <typename T>
T* Screen(const GumpHandle& h) {
    return dynamic_cast<T*>(h.get());
}

// The screen the callback was given when it is of the kind, else the current one.
template <typename T>
T* ScreenOr(CGump* given, const GumpHandle& current) {
    if (auto* g = dynamic_cast<T*>(given)) return g;
    return Screen<T>(current);
}

void ShowOpenPage(const char* page) {
    EnsureWindowed();
    OpenWebBrowser(page);
}

// Queues Disconnect 0x01 and sends it at once (within a second at most).
void SendDisconnectNow() {
    if (!g_clientSock || !g_clientSock->isOpen()) return;
    std::array<uint8_t, 8> m{};
    const size_t n = PacketManager::buildDisconnect(m.data(), m.size());
    if (n == 0 || !g_clientSock->sendPacket(m.data(), n)) return;
    const bool quiet = g_quiet;
    g_quiet = true;  // a socket that goes under the flush is no loss to report
    g_clientSock->flushWithin(kDisconnectFlushMs);
    g_quiet = quiet;
}

// Closes the current connection without reporting a loss.
void CloseConnection() {
    g_connected = false;
    state().gamePhase = false;
    if (g_clientSock) g_clientSock->close();
}

// The current connection goes (closed now, freed after the running poll) for a fresh one.
void ReplaceConnection() {
    g_connected = false;
    if (g_clientSock) g_clientSock->close();
    ReplaceClientSock(std::make_unique<CClientSock>());
}

// The road's common end of play: the chosen character, its settings, its colours, 0x5D.
void PlayCharacter(const std::string& name, const std::string& typedPassword, int32_t slot) {
    State& s = state();
    s.playerName = name;
    s.characterPassword = typedPassword;
    if (slot >= 0 && size_t(slot) < kCharacterSlots) s.selectedSlot = slot;
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(slot));
    saveConfigDirective(ConfigKey::PlayerName, name.c_str());
    saveMainConfigDirective(ConfigKey::PlayerName, name.c_str());
    saveConfigDirective(ConfigKey::DefaultChar, number);
    saveMainConfigDirective(ConfigKey::DefaultChar, number);
    CApp::TakeCharDataSlot(slot);
    // The typed password is checked here and kept in memory; it is not part of the message.
    SendPlayCharacter(name.c_str(), "", slot);
    HideScreen(s.charSelect);
}

// The list password the character list gave the slot ("" when none or out of range).
const std::string& ListPassword(int32_t slot) {
    static const std::string none;
    if (slot < 0 || size_t(slot) >= kCharacterSlots) return none;
    return state().characters[size_t(slot)].password;
}

void MoveListBoxIntoSlot() {
    GumpHandle& connecting = ScrollChoice::ConnectingMessage();
    if (CGump* box = connecting.get()) {
        // The list's "Connecting... " is the road's progress box: the game server's reply
        // removes it from the slot.
        if (state().waiting.get() != box) ReplaceWaitingGump(box);
    }
    connecting.reset();
}

}  // namespace

namespace {
// A box in the slot over covered, which stays as it is (a progress box over the main menu).
CGump* ShowBoxOver(const char* text, CGump* covered, int logOutOnClose) {
    CGump* box = CGumpManager::ShowMessage(text, covered, 1, logOutOnClose, nullptr);
    ReplaceWaitingGump(box);
    return box;
}
}  // namespace

CGump* ShowBox(const char* text, CGump* covered, int logOutOnClose) {
    if (covered) covered->visible = 0;
    CGump* box = CGumpManager::ShowMessage(text, covered, 1, logOutOnClose, nullptr);
    ReplaceWaitingGump(box);
    return box;
}

void ReplaceMainMenu() {
    DeleteScreen(state().mainMenu);
    // Whatever made a menu behind the road's back goes too: one main menu at a time.
    for (CGump* g = CGumpManager::TopGump(); g;) {
        CGump* next = g->nextSibling;
        if (dynamic_cast<CMainMenuGump*>(g)) g->Close();
        g = next;
    }
    auto* menu = new CMainMenuGump();
    CGumpManager::AddGump(menu);
    state().mainMenu = GumpHandle(menu);
}

void ChooseListedServer(int32_t id) {
    State& s = state();
    // The name is the table row's: a row without one has none (the list showed it as
    // "Unknown Server"), so no per-character file is named after that text.
    s.chosenServerName.clear();
    for (const ServerRow& row : s.servers)
        if (row.id == id) {
            s.chosenServerName = row.name;
            break;
        }
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(id));
    g_settings.LastServerID = id;
    saveConfigDirective(ConfigKey::LastServerID, number);
    std::array<uint8_t, 8> m{};
    const size_t n = PacketManager::buildSelectServer(m.data(), m.size(), uint16_t(id));
    if (n != 0 && g_clientSock) g_clientSock->sendPacket(m.data(), n);
    s.chosenServerId = uint16_t(id);
    if (auto* shard = Screen<CShardGump>(s.shard)) {
        if (CScrollChoiceGump* list = shard->GetList()) list->cancelled = 0;
        DeleteScreen(s.shard);
    }
    MoveListBoxIntoSlot();
}

namespace {
bool ConnectAndLogin(CGump* owner) {
    State& s = state();
    if (!g_clientSock || !g_clientSock->isConnected()) {
        HideScreen(s.acctLogin);
        if (owner) owner->visible = 0;
        // Over the main menu, which stays on screen behind it.
        ShowBoxOver("Connecting... ", s.mainMenu.get(), 0);
        if (CGumpManager::DrawContextReady()) CGumpManager::DrawAllGumps({0, 0, 640, 480}, 1);
        const bool connected = ConnectToLoginServer();
        DeleteWaitingGump();
        if (!connected) {
            ShowBox(kCouldNotConnect, owner, 0);
            return false;
        }
    }
    SendAccountLogin(s.account.c_str(), s.password.c_str(), s.keyByte);
    return true;
}
}  // namespace

void ConnectAndSendAccountLogin(CGump* owner) { ConnectAndLogin(owner); }

}  // namespace Login

using Login::state;

// ---- account-login panel and main menu ----

void BtnAcctLoginOK(CGump* given) {
    Login::State& s = state();
    auto* panel = Login::ScreenOr<CAcctLoginGump>(given, s.acctLogin);
    if (!panel) return;
    s.backToMenu = false;
    g_settings.AcctLastName.clear();
    s.account = panel->accountField ? panel->accountField->text() : "";
    s.password = panel->passwordField ? panel->passwordField->text() : "";
    g_settings.AcctID = s.account;
    g_settings.AcctPassword = s.password;
    const bool ticked = panel->saveToggle && panel->saveToggle->checked;
    // Remembered only when the setting was on as the panel opened (its box is disabled
    // otherwise) and the box is still ticked.
    const bool remember = ticked && s.rememberAtOpen && !s.passwordSavingOff;
    g_settings.RememberAcctPW = remember;

    if (!Login::ConnectAndLogin(panel)) return;

    saveConfigDirective(ConfigKey::AcctID, s.account.c_str());
    if (remember) {
        saveConfigDirective(ConfigKey::RememberAcctPW, "yes");
        std::string scrambled = s.password;
        ScrambleString(scrambled);
        saveConfigDirective(ConfigKey::AcctPassword, scrambled.c_str());
    } else {
        // Written while the flag still allows it, so an unticked box takes the stored password
        // out of the file; from here on the flag keeps every remember key out.
        s.passwordSavingOff = false;
        saveConfigDirective(ConfigKey::RememberAcctPW, "no");
        saveConfigDirective(ConfigKey::AcctPassword, "");
    }
    s.passwordSavingOff = !remember;
    g_settings.RememberAcctPW = ticked && !s.passwordSavingOff;
    panel->visible = 0;
}

void BtnAcctLoginCancel(CGump* given) {
    Login::State& s = state();
    if (auto* panel = dynamic_cast<CAcctLoginGump*>(given); panel && panel != s.acctLogin.get()) panel->Close();
    Login::DeleteScreen(s.acctLogin);
    Login::ReplaceMainMenu();
    Login::CloseConnection();
    SetMainWindowTitle("");
}

void BtnQuitProgram(CGump*) { PostWindowMessage(MakeMessage(WindowMessageKind::Close)); }

void BtnReturnToMainMenu(CGump* parent) {
    Login::State& s = state();
    if (g_clientSock) {
        Login::SendDisconnectNow();
        Login::ReplaceConnection();
    } else {
        g_clientSock = std::make_unique<CClientSock>();
    }
    g_inGame = false;
    g_connected = false;
    s.gamePhase = false;
    s.backToMenu = true;
    if (parent) parent->Close();
    // The menu that held the panel goes as well (it was left behind before).
    Login::DeleteScreen(s.mainMenu);
    PlayIntroMovie();
    Login::ReplaceMainMenu();
}

void BtnOpenAccountPage(CGump*) { Login::ShowOpenPage(Login::kAccountPage); }
void BtnOpenPortalPage(CGump*) { Login::ShowOpenPage(Login::kPortalPage); }
void BtnOpenRegistrationPage(CGump*) { Login::ShowOpenPage(Login::kRegistrationPage); }
void BtnOpenSupportPage(CGump*) { Login::ShowOpenPage(Login::kSupportPage); }

// ---- server list ----

void BtnShardSelectOK(CGump*) {
    auto* shard = Login::Screen<CShardGump>(state().shard);
    if (!shard) return;
    shard->visible = 0;
    Login::ChooseListedServer(shard->presetIndex);
}

void BtnShardSelectPreset(CGump*) {
    auto* shard = Login::Screen<CShardGump>(state().shard);
    if (!shard) return;
    shard->visible = 0;
    shard->SelectServer();
}

void BtnShardSelectCancel(CGump*) {
    Login::State& s = state();
    if (!s.shard) return;
    Login::DeleteScreen(s.shard);
    Login::ReplaceMainMenu();
}

namespace {
CScrollChoiceGump* ServerList(CGump* given) {
    if (auto* l = dynamic_cast<CScrollChoiceGump*>(given)) return l;
    if (auto* shard = Login::Screen<CShardGump>(state().shard)) return shard->GetList();
    return nullptr;
}
void SortServers(CGump* given, Login::ServerKey key) {
    CScrollChoiceGump* list = ServerList(given);
    if (!list) return;
    Login::FillServerList(list, Login::SortedServerOrder(state().servers, key));
}
}  // namespace

void BtnShardSortByColumn1(CGump* given) { SortServers(given, Login::ServerKey::Distance); }
void BtnShardSortByColumn2(CGump* given) { SortServers(given, Login::ServerKey::Load); }
void BtnShardSortByPing(CGump* given) {
    if (!ServerList(given)) return;
    PingServers();
    SortServers(given, Login::ServerKey::RoundTrip);
}

// ---- character selection ----

void BtnCharSelectPlay(CGump* given) {
    auto* selection = Login::ScreenOr<CLoginGump>(given, state().charSelect);
    if (!selection) return;
    const std::string name = selection->SelectedName();
    if (name.empty()) {
        Login::ShowBox(Login::kNoCharacterToPlay, selection, 0);
        return;
    }
    const int32_t slot = selection->SelectedSlotIndex();
    if (!Login::ListPassword(slot).empty()) {
        auto* dialog = new CPlayCharGump(name.c_str(), "");
        CGumpManager::AddGump(dialog);
        selection->visible = 0;
        return;
    }
    Login::PlayCharacter(name, "", slot);
}

void BtnPlayCharOK(CGump* given) {
    auto* dialog = dynamic_cast<CPlayCharGump*>(given);
    auto* selection = Login::Screen<CLoginGump>(state().charSelect);
    const std::string name = selection ? selection->SelectedName() : "";
    if (name.empty()) {
        Login::ShowBox(Login::kNoCharacterToPlay, dialog, 0);
        return;
    }
    const int32_t slot = selection->SelectedSlotIndex();
    const std::string typed = dialog ? dialog->TypedPassword() : "";
    // The list's password is compared here (it was never checked); a mismatch says so and
    // sends nothing. Neither password is logged or sent.
    if (typed != Login::ListPassword(slot)) {
        Login::ShowBox(Login::kIncorrectPassword, dialog, 0);
        return;
    }
    if (dialog) dialog->Close();  // shows the selection again
    selection->visible = 0;
    Login::PlayCharacter(name, typed, slot);
}

void BtnCharSelectNew(CGump* given) {
    auto* selection = Login::ScreenOr<CLoginGump>(given, state().charSelect);
    if (selection && selection->count >= int32_t(Login::kCharacterSlots)) {
        Login::ShowBox(Login::kFiveCharacters, nullptr, 0);
        return;
    }
    Login::OpenProfessionScreen();
}

void BtnCharSelectDelete(CGump* given) {
    auto* selection = Login::ScreenOr<CLoginGump>(given, state().charSelect);
    if (!selection) return;
    const std::string name = selection->SelectedName();
    if (name.empty()) {
        Login::ShowBox(Login::kNoCharacterToDelete, selection, 0);
        return;
    }
    selection->visible = 0;
    CGumpManager::AddGump(new CDeleteCharGump(name.c_str(), ""));
}

void BtnDeleteCharConfirm(CGump* dialog) {
    Login::State& s = state();
    auto* selection = Login::Screen<CLoginGump>(s.charSelect);
    const std::string name = selection ? selection->SelectedName() : "";
    if (name.empty()) {
        Login::ShowBox(Login::kNoCharacterToDelete, nullptr, 0);
        if (dialog) dialog->Close();
        return;
    }
    const int32_t slot = selection->SelectedSlotIndex();
    Login::DeleteWaitingGump();
    if (dialog) dialog->Close();
    auto* box = dynamic_cast<CWaitingGump*>(Login::ShowBox("Deleting character... ", selection, 0));
    if (box) box->HideButton();
    std::array<uint8_t, 64> m{};
    const size_t n =
        PacketManager::buildDeleteCharacter(m.data(), m.size(), uint32_t(slot), "", CClientSock::localAddress());
    if (n != 0 && g_clientSock) g_clientSock->sendPacket(m.data(), n);
    selection->visible = 0;
}

void BtnCharSelectBack(CGump* given) {
    Login::State& s = state();
    if (auto* selection = dynamic_cast<CLoginGump*>(given); selection && selection != s.charSelect.get())
        selection->Close();
    Login::DeleteScreen(s.charSelect);
    Login::SendDisconnectNow();
    s.backToMenu = true;
    Login::ReplaceMainMenu();
    Login::CloseConnection();
    SetMainWindowTitle("");
}

void ReconnectAndLogin(CGump* given) {
    Login::State& s = state();
    CGump* selection = given ? given : s.charSelect.get();
    Login::CloseConnection();
    Login::ConnectAndSendAccountLogin(selection);
}

// ---- message boxes, log-out, quit ----

void BtnWaitingCancel(CGump* given) {
    auto* box = dynamic_cast<CWaitingGump*>(given);
    if (!box) return;
    if (CGump* covered = box->covered.get()) covered->visible = 1;
    if (state().waiting.get() == box) state().waiting.reset();
    if (box->logOutOnClose)
        LogOutToMainMenu();
    else
        box->Close();
}

void LogOutToMainMenu() {
    Login::State& s = state();
    // 1. The disconnect goes out before the connection goes.
    if (g_clientSock) {
        Login::SendDisconnectNow();
        Login::ReplaceConnection();
    }
    // 2. No flag that keeps the game going stays set: in world too (keep-alives, desktop saves).
    // Lines typed by this character are not spoken by the next.
    EmptySpeechQueue("log-out");
    g_inGame = false;
    g_connected = false;
    s.gamePhase = false;
    s.creation.sent = false;
    CApp::state().inWorld = 0;
    s.backToMenu = true;
    CGumpManager::ShowPointerGump(0, 0, 0);
    // 3.
    if (!g_clientSock) g_clientSock = std::make_unique<CClientSock>();
    ResetWorldState();
    CGumpManager::CloseAllGumps();
    if (CMapGump* view = GameViewGump()) view->visible = 0;
    SetMainWindowTitle("");
    s.chosenServerName.clear();
    s.playerName.clear();
    s.characterPassword.clear();
    // 4.
    g_gmsSock.reset();
    MessengerLink::ResetForLogOut();  // the messenger user id goes with the character
    CGumpManager::MessengerResetStores();
    g_gmsSock = std::make_unique<CGMSSock>();
    // 5.
    if (!g_settings.FullScreen) SetMainWindowRect(GetMainWindowPos(), {640, 480});
    ClearBackBuffer();
    Login::ReplaceMainMenu();
}

void BtnQuitDialogYes(CGump* dialog) {
    if (dialog) dialog->Close();
    LogOutToMainMenu();
}

void BtnQuitGameYes(CGump*) {
    CGumpManager::SaveDesktop();
    ResetWorldState();
    CGumpManager::CloseAllGumps();
    PostWindowMessage(MakeMessage(WindowMessageKind::Close));
}
