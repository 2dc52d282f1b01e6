// The chat's server messages and a player's steps into a live chat window, over a forged install
// (its chat strings and arts). After every step: at most one chat window is open, its log, input
// and user list hold no more lines than their caps, every box's scroll position lies within its
// range, the user list and the conference list name no one twice, and the top-level windows grew
// at most a few a step; every input starts with no window (fuzz_bounds.h).
//
// Input: records of a selector byte and its data.
//   0 a 0xB2: a number byte (an index into kNumbers, or with the high bit the next two bytes
//     raw), a language byte (enu, deu, none), a length byte and that many payload bytes (the
//     arguments as they come; an odd count and missing zeros included)
//   1 a 0xB3 from the server: a kind byte, a length byte, the text's bytes
//   2 a 0xB5 from the server: a length byte (0-70) and its bytes
//   3 a key to the focused window: a byte, printable or mapped onto Backspace, Enter, Escape and
//     the caret keys
//   4 a click at a window point (two bytes: x, y) of the chat window or its newest dialog
//   5 a menu pick: a byte (bit 0 the command menu, the rest the item)
//   6 minimise, or a double click on the minimised window
//   7 a close: the window's close button, message 1004, or the newest dialog cancelled
//   8 a translation reply for the n-th request, and a tick (the idle handlers, the clock on)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "chat/chat_dialog.h"
#include "chat/chat_gump.h"
#include "chat/chat_menu.h"
#include "chat/chat_messages.h"
#include "chat/chat_text_box.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "forge/forge.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_quarantine.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/translation_link.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

constexpr uint16_t kNumbers[] = {1,  2,  3,  4,    10,   36,   37,   38,   39,   40,   41,   0,   999,
                                 1000, 1001, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1000, 1006, 38};
constexpr size_t kNumberCount = sizeof kNumbers / sizeof kNumbers[0];
constexpr uint32_t kKeys[] = {8, 13, 27, 9, 0xE023, 0xE024, 0xE025, 0xE026, 0xE027, 0xE028, 0xE02E};

struct Recorder : LanguageTranslationServer::Transport {
    std::vector<int32_t> ids;
    bool send(int32_t id, const char*, const char*, const char16_t*) override {
        if (ids.size() < 64) ids.push_back(id);
        return true;
    }
};

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    Recorder link;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-chat-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        g_settings.UseVerData = true;
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LanguageManager::startup();
        LanguageManager::setUserLanguageCodeString("enu");
        CGumpManager::startup();
        InstallChatHandlers();
        LanguageTranslationServer::SetTransport(&link);
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        CApp::state().inWorld = 1;
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

struct Reader {
    const uint8_t* p;
    size_t n;
    bool more() const { return n > 0; }
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
};

void Dispatch(const std::vector<uint8_t>& m) { PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock); }

std::vector<uint8_t> Framed(std::vector<uint8_t> m) {
    m[1] = uint8_t(m.size() >> 8);
    m[2] = uint8_t(m.size());
    return m;
}

void Click(CGump* g, int32_t x, int32_t y) {
    if (!g || g->IsClosed()) return;
    CGump* target = g->GetGumpAt(x, y, nullptr);
    if (!target) return;
    int32_t sx = x, sy = y;
    CGump::GumpToScreenCoords(g, sx, sy);
    int32_t tx = sx, ty = sy;
    CGump::ScreenToGumpCoords(target, tx, ty);
    const GumpHandle h = target->handle();
    target->HandleLButtonDown(tx, ty);
    if (CGump* still = h.get()) still->HandleLButtonUp(tx, ty);
}

void CheckBox(const char* what, ChatTextBox* box) {
    if (!box) return;
    fuzzing::Bound(what, size_t(box->lineCount()), size_t(box->maxLines()));
    const int32_t range = box->scrollRange(), pos = box->scrollPosition();
    // Scrolled within the range: a box its lines do not fill stands between its range and 0.
    if (pos < std::min(range, 0) || pos > std::max(range, 0)) {
        std::fprintf(stderr, "%s scrolled to %d of %d\n", what, pos, range);
        std::abort();
    }
}

