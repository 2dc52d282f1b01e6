// Random sequences of the login road's server messages into the live login screens, in the login
// phase and in the game phase: every handler runs on what it is given, the relay through an
// injected connector that fails or connects to a local listener, and the box's button is
// pressed now and then (which may log out to the main menu). Each input starts from the main
// menu (and, when asked, the selection window), built once and reset. After each message: at most
// one main menu, the message box slot empty or holding a live, linked box, and the top-level
// windows grown by at most 3 a step (fuzz_bounds.h).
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
#include "core/gfx/graphic_manager.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "controls/input_control_gump.h"
#include "dialogs/text/waiting_gump.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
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
#include "platform/file_system.h"
#include "platform/tcp_socket.h"
#include "world/map_manager.h"
#include "world/mobile.h"

namespace {

constexpr uint8_t kIds[] = {0x82, 0x53, 0xA8, 0x8C, 0xA9, 0x81, 0x86, 0x85, 0x55, 0xBD, 0xBE, 0x1B, 0x76, 0x20};
constexpr uint8_t kPress = 0xFF;
constexpr Size kScreen{640, 480};

struct Setup {
    platform::SteppedClock clock;
    platform::TcpListener listener;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetClock(&clock);
        SetFillTestPattern(false);  // the frames the road makes are never looked at here
        // Each server list saves the login key; the run's files are thrown away, so the saves
        // need not wait for the disk (milliseconds each, most of an input's time).
        platform::fs::SetSavesReachDisk(false);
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

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    start.Check(steps, bytesRead);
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

// The road's start screens are built once and reset for each input: a new main menu (its frame
// buffer, its pictures, its panel) costs more than most inputs do. One that an input closed (a
// log-out makes a new menu) is what the next input starts from, reset the same way.
GumpHandle g_selection;

void ResetMenu(CMainMenuGump* menu) {
    g_inGame = false;
    // What entering the world changed of the display: the menu's constructor sets it so.
    if (GetGameViewSize() != kScreen || g_frame.size != kScreen) {
        GraphicManager::setGameplayWindowPixelWidthAndHeight(kScreen.width, kScreen.height);
        CGumpManager::RecreateDrawContext();
        SetMainWindowRect({0, 0}, kScreen);
    }
    menu->visible = 1;
    if (CAcctLoginGump* panel = menu->Panel()) {
        panel->visible = 1;
        panel->accountField->SetText("");
        panel->passwordField->SetText("");
        Login::state().acctLogin = GumpHandle(panel);
    }
    Login::state().mainMenu = GumpHandle(menu);
}

void ResetSelection(CLoginGump* selection) {
    selection->visible = 1;
    selection->RemoveAllCharacters();
    selection->AddCharacter("Tamsin", "", 0);
    selection->AddCharacter("Orrin", "", 2);
    Login::state().charSelect = GumpHandle(selection);
}

CMainMenuGump* KeptMenu() {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (auto* menu = dynamic_cast<CMainMenuGump*>(g)) return menu;
    return nullptr;
}

// After an input: everything it opened goes but the start screens, and the road forgets it, so
// that an input frees what it made (the leak check then has nothing to look into).
void Tidy() {
    CMainMenuGump* menu = KeptMenu();
    CGump* selection = g_selection.get();
    for (CGump* g = CGumpManager::TopGump(); g;) {
        CGump* next = g->nextSibling;
        if (g != menu && g != selection) g->Close();
        g = next;
    }
    CGumpManager::FlushClosedGumps();
    Login::ResetStateForTest();
    g_clientSock.reset();
}

void Reset(bool gamePhase, bool withSelection) {
    Tidy();
    if (!withSelection && g_selection.get()) {
        g_selection.get()->Close();
        CGumpManager::FlushClosedGumps();
    }
    g_clientSock = std::make_unique<CClientSock>();
    PollClientConnection();
    g_connected = false;
    g_inGame = false;
    CApp::state().inWorld = 0;
    Login::state().gamePhase = gamePhase;
    if (CMainMenuGump* menu = KeptMenu())
        ResetMenu(menu);
    else
        Login::ReplaceMainMenu();
    if (withSelection) {
        auto* kept = static_cast<CLoginGump*>(g_selection.get());
        if (!kept) {
            kept = new CLoginGump();
            CGumpManager::AddGump(kept);
            g_selection = GumpHandle(kept);
        }
        ResetSelection(kept);
    }
}

}  // namespace

// The screens stay from one input to the next, and so do the art and fonts they load.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    try {
        const bool withSelection = data[0] & 2;
        Reset(data[0] & 1, withSelection);
        const fuzzing::Growth start = fuzzing::Growth::Now();
        fuzzing::Bound("top-level windows at an input's start", start.windows, withSelection ? 2 : 1);
        size_t at = 1, steps = 0;
        std::vector<uint8_t> message;
        while (at < size) {
            const uint8_t selector = data[at++];
            ++steps;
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
            Check(start, steps, at);
        }
    } catch (const fuzzing::FatalReport&) {}
    Tidy();
    return 0;
}
