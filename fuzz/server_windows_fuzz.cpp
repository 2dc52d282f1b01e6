// The server's windows from their messages (0xB0 layouts, 0x7C item menus, 0xAB text queries,
// 0x2C death status) and the effect sequences from theirs (0x7B, 0x70, 0xC0, 0x54, 0x6E) with
// clicks, keys and ticks over them, through the handlers and the dialog windows' sink as the
// program installs them: after every step at most one death menu stands, the modal slot names an
// open window or none, the focus is an open window or none, the sequences alive and a
// recording's records stay within their caps, the layout windows, item menus and text queries
// within the bounds of their kinds, and the top-level windows grew at most as fuzz_bounds.h allows. Every input starts with no window, two mobiles (serials 1 and 2) and no
// sequence; at its end every sequence is gone.
//
// Input: records of a selector byte and its data.
//   0: a message: the next byte picks the id (0xB0, 0x7C, 0xAB, 0x2C, 0x7B, 0x70, 0xC0, 0x54,
//      0x6E), the byte after its payload length (times 4 for 0xB0; at most the fixed length of
//      the fixed ones), the payload from the input (zero-filled after);
//   1: a click at the next two bytes (x 3, y 2) on the window there; 2: a double click there;
//   3: a right click there; 4: a key (the next byte; 0xE0 + n: a navigation key);
//   5: ticks (the next byte's low four bits) of the windows' update and the death fade;
//   6: the disposable windows closed; 7: a drag on the window at the next two bytes by the two after;
//   8: by the next byte, mobile 1 or 2 released, a view reset (every effect goes) or a world reset
//      (recording and replay end).
#include <cstddef>
#include <cstdint>
#include <algorithm>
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
#include "dialogs/sequence/effect_sequence.h"
#include "dialogs/sequence/sequence_messages.h"
#include "dialogs/server/dialog_windows.h"
#include "dialogs/server/obj_picker_gump.h"
#include "dialogs/server/string_picker_gump.h"
#include "dialogs/text/death_menu_gump.h"
#include "dialogs/text/death_status.h"
#include "dialogs/text/speech_messages.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/text_windows.h"
#include "forge/forge.h"
#include "forge/unifont_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "gumps/missile_gump.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "scene/animated_mobiles.h"
#include "scene/death_fade.h"
#include "world/mobile.h"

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
        if (!fuzzing::WriteInstall(root)) std::abort();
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
        CGumpManager::FreeClosedAfterEachMessage(true);  // as the program frees them
        AnimatedObjects::Install();
        InstallMissileEffects();
        InstallSequenceMessages();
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
    fuzzing::BoundWindows("layout windows", kMaxGenericGumps, [](CGump* g) { return g->IsGenericGump(); });
    fuzzing::BoundWindows("item menus", kMaxItemMenus, [](CGump* g) {
        return dynamic_cast<CObjPickerGump*>(g) || dynamic_cast<CStringPickerGump*>(g);
    });
    fuzzing::BoundWindows("text queries", kMaxTextEntries, [](CGump* g) { return dynamic_cast<CStringQueryGump*>(g); });
    if (CGump* m = CGumpManager::GetModal(); m && !IsOpen(m)) std::abort();
    if (CGump* f = CGumpManager::GetFocus(); f && f->IsClosed()) std::abort();
    fuzzing::Bound("sequences alive", SequenceReplay::LiveCount(), SequenceReplay::kLiveLimit);
    if (CSequence* r = RecordingSequence()) fuzzing::Bound("records of the recording", r->count(), SequenceReplay::kRecordLimit);
    start.Check(steps, bytesRead);
}

// The two mobiles are known by their serials: the client deletes a mobile itself at the end of
// its death animation, so a pointer kept here could outlive it.
constexpr uint32_t kMobileSerials[2] = {1, 2};

void ReleaseMobile(int i) {
    for (CMobile* m = Lists().mobileHead; m; m = m->nextMobile) {
        if (m->serial == kMobileSerials[i]) {
            m->Release();
            return;
        }
    }
}

void Reset() {
    SequenceReplay::EndAll();
    ReleaseMobile(0);
    ReleaseMobile(1);
    CGumpManager::KillFocus();
    DeathFade::CloseDeathMenu();
    DeathFade::ResetForTest();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CGumpManager::ClearModal();
    g_settings = Settings{};
    g_settings.AssumePlayAsGhost = false;
    // Nothing of the last input lives on: every sequence went with its holder.
    if (SequenceReplay::LiveCount() || SequenceReplay::QueuedCount() || AnimatedObjects::Count()) std::abort();
    for (int i = 0; i < 2; ++i) {
        auto* m = new CMobile(kMobileSerials[i], 400, 0);
        m->locX = int16_t(1000 + i), m->locY = 1000;
    }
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
    static const uint8_t kIds[] = {0xB0, 0x7C, 0xAB, 0x2C, 0x7B, 0x70, 0xC0, 0x54, 0x6E};
    while (at < size) {
        ++steps;
        const uint8_t action = next() % 9;
        switch (action) {
            case 0: {
                const uint8_t id = kIds[next() % 9];
                if (id == 0x7B || id == 0x70 || id == 0xC0 || id == 0x54 || id == 0x6E) {
                    // The fixed-length messages, whole or cut short.
                    const size_t whole = id == 0x7B ? 2 : id == 0x70 ? 28 : id == 0xC0 ? 36 : id == 0x54 ? 12 : 14;
                    const size_t payload = std::min<size_t>(next(), whole - 1);
                    std::vector<uint8_t> m = {id};
                    for (size_t i = 0; i < payload; ++i) m.push_back(next());
                    PacketManager::DispatchMessage({m.data(), m.size()}, s.sock);
                    break;
                }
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
                    SequenceReplay::PlayFinished();
                    AnimatedObjects::UpdateAnimations();
                    DeathFade::DrawScene();
                    CGumpManager::FlushClosedGumps();
                }
                break;
            }
            case 6:
                CGumpManager::CloseDisposableGumps();
                break;
            case 8: {
                const uint8_t what = next() % 4;
                if (what < 2) {
                    ReleaseMobile(what);
                } else if (what == 2) {
                    DeleteAllEffects();
                } else {
                    SequenceReplay::EndAll();
                    DeleteAllEffects();
                }
                break;
            }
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
