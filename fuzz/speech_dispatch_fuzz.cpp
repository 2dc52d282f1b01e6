// Random server texts into dispatch over a small world: the player, a mobile, an ignored mobile,
// an item on the ground, items in an open and in a closed container, and a browser that records
// what it is asked to open. After every action the journal holds at most 100 lines, no speaker
// has more than 3 barks that are not persistent, the top-level windows grew at most 3 a step, and
// no address the web filter refuses ever reached the browser, the browser started at most once per
// interval of the clock, and the server's windows (opened as the program opens them) stand within
// the bound of their kind; after a tick no bark, persistent or not, is past its lifetime; every
// input starts with the same windows (fuzz_bounds.h).
//
// Input: records of a selector byte and its data.
//   selector % 13 < 12: a message of that id (kIds) with a valid header; a length byte gives its
//     payload size, the payload comes from the input as far as it goes, zero-filled after.
//     selector / 13: 1 puts the serial of a world object (the next byte picks it) in the first
//     payload field, 2 the serial 0xFFFFFFFF, anything else leaves the payload alone.
//   12: a game tick's gump update after 1..256 ms x 64 (next byte), expiring barks.
// The first byte selects a list file instead when it is 0xFF: the rest is read as "ignore.lst"
// (odd) or "mvobscene.lst" (even second byte) and the lists' invariants are checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/app/speech_lists.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "dialogs/server/dialog_windows.h"
#include "dialogs/server/generic_gump.h"
#include "dialogs/server/obj_picker_gump.h"
#include "dialogs/server/string_picker_gump.h"
#include "dialogs/text/bark_gump.h"
#include "dialogs/text/tips_gump.h"
#include "dialogs/text/speech_messages.h"
#include "dialogs/text/text_manager.h"
#include "forge/font_files.h"
#include "forge/unifont_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "html/web_browser.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/prompt_messages.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

constexpr uint8_t kIds[] = {0x1C, 0xAE, 0xC1, 0x9A, 0xC2, 0x98, 0xA6, 0xAB, 0xB0, 0x7C, 0xA5, 0xB7};
constexpr uint8_t kMessageKinds = sizeof kIds;
constexpr uint8_t kActions = kMessageKinds + 1;
constexpr uint32_t kPlayer = 0x00000001, kMobile = 0x00000055, kIgnored = 0x00000066;

// The program's windows of the server, with the browser's starts recorded; one for a refused
// address is a finding.
struct RecordingBrowser : DialogWindows {
    int started = 0;
    int launchBrowser(const std::string& address) override {
        if (!IsSafeWebAddress(address)) std::abort();
        ++started;
        return 1;
    }
};

class ContainerWindow : public CGump {
  public:
    explicit ContainerWindow(CObj* box) : CGump(300, 100, nullptr, box, 1, 100, 100) {}
    bool IsContainerGump() override { return true; }
};

struct Setup {
    platform::SteppedClock clock;
    RecordingBrowser browser;
    std::vector<uint8_t> fonts, unifont;
    CMobile* mobile = nullptr;
    CMobile* ignored = nullptr;
    CItemObj* ground = nullptr;
    CContainerObj* openBox = nullptr;
    CContainerObj* closedBox = nullptr;
    CItemObj* inOpen = nullptr;
    CItemObj* inClosed = nullptr;

    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        g_settings = Settings{};
        fonts = forge::FontsFile();
        FontManager::LoadFontsFromBytes(fonts.data(), fonts.size());
        unifont = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont.data(), unifont.size());
        LanguageManager::setUserLanguageCodeString("enu");
        TextManager::startup();
        CGumpManager::startup();
        InstallSpeechMessages();
        CGumpManager::FreeClosedAfterEachMessage(true);  // as the program frees them
        InstallWebBrowser();  // the address filter, as the client installs it
        SetServerWindowSink(&browser);
        GetSpeechLists().ignore.push_back({"pest", kIgnored});
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
        pPlayerObject->screenRect = {100, 100, 140, 160};
        mobile = new CMobile(kMobile, 400, 0);
        mobile->screenRect = {200, 100, 240, 160};
        ignored = new CMobile(kIgnored, 400, 0);
        ground = Item(0x40000010, nullptr);
        openBox = new CContainerObj(0x40000020, 0x0E75, 0);
        closedBox = new CContainerObj(0x40000030, 0x0E75, 0);
        inOpen = Item(0x40000021, openBox);
        inClosed = Item(0x40000031, closedBox);
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
    }
    static CItemObj* Item(uint32_t serial, CContainerObj* parent) {
        auto* item = new CItemObj();
        item->serial = serial;
        item->parent = parent;
        item->screenRect = {300, 300, 320, 320};
        return item;
    }
    std::vector<CObj*> Speakers() const { return {pPlayerObject, mobile, ignored, ground, inOpen, inClosed}; }
    uint32_t SerialOf(uint8_t pick) const {
        const std::vector<CObj*> all = Speakers();
        return static_cast<CItemObj*>(all[pick % all.size()])->serial;
    }
};