void Check(size_t windowsBefore) {
    CGumpManager::FlushClosedGumps();
    size_t chats = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) chats += g->IsChatGump() ? 1 : 0;
    fuzzing::Bound("open chat windows", chats, 1);
    fuzzing::Bound("top-level windows", fuzzing::TopLevelWindows(), windowsBefore + fuzzing::kWindowsPerStep);
    ChatGump* w = ChatGump::Live();
    if (!w) return;
    CheckBox("the log", w->log);
    CheckBox("the input", w->input);
    CheckBox("the user list", w->userList);
    CheckBox("the conference line", w->conferenceLine);
    std::set<std::u16string> names;
    for (const ChatLine& l : w->userList->lines())
        if (!names.insert(l.text).second) std::abort();
    std::set<std::u16string> conferences;
    for (size_t i = 1; i < w->conferences.size(); ++i)
        if (!conferences.insert(w->conferences[i].name).second) std::abort();
    for (CGump* menu : {w->conferenceMenu.get(), w->commandMenu.get()})
        if (menu) CheckBox("a menu's list", static_cast<ChatMenu*>(menu)->list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    Desktop().chat = ChatPlacement{};
    LanguageTranslationServer::reset();
    setup.link.ids.clear();
    g_clientSock->clearPendingForTest();
    Reader in{data, size};
    for (int steps = 0; in.more() && steps < 400; ++steps) {
        const size_t before = fuzzing::TopLevelWindows();
        ChatGump* w = ChatGump::Live();
        switch (in.byte() % 9) {
            case 0: {
                const uint8_t pick = in.byte();
                uint16_t number = kNumbers[pick % kNumberCount];
                if (pick & 0x80) number = uint16_t(in.byte() << 8 | in.byte());
                static const char* kLanguages[] = {"enu", "deu", "\0\0\0"};
                const char* lang = kLanguages[in.byte() % 3];
                std::vector<uint8_t> m = {kChatMessage, 0, 0, uint8_t(number >> 8), uint8_t(number),
                                          uint8_t(lang[0]), uint8_t(lang[1]), uint8_t(lang[2]), 0};
                for (uint8_t n = in.byte(); n && in.more(); --n) m.push_back(in.byte());
                Dispatch(Framed(m));
                break;
            }
            case 1: {
                std::vector<uint8_t> m = {kChatText, 0, 0, 'e', 'n', 'u', 0, 0, uint8_t(in.byte() % 8)};
                for (uint8_t n = in.byte(); n && in.more(); --n) m.push_back(in.byte());
                Dispatch(Framed(m));
                break;
            }
            case 2: {
                std::vector<uint8_t> m = {kChatOpen};
                for (uint8_t n = in.byte() % 71; n && in.more(); --n) m.push_back(in.byte());
                Dispatch(m);
                break;
            }
            case 3: {
                const uint8_t b = in.byte();
                const uint32_t key = b >= 32 && b < 127 ? b : kKeys[b % (sizeof kKeys / sizeof kKeys[0])];
                if (CGump* focus = CGumpManager::GetFocus()) focus->OnKey(key);
                break;
            }
            case 4: {
                const int32_t x = in.byte() * 3, y = in.byte() * 2;
                ChatDialog* d = ChatDialog::Newest();
                Click(d && (in.byte() & 1) ? static_cast<CGump*>(d) : static_cast<CGump*>(w), x, y);
                break;
            }
            case 5: {
                const uint8_t b = in.byte();
                if (!w) break;
                const bool command = b & 1;
                w->OnCommand(command ? 1 : 0);
                CGump* menu = (command ? w->commandMenu : w->conferenceMenu).get();
                if (!menu) break;
                const size_t item = b >> 1;
                const std::u16string text = command ? (item < w->commands.size() ? w->commands[item].name : u"?")
                                                    : (item < w->conferences.size() ? w->conferences[item].name : u"?");
                w->OnChildNotify(text.c_str(), menu);
                break;
            }
            case 6:
                if (!w) break;
                if (!w->minimised) {
                    CGump::Minimize(w);
                } else {
                    for (int i = 0; i < 2; ++i) {
                        w->HandleLButtonDown(1, 1);
                        w->HandleLButtonUp(1, 1);
                    }
                }
                break;
            case 7: {
                const uint8_t b = in.byte() % 3;
                if (b == 0 && w) CGumpManager::DeleteGump(w);
                if (b == 1) Dispatch(Framed({kChatMessage, 0, 0, 0x03, 0xEC, 'e', 'n', 'u', 0, 0, 0, 0, 0}));
                if (b == 2)
                    if (ChatDialog* d = ChatDialog::Newest()) d->HandleRButtonUp(0, 0);
                break;
            }
            case 8: {
                const uint8_t b = in.byte();
                if (!setup.link.ids.empty()) {
                    const std::u16string reply(size_t(in.byte() % 40), u'r');
                    LanguageTranslationServer::deliverReply(setup.link.ids[b % setup.link.ids.size()], reply.c_str());
                }
                setup.clock.Advance(uint32_t(in.byte()) * 8);
                if (w) w->HandleMouseIdle();
                break;
            }
        }
        Check(before);
    }
    g_clientSock->clearPendingForTest();
    return 0;
}
