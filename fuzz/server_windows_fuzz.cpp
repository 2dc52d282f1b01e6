// The server's windows from their messages (0xB0 layouts, 0x7C item menus, 0xAB text queries,
// 0x2C death status) with clicks, keys and ticks over them, through the handlers and the dialog
// windows' sink as the program installs them: after every step at most one death menu stands,
// the modal slot names an open window or none, the focus is an open window or none, and the
// top-level windows grew at most as fuzz_bounds.h allows. Every input starts with no window.
//
// Input: records of a selector byte and its data.
//   0: a message: the next byte picks the id (0xB0, 0x7C, 0xAB, 0x2C), the byte after its payload
//      length (times 4 for 0xB0), the payload from the input (zero-filled after);
//   1: a click at the next two bytes (x 3, y 2) on the window there; 2: a double click there;
//   3: a right click there; 4: a key (the next byte; 0xE0 + n: a navigation key);
//   5: ticks (the next byte's low four bits) of the windows' update and the death fade;
//   6: the disposable windows closed; 7: a drag on the window at the next two bytes by the two after.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/server/dialog_windows.h"
#include "dialogs/text/death_menu_gump.h"
#include "dialogs/text/death_status.h"
#include "dialogs/text/speech_messages.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/text_windows.h"
#include "forge/forge.h"
#include "forge/unifont_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scene/death_fade.h"

namespace fs = std::filesystem;

namespace {

struct Setup {
    platform::SteppedClock clock;
    std::string root;
    std::vector<uint8_t> unifont;
    CClientSock sock;

    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-windows-" + std::to_string(std::random_device{}()))).string();
        if (!forge::WriteInstall(root, forge::Options{}, nullptr)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        FontManager::startup();
        unifont = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont.data(), unifont.size());
        TextManager::startup();
        CGumpManager::startup();
        InstallTextWindows();
        InstallSpeechMessages();
        InstallDeathStatusMessage();
        InstallDialogWindows();
    }
};

std::string g_root;
void RemoveInstall() {
    std::error_code ec;
    fs::remove_all(g_root, ec);
}

Setup& World() {
    static Setup* s = [] {
        auto* made = new Setup;  // lives for the whole run
        g_root = made->root;
        std::atexit(&RemoveInstall);
        return made;
    }();
    return *s;
}

bool IsOpen(CGump* g) {
    for (CGump* t = CGumpManager::TopGump(); t; t = t->nextSibling) {
        if (t == g) return !t->IsClosed();
        for (CGump* c = t->firstChild; c; c = c->nextSibling)
            if (c == g) return !c->IsClosed();
    }
    return false;
}

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    size_t menus = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (!g->IsClosed() && g->debugName == std::string("DeathMenu gump")) ++menus;
    fuzzing::Bound("death menus", menus, 1);
    if (CGump* m = CGumpManager::GetModal(); m && !IsOpen(m)) std::abort();
    if (CGump* f = CGumpManager::GetFocus(); f && f->IsClosed()) std::abort();
    start.Check(steps, bytesRead);
}

void Reset() {
    CGumpManager::KillFocus();
    DeathFade::CloseDeathMenu();
    DeathFade::ResetForTest();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CGumpManager::ClearModal();
    g_settings = Settings{};
    g_settings.AssumePlayAsGhost = false;
}

CGump* WindowAt(int32_t sx, int32_t sy, int32_t& lx, int32_t& ly) {
    CGump* g = CGumpManager::GetGumpAt(sx, sy, nullptr, false);
    lx = sx, ly = sy;
    if (g) CGump::ScreenToGumpCoords(g, lx, ly);
    return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& s = World();
    Reset();
    const fuzzing::Growth start = fuzzing::Growth::Now();
    size_t at = 0, steps = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    static const uint8_t kIds[] = {0xB0, 0x7C, 0xAB, 0x2C};
    while (at < size) {
        ++steps;
        const uint8_t action = next() % 8;
        switch (action) {
            case 0: {
                const uint8_t id = kIds[next() % 4];
                const size_t payload = size_t(next()) * (id == 0xB0 ? 4 : 1);
                std::vector<uint8_t> m = {id};
                if (id != 0x2C) m.insert(m.end(), {0, 0});
                for (size_t i = 0; i < payload; ++i) m.push_back(next());
                if (id == 0x2C && m.size() < 2) m.push_back(0);
                if (id != 0x2C) m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
                else m.resize(2);
                PacketManager::DispatchMessage({m.data(), m.size()}, s.sock);
                break;
            }
            case 1:
            case 2:
            case 3: {
                int32_t lx = 0, ly = 0;
                const int32_t sx = 3 * next(), sy = 2 * next();
                for (int k = 0; k < (action == 2 ? 2 : 1); ++k) {
                    CGump* g = WindowAt(sx, sy, lx, ly);
                    if (!g) break;
                    const GumpHandle h = g->handle();
                    if (action == 3) {
                        g->HandleRButtonUp(lx, ly);
                        break;
                    }
                    g->HandleLButtonDown(lx, ly);
                    if (CGump* still = h.get()) still->HandleLButtonUp(lx, ly);
                    s.clock.Advance(40);
                }
                break;
            }
            case 4: {
                const uint8_t k = next();
                if (CGump* f = CGumpManager::GetFocus()) f->OnKey(k >= 0xE0 ? 0xE000u + 0x21 + (k & 15) : k);
                break;
            }
            case 5: {
                const int ticks = next() & 15;
                for (int t = 0; t < ticks; ++t) {
                    s.clock.Advance(100);
                    CGumpManager::Update();
                    DeathFade::DrawScene();
                    CGumpManager::FlushClosedGumps();
                }
                break;
            }
            case 6:
                CGumpManager::CloseDisposableGumps();
                break;
            case 7: {
                int32_t lx = 0, ly = 0;
                CGump* g = WindowAt(3 * next(), 2 * next(), lx, ly);
                const int32_t dx = int8_t(next()), dy = int8_t(next());
                if (!g) break;
                const GumpHandle h = g->handle();
                g->HandleLButtonDown(lx, ly);
                if (CGump* still = h.get()) still->HandleMouseDrag(lx + dx, ly + dy);
                if (CGump* still = h.get()) still->HandleLButtonUp(lx + dx, ly + dy);
                break;
            }
        }
        CGumpManager::FlushClosedGumps();
        Check(start, steps, at);
    }
    Reset();
    return 0;
}