Setup& World() {
    static Setup* s = new Setup;  // lives for the whole run
    return *s;
}

void Check(Setup& s, const fuzzing::Growth& start, const fuzzing::RateBound& launches, size_t steps,
           size_t bytesRead) {
    fuzzing::Bound("journal lines", TextManager::journalCount(), TextManager::kMaxJournalEntries);
    fuzzing::BoundWindows("layout windows", kMaxGenericGumps, [](CGump* g) { return g->IsGenericGump(); });
    fuzzing::BoundWindows("item menus", kMaxItemMenus, [](CGump* g) {
        return dynamic_cast<CObjPickerGump*>(g) || dynamic_cast<CStringPickerGump*>(g);
    });
    fuzzing::BoundWindows("text queries", kMaxTextEntries, [](CGump* g) { return dynamic_cast<CStringQueryGump*>(g); });
    fuzzing::BoundWindows("tip windows", kMaxTipWindows, [](CGump* g) { return dynamic_cast<CTipsGump*>(g); });
    launches.Check("browser starts", size_t(s.browser.started), s.clock.TickCount(), ServerWindowSink::kWebPageIntervalMs);
    for (CObj* o : s.Speakers()) fuzzing::CheckBarksOf(*o);
    start.Check(steps, bytesRead);
}

void Reset(Setup& s) {
    for (CObj* o : s.Speakers()) o->DeleteAllBarks();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    auto* window = new ContainerWindow(s.openBox);
    CGumpManager::AddGump(window);
    s.openBox->containerGump = window->handle();
    g_prompt = {};
    g_clientSock->clearPendingForTest();
}

void FuzzLists(const uint8_t* data, size_t size) {
    if (size == 0) return;
    if (data[0] & 1) {
        const auto list = ParseIgnoreList(data + 1, size - 1);
        if (list.size() > kIgnoreCapacity) std::abort();
        for (const IgnoreEntry& e : list)
            if (e.name.size() >= kIgnoreNameBytes) std::abort();
    } else {
        const auto words = ParseObsceneList(data + 1, size - 1);
        if (words.size() > kObsceneCapacity) std::abort();
        for (const std::u16string& w : words)
            if (w.size() > kObsceneWordUnits) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0 && data[0] == 0xFF) {
        FuzzLists(data + 1, size - 1);
        return 0;
    }
    Setup& s = World();
    Reset(s);
    const fuzzing::Growth start = fuzzing::Growth::Now();
    fuzzing::CheckSameStart(start);
    const fuzzing::RateBound launches{size_t(s.browser.started), s.clock.TickCount()};
    const fuzzing::WriteBudget writes = fuzzing::WriteBudget::Start(s.clock.TickCount());
    size_t at = 0, steps = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    try {
        while (at < size) {
            const uint8_t selector = next();
            const uint8_t action = selector % kActions;
            ++steps;
            if (action == kMessageKinds) {
                s.clock.Advance(uint32_t(next() + 1) * 64);
                CGumpManager::Update();
                CGumpManager::FlushClosedGumps();
                saveDeferredConfigDirectives();  // the tick's save of what the messages changed
                writes.Check(s.clock.TickCount());
                fuzzing::CheckNoExpiredBarks(s.clock.TickCount());
                Check(s, start, launches, steps, at);
                continue;
            }
            const uint8_t id = kIds[action];
            const size_t payload = next();
            std::vector<uint8_t> m = {id, 0, 0};
            for (size_t i = 0; i < payload; ++i) m.push_back(next());
            if (m.size() >= 7) {
                const uint8_t how = selector / kActions;
                uint32_t serial = 0;
                if (how == 1) serial = s.SerialOf(next());
                if (how == 2) serial = 0xFFFFFFFF;
                if (how == 1 || how == 2)
                    for (int i = 0; i < 4; ++i) m[3 + size_t(i)] = uint8_t(serial >> (24 - 8 * i));
            }
            m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
            PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock);
            CGumpManager::FlushClosedGumps();
            Check(s, start, launches, steps, at);
            writes.Check(s.clock.TickCount());
        }
        saveDeferredConfigDirectives();
        writes.Check(s.clock.TickCount());
    } catch (const fuzzing::FatalReport&) {}
    g_clientSock->clearPendingForTest();
    return 0;
}
