#include "login/login_messages.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "controls/scroll_choice_gump.h"
#include "core/app/hardware_profile.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "dialogs/text/client_version.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "gumps/map_gump.h"
#include "input/macros.h"
#include "login/acct_login_gump.h"
#include "login/enter_world.h"
#include "login/login_actions.h"
#include "login/login_gump.h"
#include "login/login_screen_buttons.h"
#include "login/login_state.h"
#include "login/server_table.h"
#include "login/shard_gump.h"
#include "net/client_sock.h"
#include "net/message_reader.h"
#include "net/general_messages.h"
#include "net/packet_manager.h"
#include "scene/circle_trans.h"
#include "scene/view_buffer.h"
#include "world/mobile.h"

namespace {

constexpr uint8_t kLoginRefused = 0x82, kErrorMessage = 0x53, kServerList = 0xA8, kRelay = 0x8C;
constexpr uint8_t kCharacterList = 0xA9, kCharacterServerList = 0x81, kCharacterListUpdate = 0x86;
constexpr uint8_t kDeleteRefused = 0x85, kLoginComplete = 0x55, kVersionRequest = 0xBD, kAssistRequest = 0xBE;

constexpr size_t kServerEntryBytes = 40, kServerNameWidth = 32;
constexpr size_t kOldServerEntryBytes = 17, kOldServerNameWidth = 16;
constexpr size_t kCharacterFieldWidth = 30;
constexpr size_t kCityEntryBytes = 63, kCityFieldWidth = 31;
constexpr char kOldListTitle[] = "Sorted by time zone.  Best service likely with first selection.";

Login::State& S() { return Login::state(); }

Login::RelayConnector& Connector() {
    static Login::RelayConnector c;
    return c;
}

// The progress box the choice list opened ("Connecting... ") counts as the slot's box too: the
// server's reply removes both.
void DeleteBox() {
    Login::DeleteWaitingGump();
    GumpHandle& connecting = ScrollChoice::ConnectingMessage();
    if (CGump* g = connecting.get()) g->Close();
    connecting.reset();
}

// A message box in the slot, covering owner (null: none).
CGump* ShowBox(const char* text, CGump* owner, bool logOutOnClose) {
    DeleteBox();
    CGump* box = CGumpManager::ShowMessage(text, owner, 1, logOutOnClose ? 1 : 0, nullptr);
    S().waiting = GumpHandle(box);
    return box;
}

bool SendTo(CClientSock& connection, const uint8_t* message, size_t length) {
    return length && connection.isConnected() && connection.sendPacket(message, length);
}

// SystemInfo 0xA4 when no profile was saved or the saved one differs from this machine's.
// The machine is gathered once a run: reading it walks every mounted file system (tens of
// milliseconds), and nothing in the profile changes while the program runs.
void SendSystemInfoWhenChanged(CClientSock& connection) {
    static HardwareProfile now;
    static const bool gathered = GatherHardwareProfile(now) != 0;
    HardwareProfile saved;
    if (!gathered) return;
    uint8_t m[256];
    const size_t length = PacketManager::buildSystemInfo(m, sizeof m, now);
    if (LoadHardwareProfile(saved)) {
        // The same machine by the records' meaning: the clock may wander within a quarter.
        uint8_t before[256];
        if (length == kSystemInfoLength && PacketManager::buildSystemInfo(before, sizeof before, saved) == length &&
            SystemInfoEqual(before, m))
            return;
    }
    if (SendTo(connection, m, length)) SaveHardwareProfile(now);
}

// NextLoginKey, written only when it changes (the atomic save reaches the disk: a few ms).
void StoreLoginKey(uint8_t key) {
    if (S().keyByte == key) return;
    S().keyByte = key;
    char text[8];
    std::snprintf(text, sizeof text, "%u", unsigned(key));
    saveConfigDirective(ConfigKey::NextLoginKey, text);
}

// The servers-down end of a list without servers.
void ServersDown(CClientSock& connection) {
    DeleteBox();
    CGump* panel = S().acctLogin.get();
    Login::HideScreen(S().acctLogin);
    ShowBox(Login::kServersDownText, panel, false);
    g_connected = false;
    connection.close();
}

// The list window: the rows of the state in order, the buttons of the login screens.
void ShowServerWindow(const std::vector<int32_t>& order, const char* title) {
    DeleteBox();
    Login::DeleteScreen(S().charSelect);
    Login::HideScreen(S().acctLogin);
    // A list that arrives again refills the standing window (a new one is a 640 x 480 frame and
    // its children).
    CGump* standing = S().shard.get();
    auto* window = standing && !standing->IsClosed() ? dynamic_cast<CShardGump*>(standing) : nullptr;
    if (window) {
        window->ResetForNewList();
    } else {
        Login::DeleteScreen(S().shard);
        window = new CShardGump();
        CGumpManager::AddGump(window);
        S().shard = GumpHandle(window);
        AddLoginScreenButtons(window);
    }
    if (CScrollChoiceGump* list = window->GetList()) {
        if (title) list->SetTitle(title);
        Login::FillServerList(list, order);
    }
    window->visible = 1;
}

// Five character entries of 60 bytes; false when the message ends inside them (what was read
// stays).
bool ReadCharacters(MessageReader& r, std::array<Login::CharacterRow, Login::kCharacterSlots>& out) {
    for (Login::CharacterRow& row : out) {
        const uint8_t* name = r.getBytes(kCharacterFieldWidth);
        const uint8_t* password = r.getBytes(kCharacterFieldWidth);
        if (!name || !password) return false;
        row.name = Login::CappedText(name, kCharacterFieldWidth, Login::kCharacterNameLength);
        row.password = Login::CappedText(password, kCharacterFieldWidth, Login::kCharacterNameLength);
    }
    return true;
}

// The cities: a count byte and as many 63-byte entries as the message holds; named ones kept in
// message order.
void ReadCities(MessageReader& r, const char* who) {
    S().cities.clear();
    const uint8_t count = r.getByte();
    if (r.error()) return;
    const uint64_t present = r.remaining() / kCityEntryBytes;
    if (present < count)
        MVReport::warning("%s: %u cities announced, %llu present.\n", who, unsigned(count),
                          static_cast<unsigned long long>(present));
    const uint64_t n = std::min<uint64_t>(count, present);
    for (uint64_t i = 0; i < n; ++i) {
        const uint8_t index = r.getByte();
        const uint8_t* name = r.getBytes(kCityFieldWidth);
        const uint8_t* area = r.getBytes(kCityFieldWidth);
        if (!name || !area) break;
        const std::string cityName = Login::CappedText(name, kCityFieldWidth, Login::kCityPartLength);
        if (cityName.empty()) continue;
        Login::City city;
        city.index = index;
        city.text = cityName + ": " + Login::CappedText(area, kCityFieldWidth, Login::kCityPartLength);
        S().cities.push_back(std::move(city));
    }
}

// Puts the rows into the character table and a new selection window (0xA9, and 0x81 in the
// game-server phase); with no character, creation starts at once.
void ShowCharacterWindow(const std::array<Login::CharacterRow, Login::kCharacterSlots>& rows) {
    Login::SetLoginTitle();
    // A list that arrives again refills the standing window.
    CGump* standing = S().charSelect.get();
    auto* window = standing && !standing->IsClosed() ? dynamic_cast<CLoginGump*>(standing) : nullptr;
    if (window) {
        window->ResetForNewList();
    } else {
        Login::DeleteScreen(S().charSelect);
        window = new CLoginGump();
        CGumpManager::AddGump(window);
        S().charSelect = GumpHandle(window);
    }
    Login::ClearCharacters();
    int32_t count = 0;
    for (size_t slot = 0; slot < rows.size(); ++slot) {
        S().characters[slot] = rows[slot];
        if (rows[slot].name.empty()) continue;
        window->AddCharacter(rows[slot].name.c_str(), rows[slot].password.c_str(), int32_t(slot));
        ++count;
    }
    S().characterCount = count;
    DeleteBox();
    Login::HideScreen(S().acctLogin);
    if (count == 0) {
        window->visible = 0;
        BtnCharSelectNew(window);
    } else {
        window->visible = 1;
    }
}

const char* ErrorText(uint8_t code, bool withSelection, bool& logOut) {
    logOut = false;
    switch (code) {
        case 0:
            if (withSelection) return "Incorrect password.";
            logOut = true;
            return "You entered an incorrect password.  Closing...";
        case 1:
            if (withSelection) return "This character does not exist anymore.  You will have to recreate it.";
            // Without a selection window the program would end here; the box and a log-out do.
            logOut = true;
            return "Character does not exist.\n Closing...";
        case 2:
            return "This character already exists.\nPlaying...";
        case 5:
            return "Another character from this account is currently online in this world.  You must either log in as "
                   "that character or wait for it to time out.";
        case 6:
            return "An error has occurred in the synchronization between the login servers and this world.  Please "
                   "close your client and try again.";
        case 7:
            return "You have been idle for too long.  If you do not do anything in the next minute, you will be logged "
                   "out.";
        default:
            return Login::kCouldNotAttachText;
    }
}

// A number at the end of an old list's name is its time zone: "Name 5" gives ("Name", 5).
bool SplitZone(std::string& name, int8_t& zone) {
    const size_t space = name.rfind(' ');
    if (space == std::string::npos || space + 1 >= name.size()) return false;
    int32_t value = 0;
    bool negative = false;
    size_t i = space + 1;
    if (name[i] == '-') negative = true, ++i;
    if (i >= name.size()) return false;
    for (; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        value = std::min(value * 10 + (name[i] - '0'), 127);
    }
    zone = static_cast<int8_t>(negative ? -value : value);
    name.resize(space);
    return true;
}

}  // namespace

