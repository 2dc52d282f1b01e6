// A player's hand on the live starting-city map and tutorial pages, with the server's answers
// between: clicks, presses and releases anywhere on the screen, ticks of the clock (the map's idle
// step: long presses and double clicks), Enter and Escape to the focused window, the arrows and
// the skip button, 0x53 with any code, 0x55, 0xA9 with any slots, a log-out. Each input starts
// from a fresh road (a selection with some slots taken, nine or fewer cities, a request filled as
// the earlier screens fill it) over a forged install with its city texts and tutorial pictures.
// After every step: at most one map and one tutorial, each the one the road's state holds; the
// request within its ranges (a slot 0-4, a listed city's byte or 0, stats 10-60 and skills of the
// table); at most one 0x00 sent between two of the server's answers (0x53, 0x55) or a
// log-out; the top-level windows grown by a few a step and the same windows at each input's start
// (fuzz_bounds.h).
//
// Input: byte 0: bit 0 the advanced choice, bits 1-4 the cities listed (0-15, at most 9 kept),
// bits 5-7 the selection's slots (a pattern); then records of a selector byte and its data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/presentation.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "forge/forge.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_kept_screens.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "login/ald_map_gump.h"
#include "login/login_actions.h"
#include "login/login_gump.h"
#include "login/login_hooks.h"
#include "login/login_messages.h"
#include "login/login_state.h"
#include "login/tutorial_gump.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/message_box.h"
#include "testshard/login_replies.h"
#include "world/map_manager.h"
#include "world/mobile.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    // The settings as the run starts. The road keeps some of its state in them (the chosen slot,
    // the player's name, the login key), and an accept changes them: each input starts from these.
    Settings settings;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        platform::fs::SetSavesReachDisk(false);
        SetFillTestPattern(false);  // the frames are never looked at here
        root = (fs::temp_directory_path() / ("mv-fuzz-create-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        // The accept saves PlayerName and DefaultChar into the working folder, which stays the
        // run's: libFuzzer reads and writes its corpus by the paths it was given, relative ones too.
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        FontManager::startup();
        UnicodeLoadFonts();
        LanguageManager::startup();
        LanguageManager::setUserLanguageCodeString("enu");
        CGumpManager::startup();
        MapManager::startup();
        pPlayerObject = new CPlayerMobile(0x100, 400, 0);
        InstallLoginMessages();
        Login::InstallLoginHooks();
        settings = g_settings;
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
};

// The selection window is built once and reset for each input: its frame and fields cost as much
// as many inputs do. One that an input closed (a log-out) is made again.
GumpHandle g_selection;

// After an input: every window goes but the selection, and the road forgets it.
void Tidy() {
    fuzzing::CloseAllBut(g_selection.get());
    Login::ResetStateForTest();
    g_clientSock.reset();
}

// The whole messages the client queued since the last look: how many of them are 0x00.
size_t CreationsSent() {
    if (!g_clientSock) return 0;
    const auto bytes = g_clientSock->pendingSend();
    size_t n = 0;
    for (size_t at = 0; at < bytes.size();) {
        const uint8_t id = bytes[at];
        size_t length = PacketLengthOf(id);
        if (length == kVariableLength)
            length = at + 3 <= bytes.size() ? size_t(bytes[at + 1]) << 8 | bytes[at + 2] : 0;
        if (length == 0) break;
        if (id == 0x00) ++n;
        at += length;
    }
    g_clientSock->clearPendingForTest();
    return n;
}

void Dispatch(const std::vector<uint8_t>& m) {
    if (g_clientSock) PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock);
}

void Click(int32_t x, int32_t y, bool down, bool up) {
    CGump* g = CGumpManager::GetGumpAt(x, y, nullptr, true);
    if (!g) return;
    int32_t gx = x, gy = y;
    CGump::ScreenToGumpCoords(g, gx, gy);
    const GumpHandle h = g->handle();
    if (down) g->HandleLButtonDown(gx, gy);
    if (CGump* still = h.get(); still && up) still->HandleLButtonUp(gx, gy);
}

