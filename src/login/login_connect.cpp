/*
 * Picks a login server, connects to it and sends the three requests that lead towards the game.
 * ConnectToLoginServer walks the server lists through TryChosen, which lets ChooseServer fill the
 * shared ChosenLogin and then connects with what it finds there. The senders do not connect: they
 * use g_clientSock as it is, so the connection has to be made first. Each puts up its progress
 * box, builds its message in a local buffer and hands it to SendBuilt.
 */
#include "login/login_connect.h"

#include <array>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/login_servers.h"
#include "core/text/language_manager.h"
#include "dialogs/text/waiting_gump.h"
#include "gumps/gump_manager.h"
#include "login/login_state.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"

namespace Login {

ChosenLoginServer& ChosenLogin() {
    static ChosenLoginServer chosen;
    return chosen;
}

namespace {

// The screen a progress box of the road covers: the one the step was started from.
CGump* CurrentLoginScreen() {
    State& s = state();
    // Latest step first, so the first live window wins. The city map is not in the list;
    // SendCreateCharacter looks for it before it calls this.
    for (const GumpHandle* h : {&s.charCreation, &s.charSelect, &s.shard, &s.acctLogin, &s.mainMenu})
        if (CGump* g = h->get()) return g;
    return nullptr;
}

// The old box goes first, because the assignment overwrites the handle that refers to it.
void ShowProgress(const char* text, CGump* covered) {
    DeleteWaitingGump();
    state().waiting = GumpHandle(CGumpManager::ShowMessage(text, covered, 1, 0, nullptr));
}

// A length of 0 stands for a message that could not be built. The result is that of sendPacket,
// which SendCreateCharacter needs to decide whether its request counts as sent.
bool SendBuilt(const uint8_t* message, size_t length, const char* what) {
    if (length == 0 || !g_clientSock) {
        MVReport::error("%s: the message could not be built or there is no connection.\n", what);
        return false;
    }
    return g_clientSock->sendPacket(message, length);
}

// One attempt at the entry ChooseServer just picked.
bool TryChosen(int backup) {
    ChooseServer(backup);
    const ChosenLoginServer& c = ChosenLogin();
    // Without this check a failed choice would be connected with address 0 and port 0.
    if (!c.valid || !g_clientSock) return false;
    return g_clientSock->connect(c.address, c.port) == 1;
}

// The result lies in 0 to n - 1; the test for 0 keeps the remainder from dividing by zero on an
// empty list.
uint32_t RandomBelow(size_t n) { return n == 0 ? 0 : platform::GetRandom().Next() % uint32_t(n); }

}  // namespace
}  // namespace Login

void ChooseServer(int backup) {
    Login::ChosenLoginServer& chosen = Login::ChosenLogin();
    // Cleared before anything can fail, so that each early return below leaves the choice not
    // valid.
    chosen = {};
    CApp::state().inWorld = 0;
    Login::state().gamePhase = false;
    if (g_clientSock) {
        g_clientSock->setGameMode(false);
        g_clientSock->setLoginStreamSuppressed(false);
    }
    const std::vector<LoginServerEntry>& list = backup ? g_login.backupLoginServers : g_login.loginServers;
    const int index = backup ? g_login.currentBackupServer : g_login.currentLoginServer;
    // The sign is tested before the cast, which would turn -1 into a huge index. An empty list
    // ends here too, as index 0 is not below size 0.
    if (index < 0 || size_t(index) >= list.size()) {
        // No entry: logged, not the end of the program; the caller says it could not connect.
        MVReport::warning("ChooseServer: no %s login server to choose.\n", backup ? "backup" : "");
        return;
    }
    const LoginServerEntry& e = list[size_t(index)];
    // An entry without a name carries its address as a number and needs no lookup.
    if (e.name.empty()) {
        chosen = {true, e.address, e.port};
        return;
    }
    std::array<uint8_t, 4> a{};
    uint16_t port = e.port;
    if (!resolveLoginServerAddress(e.name.c_str(), a.data(), port)) {
        // Never the address an earlier entry left behind: this entry is skipped.
        MVReport::warning("ChooseServer: login server '%s' does not resolve; skipped.\n", e.name.c_str());
        return;
    }
    // The first byte becomes the highest: bytes 1, 2, 3, 4 give 0x01020304.
    chosen = {true, uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3], port};
}