namespace Login {

const char* LoginRefusedText(uint8_t reason) {
    switch (reason) {
        case 0:
            return "Either the Account Name or Password you provided were incorrect.  If this is a new account your "
                   "account may not be active yet.  Please try again shortly.";
        case 1:
            return "Someone is already using this account.";
        case 2:
            return "Your account has been blocked.  Please visit the Moravel account pages to reactivate it.";
        case 3:
            return "Your account credentials are invalid. Check your user ID and password and try again.";
        default:
            return "There is some problem communicating with Corvane. Please restart Moravel and try again.";
    }
}

const char* DeleteRefusedText(uint8_t reason) {
    switch (reason) {
        case 0:
            return "That character password is invalid.";
        case 1:
            return "That character does not exist.";
        case 2:
            return "That character is being played right now.";
        case 3:
            return "That character is not old enough to delete. The character must be 7 days old before it can be "
                   "deleted.";
        case 4:
            return "That character is currently queued for backup and cannot be deleted.";
        default:
            return "Couldn't carry out your request.";
    }
}

void SetRelayConnector(RelayConnector connector) { Connector() = std::move(connector); }

std::unique_ptr<CClientSock> ConnectRelay(uint32_t address, uint16_t port, uint32_t seed) {
    if (Connector()) return Connector()(address, port, seed);
    auto next = std::make_unique<CClientSock>();
    for (int i = 0; i < kRelayConnectTries; ++i)
        if (next->connect(address, port, seed) == 1) return next;
    return nullptr;
}

void SetLoginTitle() {
    std::string title = S().account + " " + g_settings.AcctLastName;
    if (S().gamePhase) title += " (" + S().chosenServerName + ")";
    SetMainWindowTitle(title.c_str());
}

}  // namespace Login