void CheckState(const fuzzing::Growth& start, size_t steps, const std::vector<uint8_t>& listed) {
    start.Check(steps, 0);
    size_t maps = 0, tutorials = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (dynamic_cast<CAldMapGump*>(g)) {
            ++maps;
            if (Login::state().cityMap.get() != g) std::abort();
        }
        if (dynamic_cast<CTutorialGump*>(g)) {
            ++tutorials;
            if (Login::state().tutorial.get() != g) std::abort();
        }
    }
    fuzzing::Bound("city maps", maps, 1);
    fuzzing::Bound("tutorials", tutorials, 1);
    const Login::CreationRequest& r = Login::state().creation;
    fuzzing::Bound("the request's slot", r.slot, 4);
    bool listedCity = r.startCity == 0;
    for (uint8_t i : listed) listedCity |= r.startCity == i;
    if (!listedCity) std::abort();
    for (uint8_t stat : {r.strength, r.dexterity, r.intelligence})
        if (stat < 10 || stat > 60) std::abort();
    for (const auto& k : r.skills)
        if (k.number < -1 || k.number > 48 || k.value > 100) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    try {
        Tidy();
        g_settings = setup.settings;
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        g_inGame = false;
        CApp::state().inWorld = 0;
        Login::State& st = Login::state();
        const bool advanced = data[0] & 1;
        const size_t cities = std::min<size_t>((data[0] >> 1) & 15, 9);
        std::vector<uint8_t> listed;
        for (size_t i = 0; i < cities; ++i) {
            st.cities.push_back({uint8_t(40 + i), "City"});
            listed.push_back(uint8_t(40 + i));
        }
        CLoginGump* selection = fuzzing::KeptSelection(g_selection);
        st.charSelect = GumpHandle(selection);
        const uint8_t slots = uint8_t(data[0] >> 5);
        for (int32_t s = 0; s < 5; ++s)
            if ((slots * 7 + 3) >> s & 1) selection->AddCharacter("Orrin", "", s);
        selection->visible = 0;
        Login::CreationRequest& r = st.creation;
        r.name = "Tamsin";
        r.strength = 30, r.dexterity = 20, r.intelligence = 15;
        r.skills = {{{3, 50}, {42, 30}, {14, 20}}};
        auto* map = new CAldMapGump(nullptr, CAldMapGump::kMapArt, advanced);
        st.cityMap = GumpHandle(map);
        CGumpManager::AddGump(map);
        const fuzzing::Growth start = fuzzing::Growth::Now();
        fuzzing::CheckSameStart(start);
        Reader in{data + 1, size - 1};
        size_t steps = 0, sentSinceAnswer = 0;
        while (in.n > 0) {
            const uint8_t selector = in.byte();
            ++steps;
            switch (selector % 13) {
                case 0:
                case 1:
                case 2: {
                    const int32_t x = int32_t(in.byte()) * 5 / 2, y = int32_t(in.byte()) * 2;
                    Click(x, y, selector % 13 != 2, selector % 13 != 1);
                    break;
                }
                case 3: {
                    setup.clock.Advance(uint32_t(in.byte()) * 4);
                    if (auto* m = dynamic_cast<CAldMapGump*>(st.cityMap.get())) m->HandleMouseIdle();
                    break;
                }
                case 4:
                    if (CGump* f = CGumpManager::GetFocus()) f->OnKey(in.byte() & 1 ? 13 : 27);
                    break;
                case 5:
                    BtnTutorialNext(st.tutorial.get());
                    break;
                case 6:
                    BtnTutorialPrev(st.tutorial.get());
                    break;
                case 7:
                    BtnTutorialDone(st.tutorial.get());
                    break;
                case 8:
                    BtnCityMapAccept(st.cityMap.get());
                    break;
                case 9: {
                    const uint8_t m[2] = {0x53, in.byte()};
                    Dispatch({m, m + 2});
                    sentSinceAnswer = 0;
                    break;
                }
                case 10:
                    Dispatch(testshard::BuildLoginComplete());
                    sentSinceAnswer = 0;
                    break;
                case 11: {
                    std::vector<testshard::CharacterEntry> list(5);
                    const uint8_t used = in.byte();
                    for (int32_t s = 0; s < 5; ++s)
                        if (used >> s & 1) list[size_t(s)] = {"Pella", ""};
                    Dispatch(testshard::BuildCharacterList(list, {}));
                    break;
                }
                case 12:
                    if (in.byte() & 1) {
                        LogOutToMainMenu();
                        sentSinceAnswer = 0;
                        g_clientSock = std::make_unique<CClientSock>();
                        g_clientSock->setLoginStreamSuppressed(true);
                    } else if (!st.cityMap) {
                        Login::OpenCityMapScreen();
                    } else {
                        BtnCityMapBack(st.cityMap.get());
                    }
                    break;
            }
            CGumpManager::FlushClosedGumps();
            sentSinceAnswer += CreationsSent();
            fuzzing::Bound("0x00 sent between two answers", sentSinceAnswer, 1);
            CheckState(start, steps, listed);
        }
    } catch (const fuzzing::FatalReport&) {}
    Tidy();
    return 0;
}
