// Popup-help texts (0xB7) and a user's hand on the window they open, over the forged chat arts and
// unicode fonts: after every step at most one popup window stands, the manager's handle names it,
// its text box's scroll position lies within its range (0..range, or range..0 while the text does
// not fill the box), the popup-help font mode is off again, and the top-level windows grew at most
// as fuzz_bounds.h allows. Every input starts with no window.
//
// Input: records of a selector byte and its data.
//   0: a 0xB7 of the next byte's length; the byte after picks the serial (0 the mobile, 1 the
//      player, 2 an unknown one, else the payload's own), the payload comes from the input as far
//      as it goes, zero-filled after. A length below 4 makes a message cut inside its serial.
//   1: the settings: bit 0 enabled, 1 persistent, 2 sticky.
//   2: an arrow of the scroll bar pressed (bit 0 of the next byte: down), idle calls (the next
//      byte's low four bits), then let go.
//   3: the thumb pressed, dragged by the next byte (signed) along its track, let go.
//   4: the track pressed at the next byte's row, an idle call, let go.
//   5: the window pressed on its text at the next two bytes and dragged by the two after.
//   6: the mouse moved to the next two bytes x 4 and the mouse manager's tick (closing on leave).
//   7: the window closed; 8: a gump tick and the closed windows freed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "chat/chat_text_box.h"
#include "chat/popup_help_gump.h"
#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/text/speech_messages.h"
#include "dialogs/text/text_manager.h"
#include "forge/forge.h"
#include "forge/unifont_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "world/mobile.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPlayer = 0x00000001, kMobile = 0x00000055, kUnknown = 0x00000077;
constexpr uint8_t kActions = 9;

struct Setup {
    platform::SteppedClock clock;
    std::string root;
    std::vector<uint8_t> unifont;
    std::unique_ptr<CMobile> mobile;
    CClientSock sock;

    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-popup-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        unifont = forge::UnifontFile(forge::ForgedUnifontGlyphs(1));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont.data(), unifont.size());
        TextManager::startup();
        CGumpManager::startup();
        InstallSpeechMessages();
        InstallPopupHelpWindow();
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        mobile = std::make_unique<CMobile>(kMobile, 400, 0);
    }
};

std::string g_root;  // the forged install, removed when the run ends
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

PopupHelpGump* Popup() { return static_cast<PopupHelpGump*>(CGumpManager::Singles().helpText.get()); }

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    size_t popups = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (!g->IsClosed() && g->debugName == std::string("PopupHelpGump")) ++popups;
    fuzzing::Bound("popup windows", popups, 1);
    if (popups == 1 && !Popup()) std::abort();  // a window the manager does not know
    if (ChatTextBox::PopupHelpMode()) std::abort();
    if (PopupHelpGump* p = Popup()) {
        const ChatTextBox* box = p->textBox;
        const int32_t lo = std::min(0, box->scrollRange()), hi = std::max(0, box->scrollRange());
        if (box->scrollPosition() < lo || box->scrollPosition() > hi) {
            std::fprintf(stderr, "scroll position %d outside %d..%d\n", box->scrollPosition(), lo, hi);
            std::abort();
        }
    }
    start.Check(steps, bytesRead);
}

void Reset() {
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    g_settings = Settings{};
    g_settings.PopupHelpEnabledConfigured = true;  // no language default: the input decides
    MouseManager::MoveTo(300, 200);
}

// A press, idle calls and the release on one gump, as the mouse manager hands them on.
void Press(CGump* g, int32_t px, int32_t py, int idles) {
    if (!g) return;
    const GumpHandle h = g->handle();
    g->HandleLButtonDown(px, py);
    for (int i = 0; i < idles && h.get(); ++i) h.get()->HandleMouseIdle();
    if (CGump* still = h.get()) still->HandleLButtonUp(px, py);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setup& s = World();
    Reset();
    const fuzzing::Growth start = fuzzing::Growth::Now();
    fuzzing::CheckSameStart(start);
    size_t at = 0, steps = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    try {
        while (at < size) {
            const uint8_t action = next() % kActions;
            ++steps;
            PopupHelpGump* p = Popup();
            switch (action) {
                case 0: {
                    const size_t payload = next();
                    const uint8_t pick = next();
                    std::vector<uint8_t> m = {0xB7, 0, 0};
                    for (size_t i = 0; i < payload; ++i) m.push_back(next());
                    const uint32_t serial = pick == 0 ? kMobile : pick == 1 ? kPlayer : kUnknown;
                    if (pick < 3 && m.size() >= 7)
                        for (int i = 0; i < 4; ++i) m[3 + size_t(i)] = uint8_t(serial >> (24 - 8 * i));
                    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
                    PacketManager::DispatchMessage({m.data(), m.size()}, s.sock);
                    break;
                }
                case 1: {
                    const uint8_t bits = next();
                    g_settings.PopupHelpEnabled = bits & 1;
                    g_settings.PopupHelpPersistant = bits & 2;
                    g_settings.PopupHelpSticky = bits & 4;
                    break;
                }
                case 2: {
                    const uint8_t how = next();
                    if (p) Press((how & 1) ? p->scrollBar->downButton : p->scrollBar->upButton, 1, 1, how >> 4);
                    break;
                }
                case 3: {
                    const int32_t by = int8_t(next());
                    if (!p || !p->scrollBar->thumb) break;
                    CThumbGump* thumb = p->scrollBar->thumb;
                    const GumpHandle h = thumb->handle();
                    thumb->HandleLButtonDown(1, 1);
                    if (h.get()) thumb->HandleMouseDrag(1, 1 + by);
                    if (h.get()) thumb->HandleLButtonUp(1, 1 + by);
                    break;
                }
                case 4: {
                    const int32_t row = next();
                    if (p) Press(p->scrollBar, 1, row, 1);
                    break;
                }
                case 5: {
                    const int32_t px = next(), py = next();
                    const int32_t dx = int8_t(next()), dy = int8_t(next());
                    if (!p) break;
                    const GumpHandle h = p->handle();
                    p->textBox->HandleLButtonDown(px % 120, py % 80);
                    if (h.get()) p->textBox->HandleMouseDrag(px % 120 + dx, py % 80 + dy);
                    if (h.get()) p->textBox->HandleLButtonUp(px % 120 + dx, py % 80 + dy);
                    break;
                }
                case 6: {
                    const int mx = next() * 4, my = next() * 4;
                    MouseManager::MoveTo(mx, my);
                    MouseManager::Update();
                    break;
                }
                case 7:
                    if (p) CGumpManager::DeleteGump(p);
                    break;
                default:
                    s.clock.Advance(64);
                    CGumpManager::Update();
                    CGumpManager::FlushClosedGumps();
                    break;
            }
            Check(start, steps, at);
        }
    } catch (const fuzzing::FatalReport&) {
    }
    return 0;
}