namespace PacketManager {

void handleLoginRefused(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t reason = r.getByte();
    if (r.error()) return MVReport::error("PacketManager::handleLoginRefused: short message.\n");
    MVReport::outputText("PacketManager::handleLoginRefused: reason %u.\n", unsigned(reason));
    DeleteBox();
    CGump* panel = S().acctLogin.get();
    if (reason == 254) {
        Login::HideScreen(S().shard);
    } else {
        ShowBox(Login::LoginRefusedText(reason), panel, reason != 1 && reason != 2 && reason != 3);
    }
    Login::ShowScreen(S().acctLogin);
}

void handleErrorMessage(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t code = r.getByte();
    if (r.error()) return MVReport::error("PacketManager::handleErrorMessage: short message.\n");
    MVReport::outputText("PacketManager::handleErrorMessage: code %u.\n", unsigned(code));
    DeleteBox();
    Login::DeleteScreen(S().profession);
    Login::DeleteScreen(S().charCreation);
    Login::DeleteScreen(S().shard);
    Login::DeleteScreen(S().cityMap);
    auto* selection = static_cast<CLoginGump*>(S().charSelect.get());
    if (code == 1 && selection) {
        const int32_t slot = selection->SelectedSlotIndex();
        if (slot >= 0 && size_t(slot) < Login::kCharacterSlots) S().characters[size_t(slot)] = {};
        selection->RemoveCharacter(slot);
        selection->selected = std::max(0, selection->selected - 1);
    }
    // Every answer ends the creation: the tutorial goes whatever the code, and a new request may go.
    Login::DeleteScreen(S().tutorial);
    S().creation.sent = false;
    bool logOut = false;
    const char* text = ErrorText(code, selection != nullptr, logOut);
    CGump* owner = selection ? static_cast<CGump*>(selection) : S().acctLogin.get();
    ShowBox(text, owner, logOut);
}

void handleServerList(MessageView message, CClientSock& connection) {
    MessageReader r(message);
    const uint8_t key = r.getByte();
    const uint16_t countField = r.getShort();
    if (r.error()) return MVReport::error("PacketManager::handleServerList: short message.\n");
    SendSystemInfoWhenChanged(connection);
    Login::SetLoginTitle();
    StoreLoginKey(key);
    const int8_t count = static_cast<int8_t>(countField & 0xFF);
    if (count <= 0) {
        if (count < 0)
            MVReport::warning("PacketManager::handleServerList: a count of %u servers; taken as none.\n",
                              unsigned(countField));
        return ServersDown(connection);
    }
    const uint64_t present = r.remaining() / kServerEntryBytes;
    if (present < uint64_t(count))
        MVReport::warning("PacketManager::handleServerList: %d servers announced, %llu present.\n", int(count),
                          static_cast<unsigned long long>(present));
    const uint64_t n = std::min<uint64_t>(uint64_t(count), present);
    if (n == 0) return ServersDown(connection);
    Login::ClearServers();
    const int32_t localZone = Login::LocalTimeZone();
    for (uint64_t i = 0; i < n; ++i) {
        Login::ServerRow row;
        row.id = r.getShort();
        row.name = Login::CappedText(r.getBytes(kServerNameWidth), kServerNameWidth, Login::kServerNameLength);
        row.load = r.getByte();
        row.zone = r.getSignedByte();
        row.address = r.getLong();
        if (r.error()) break;
        if (row.name.empty()) row.load = 0, row.zone = 0;
        row.distance = Login::TimeZoneDistance(localZone, row.zone);
        S().servers.push_back(std::move(row));
    }
    MVReport::outputText("PacketManager::handleServerList: %zu servers.\n", S().servers.size());
    ShowServerWindow(Login::SortedServerOrder(S().servers, Login::ServerKey::Distance), nullptr);
}

void handleRelay(MessageView message, CClientSock& connection) {
    MessageReader r(message);
    const uint32_t address = r.getLong();
    const uint16_t port = r.getShort();
    const uint32_t key = r.getLong();
    if (r.error()) return MVReport::error("PacketManager::handleRelay: short message.\n");
    g_connectionSeed = key;
    if (address == 0) {
        MVReport::outputText("PacketManager::handleRelay: the server is full.\n");
        ShowBox(Login::kServerFullText, S().acctLogin.get(), false);
        g_connected = false;
        S().gamePhase = false;
        connection.close();
        return;
    }
    SetMainWindowTitle("Connecting...");
    CClientSock* current = &connection;
    // Only the very peer this connection talks to goes on over it; any other address (this
    // machine's included: another port is another server) gets a connection of its own.
    if (address != connection.peerAddress() || port != connection.peerPort()) {
        MVReport::outputText("PacketManager::handleRelay: to %u.%u.%u.%u:%u.\n", address >> 24, (address >> 16) & 0xFF,
                             (address >> 8) & 0xFF, address & 0xFF, unsigned(port));
        std::unique_ptr<CClientSock> next = Login::ConnectRelay(address, port, key);
        const size_t dropped = connection.discardReceived();
        if (dropped)
            MVReport::warning("PacketManager::handleRelay: %zu bytes behind the relay on the old connection dropped.\n",
                              dropped);
        if (!next || !next->isConnected()) {
            MVReport::outputText("PacketManager::handleRelay: no connection to the game server.\n");
            ShowBox(Login::kCouldNotAttachText, S().acctLogin.get(), true);
            ReplaceClientSock(std::make_unique<CClientSock>());
            g_connected = false;
            S().gamePhase = false;
            return;
        }
        current = next.get();
        ReplaceClientSock(std::move(next));
    } else {
        MVReport::outputText("PacketManager::handleRelay: the login connection goes on to the game server.\n");
    }
    current->setLoginStreamSuppressed(true);
    uint8_t m[128];
    const size_t length = buildGameLogin(m, sizeof m, key, S().account.c_str(), S().password.c_str());
    if (!SendTo(*current, m, length)) MVReport::error("PacketManager::handleRelay: the game login was not queued.\n");
    S().gamePhase = true;
    current->setGameMode(true);
}

void handleCharacterList(MessageView message, CClientSock&) {
    MessageReader r(message);
    r.skip(1);
    std::array<Login::CharacterRow, Login::kCharacterSlots> rows;
    if (!ReadCharacters(r, rows)) MVReport::warning("PacketManager::handleCharacterList: short message.\n");
    ReadCities(r, "PacketManager::handleCharacterList");
    ShowCharacterWindow(rows);
}

void handleCharacterServerList(MessageView message, CClientSock& connection) {
    MessageReader r(message);
    r.skip(1);
    const uint8_t key = r.getByte();
    std::array<Login::CharacterRow, Login::kCharacterSlots> rows;
    const bool whole = ReadCharacters(r, rows);
    if (r.error()) return MVReport::error("PacketManager::handleCharacterServerList: short message.\n");
    if (S().gamePhase) {
        if (!whole) MVReport::warning("PacketManager::handleCharacterServerList: short message.\n");
        return ShowCharacterWindow(rows);
    }
    SendSystemInfoWhenChanged(connection);
    Login::SetLoginTitle();
    StoreLoginKey(key);
    const uint8_t count = r.getByte();
    const uint64_t present = r.remaining() / kOldServerEntryBytes;
    const uint64_t n = std::min<uint64_t>({uint64_t(count), present, Login::kMaxServers});
    if (n == 0) return ServersDown(connection);
    Login::ClearServers();
    for (uint64_t i = 0; i < n; ++i) {
        Login::ServerRow row;
        row.id = r.getByte();
        row.name = Login::CappedText(r.getBytes(kOldServerNameWidth), kOldServerNameWidth, Login::kServerNameLength);
        if (r.error()) break;
        S().servers.push_back(std::move(row));
    }
    ReadCities(r, "PacketManager::handleCharacterServerList");
    const std::string& first = S().servers.front().name;
    const bool zones = !first.empty() && first.back() >= '0' && first.back() <= '9';
    std::vector<int32_t> order;
    if (zones) {
        const int32_t localZone = Login::LocalTimeZone();
        for (Login::ServerRow& row : S().servers) {
            SplitZone(row.name, row.zone);
            row.distance = Login::TimeZoneDistance(localZone, row.zone);
        }
        order = Login::SortedServerOrder(S().servers, Login::ServerKey::Distance);
    } else {
        for (size_t i = 0; i < S().servers.size(); ++i) order.push_back(int32_t(i));
    }
    ShowServerWindow(order, kOldListTitle);
}

void handleCharacterListUpdate(MessageView message, CClientSock&) {
    auto* selection = static_cast<CLoginGump*>(S().charSelect.get());
    if (!selection) return MVReport::outputText("PacketManager::handleCharacterListUpdate: no selection window.\n");
    MessageReader r(message);
    r.skip(1);
    std::array<Login::CharacterRow, Login::kCharacterSlots> rows;
    if (!ReadCharacters(r, rows)) MVReport::warning("PacketManager::handleCharacterListUpdate: short message.\n");
    selection->RemoveAllCharacters();
    Login::ClearCharacters();
    int32_t count = 0;
    for (size_t slot = 0; slot < rows.size(); ++slot) {
        S().characters[slot] = rows[slot];
        if (rows[slot].name.empty()) continue;
        selection->AddCharacter(rows[slot].name.c_str(), rows[slot].password.c_str(), int32_t(slot));
        ++count;
    }
    S().characterCount = count;
    DeleteBox();
    Login::ShowScreen(S().charSelect);
}

void handleDeleteRefused(MessageView message, CClientSock&) {
    CGump* selection = S().charSelect.get();
    if (!selection) return MVReport::outputText("PacketManager::handleDeleteRefused: no selection window.\n");
    MessageReader r(message);
    const uint8_t reason = r.getByte();
    if (r.error()) return MVReport::error("PacketManager::handleDeleteRefused: short message.\n");
    ShowBox(Login::DeleteRefusedText(reason), selection, false);
}

void handleLoginComplete(MessageView, CClientSock&) {
    MVReport::outputText("PacketManager::handleLoginComplete: entering the game.\n");
    Login::DeleteScreen(S().tutorial);
    S().creation.sent = false;
    enterGame();
}

void handleClientVersion(MessageView, CClientSock& connection) {
    uint8_t m[64];
    SendTo(connection, m, buildClientVersion(m, sizeof m, kClientVersionText));
}

void handleAssistVersion(MessageView message, CClientSock& connection) {
    MessageReader r(message);
    const uint32_t value = r.getLong();
    if (r.error()) return MVReport::error("PacketManager::handleAssistVersion: short message.\n");
    uint8_t m[64];
    SendTo(connection, m, buildAssistVersion(m, sizeof m, value, kClientVersionText));
}

void enterGame() {
    // 1. The settings with the per-character copy (server and character are chosen), the macros.
    CApp::readConfig(nullptr, true);
    GraphicManager::applyGameplayWindowSizeSetting();  // the character's copy may size the view
    LoadMacros();
    // 2. The game view, the in-game flag, the speech line.
    ShowGameView();
    g_inGame = true;
    CGumpManager::Hooks().RedrawSpeechLine();
    // 3. Every window goes (the login screens' handles clear themselves), then the player's desktop.
    CGumpManager::CloseAllGumps();
    CGumpManager::LoadDesktop();
    // The edges stand around the view at the size the character's settings gave it (the ones made
    // at start-up stand at the first size, inside a larger view). Made again whether or not the
    // desktop placed the main window: their place depends on the view alone.
    if (g_settings.AllowWindowResize || GameAreaEdge(GameAreaEdgeGump::kTop)) RecreateGameAreaEdges();
    // 4. The view's anchor from the player, the circle of transparency on the view.
    if (pPlayerObject) pPlayerObject->ComputeStepOffset();
    CircleTrans::CentreOnView();
    // 5. The frame buffer and drawing context at the game view's size; the main window takes the
    // view's size unless the desktop placed it. Full screen keeps its mode (not switched here).
    CGumpManager::RecreateDrawContext();
    if (Desktop().windowRecordMissing && !GetDisplayState().fullScreen)
        SetMainWindowRect(GetMainWindowPos(), Size{GraphicManager::getGameplayWindowPixelWidth(),
                                                   GraphicManager::getGameplayWindowPixelHeight()});
    SceneView::InvalidateView();
}

}  // namespace PacketManager

void InstallLoginMessages() {
    using namespace PacketManager;
    SetHandler(kLoginRefused, &handleLoginRefused);
    SetHandler(kErrorMessage, &handleErrorMessage);
    SetHandler(kServerList, &handleServerList);
    SetHandler(kRelay, &handleRelay);
    SetHandler(kCharacterList, &handleCharacterList);
    SetHandler(kCharacterServerList, &handleCharacterServerList);
    SetHandler(kCharacterListUpdate, &handleCharacterListUpdate);
    SetHandler(kDeleteRefused, &handleDeleteRefused);
    SetHandler(kLoginComplete, &handleLoginComplete);
    SetHandler(kVersionRequest, &handleClientVersion);
    SetHandler(kAssistRequest, &handleAssistVersion);
    InstallEnterWorldMessages();
}