// An existing connection is kept and no server is chosen again.
bool ConnectToLoginServer() {
    if (g_clientSock && g_clientSock->isConnected()) return true;
    // Set ahead of the attempts and taken back below when all of them fail.
    g_connected = true;
    platform::GetRandom().Seed(platform::GetClock().TickCount());
    const size_t servers = g_login.loginServers.size();
    g_login.currentLoginServer = int(Login::RandomBelow(servers));
    bool connected = false;
    for (size_t tried = 0; tried < servers && !connected; ++tried) {
        connected = Login::TryChosen(0);
        // Steps on only after a failure and wraps at the end: with 3 servers and a start at 2 the
        // order is 2, 0, 1.
        if (!connected) g_login.currentLoginServer = int((size_t(g_login.currentLoginServer) + 1) % servers);
    }
    // A new start for the next time.
    if (servers > 0) g_login.currentLoginServer = int(Login::RandomBelow(servers));
    const size_t backups = g_login.backupLoginServers.size();
    // The backups get their turn only when no login server connected, or when there are none.
    if (!connected && backups > 0) {
        g_login.currentBackupServer = int(Login::RandomBelow(backups));
        for (size_t tried = 0; tried < backups && !connected; ++tried) {
            connected = Login::TryChosen(1);
            if (!connected) g_login.currentBackupServer = int((size_t(g_login.currentBackupServer) + 1) % backups);
        }
    }
    if (!connected) {
        g_connected = false;
        if (servers == 0 && backups == 0)
            MVReport::warning("ConnectToLoginServer: the login-server file names no login server.\n");
        else
            MVReport::outputText("ConnectToLoginServer: no login server answered (%zu tried, %zu backups).\n", servers,
                                 backups);
    }
    return connected;
}

void SendAccountLogin(const char* account, const char* password, uint8_t key) {
    Login::ShowProgress("Verifying Account... ", Login::state().acctLogin.get());
    std::array<uint8_t, 64> m{};
    const size_t n = PacketManager::buildAccountLogin(m.data(), m.size(), account, password, key);
    Login::SendBuilt(m.data(), n, "SendAccountLogin");
}

void SendPlayCharacter(const char* name, const char* password, int32_t slot) {
    Login::ShowProgress("Entering Aldmere...", Login::state().charSelect.get());
    const char* code = LanguageManager::getUserLanguageCodeString();
    // A null or empty language code is replaced, so the builder gets the default instead.
    if (!code || !*code) code = LanguageManager::kDefaultCode;
    std::array<uint8_t, 128> m{};
    const size_t n = PacketManager::buildPlayCharacter(m.data(), m.size(), name, password, uint32_t(slot), code,
                                                       CClientSock::localAddress());
    Login::SendBuilt(m.data(), n, "SendPlayCharacter");
    g_settings.AllowWindowResize = true;
}

void SendCreateCharacter() {
    Login::State& s = Login::state();
    Login::CreationRequest& r = s.creation;
    // One request per creation: the server's answer (0x53, 0x55), a log-out or a lost connection
    // clears the flag.
    if (r.sent) {
        MVReport::outputText("SendCreateCharacter: the request has been sent; waiting for the server.\n");
        return;
    }
    // A skill the skill table does not know is never sent (the profession screen refuses it).
    for (const Login::CreationRequest::Skill& k : r.skills)
        if (k.number < 0 || k.number > 0xFF) {
            // Refused before the progress box appears, so the screen stays as it was. The message
            // has one byte for a skill number: 256 would otherwise arrive as 0.
            MVReport::error("SendCreateCharacter: skill number %d is not in the skill table; nothing is sent.\n",
                            int(k.number));
            return;
        }
    Login::ShowProgress("Creating character... ", s.cityMap.get() ? s.cityMap.get() : Login::CurrentLoginScreen());
    // The cast gives null when the slot holds no box or one of another type; then there is no
    // button to hide.
    if (auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump())) box->HideButton();
    PacketManager::CharacterCreation c;
    c.name = r.name.c_str();
    c.sex = r.sex;
    c.strength = r.strength;
    c.dexterity = r.dexterity;
    c.intelligence = r.intelligence;
    for (size_t i = 0; i < 3; ++i) {
        // The range check above makes this narrowing lossless.
        c.skills[i] = uint8_t(r.skills[i].number);
        c.skillValues[i] = r.skills[i].value;
    }
    c.skinHue = r.skinHue;
    c.hairStyle = r.hairItem;
    c.hairHue = r.hairHue;
    // With sex 1 the facial hair item is sent as 0 whatever the request holds; its hue is sent
    // unchanged.
    c.facialHairStyle = r.sex == 1 ? 0 : r.facialHairItem;
    c.facialHairHue = r.facialHairHue;
    c.serverId = r.serverIndex;
    c.startingCity = r.startCity;
    c.slot = r.slot;
    c.shirtHue = r.shirtHue;
    c.pantsHue = r.pantsHue;
    const char* code = LanguageManager::getUserLanguageCodeString();
    if (!code || !*code) code = LanguageManager::kDefaultCode;
    std::array<uint8_t, 256> m{};
    const size_t n = PacketManager::buildCreateCharacter(m.data(), m.size(), c, code, CClientSock::localAddress());
    // Marked only after a successful send, so that a failed one can be tried again.
    if (Login::SendBuilt(m.data(), n, "SendCreateCharacter")) r.sent = true;
}
