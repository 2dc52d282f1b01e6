// Random sequences of the login road's server messages into the live login screens, in the login
// phase and in the game phase: every handler runs on what it is given, the relay through an
// injected connector that fails or connects to a local listener, and the box's button is
// pressed now and then (which may log out to the main menu). After each message: at most one
// main menu, and the message box slot empty or holding a live, linked box.
//
// Input: byte 0 bit 0 = game phase at the start, bit 1 = a selection window at the start; then
// records of a selector byte (the message, or 0xFF: press the box's button) and, for a variable
// message, a length byte; the payload is taken from the input as far as it goes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/app/app.h"
#include "dialogs/text/waiting_gump.h"
#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "login/acct_login_gump.h"
#include "login/login_actions.h"
#include "login/login_gump.h"
#include "login/login_hooks.h"
#include "login/login_messages.h"
#include "login/login_state.h"
#include "login/main_menu_gump.h"
#include "net/client_sock.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "world/map_manager.h"
#include "world/mobile.h"

namespace {

constexpr uint8_t kIds[] = {0x82, 0x53, 0xA8, 0x8C, 0xA9, 0x81, 0x86, 0x85, 0x55, 0xBD, 0xBE, 0x1B, 0x76, 0x20};
constexpr uint8_t kPress = 0xFF;

struct Setup {
    platform::SteppedClock clock;
    platform::TcpListener listener;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetClock(&clock);
        CGumpManager::startup();
        MapManager::startup();
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        InstallLoginMessages();
        Login::InstallLoginHooks();
        listener.listen({platform::kLoopback, 0});
        // Even tries fail, odd ones reach the local listener (which takes and drops the peer).
        Login::SetRelayConnector([this](uint32_t, uint16_t, uint32_t seed) -> std::unique_ptr<CClientSock> {
            static uint32_t tries = 0;
            if ((tries++ & 1) == 0 || !listener.isOpen()) return nullptr;
            auto sock = std::make_unique<CClientSock>();
            if (sock->connect(platform::kLoopback, listener.port(), seed) != 1) return nullptr;
            platform::TcpSocket peer = listener.accept(0);
            return sock;
        });
    }
};

void Check() {
    int menus = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (dynamic_cast<CMainMenuGump*>(g)) ++menus;
    if (menus > 1) std::abort();
    if (CGump* box = Login::WaitingGump()) {
        if (box->IsClosed()) std::abort();
        bool linked = false;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) linked |= g == box;
        if (!linked) std::abort();
    }
}

void Reset(bool gamePhase, bool withSelection) {
    CGumpManager::DeleteAllGumps();
    Login::ResetStateForTest();
    g_clientSock = std::make_unique<CClientSock>();
    PollClientConnection();
    g_connected = false;
    g_inGame = false;
    CApp::state().inWorld = 0;
    Login::state().gamePhase = gamePhase;
    Login::ReplaceMainMenu();
    auto* panel = new CAcctLoginGump();
    CGumpManager::AddGump(panel);
    Login::state().acctLogin = GumpHandle(panel);
    if (withSelection) {
        auto* selection = new CLoginGump();
        CGumpManager::AddGump(selection);
        Login::state().charSelect = GumpHandle(selection);
        selection->AddCharacter("Tamsin", "", 0);
        selection->AddCharacter("Orrin", "", 2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    try {
        Reset(data[0] & 1, data[0] & 2);
        size_t at = 1;
        std::vector<uint8_t> message;
        while (at < size) {
            const uint8_t selector = data[at++];
            if (selector == kPress) {
                if (auto* box = dynamic_cast<CWaitingGump*>(Login::WaitingGump())) box->PressButton();
            } else {
                const uint8_t id = kIds[selector % sizeof kIds];
                const uint16_t table = PacketLengthOf(id);
                size_t length = table;
                if (table == kVariableLength) {
                    if (at >= size) break;
                    length = 3 + size_t(data[at++]) * 4;
                }
                message.assign(length, 0);
                message[0] = id;
                size_t from = 1;
                if (table == kVariableLength) {
                    message[1] = uint8_t(length >> 8), message[2] = uint8_t(length);
                    from = 3;
                }
                for (size_t i = from; i < length && at < size; ++i) message[i] = data[at++];
                if (g_clientSock) PacketManager::DispatchMessage({message.data(), message.size()}, *g_clientSock);
            }
            PollClientConnection();
            CGumpManager::FlushClosedGumps();
            Check();
        }
    } catch (const fuzzing::FatalReport&) {}
    CGumpManager::DeleteAllGumps();
    return 0;
}
