// A byte stream from the messenger program, cut at random points, through the link's framing and
// the messenger's line handler into the store and the windows. After every receive: the link
// holds less than a line's limit, at most 1999 records and entries, both tables in order, and the
// top-level windows grow at most in step with the lines.
//
// Input: byte 0 = the seed of the receive sizes; byte 1 bit 0: a token is expected first ("TKN");
// the rest the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_manager.h"
#include "dialogs/text/text_manager.h"
#include "forge/font_files.h"
#include "forge/unifont_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "messenger/messenger_lines.h"
#include "messenger/messenger_store.h"
#include "net/gms_sock.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace {
using namespace MessengerStore;

struct Setup {
    platform::SteppedClock clock;
    std::vector<uint8_t> fonts, unifont;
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
        Messenger::Install();
    }
};

void Check(size_t lines, size_t windowsBefore) {
    // A line without its end is cut at its limit: the link never holds as much of one.
    fuzzing::Bound("bytes held by the link", g_gmsSock->receivedCount(), MessengerLink::kMaxLineBytes - 1);
    fuzzing::Bound("bytes queued on the link", g_gmsSock->pendingCount(), MessengerLink::kBufferSize);
    fuzzing::Bound("mail records", size_t(MessageCount()), size_t(kMaxRecords));
    fuzzing::Bound("address entries", size_t(AddressCount()), size_t(kMaxRecords));
    if (!MessagesSorted() || !AddressesSorted()) {
        std::fprintf(stderr, "a table is out of order\n");
        std::abort();
    }
    fuzzing::Bound("top-level windows", fuzzing::TopLevelWindows(), windowsBefore + lines * fuzzing::kWindowsPerStep);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup;
    (void)setup;
    if (size < 2) return 0;
    MessengerLink::ResetForTest();
    FreeMessages();
    FreeAddresses();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    g_gmsSock = std::make_unique<CGMSSock>();
    if (data[1] & 1) g_gmsSock->expectToken("TKN");
    const size_t windows = fuzzing::TopLevelWindows();
    uint32_t state = data[0] | 1u;
    size_t at = 2, steps = 0;
    while (at < size) {
        state = state * 1103515245u + 12345u;
        const size_t n = std::min<size_t>(size - at, 1 + (state >> 16) % 97);
        g_gmsSock->receiveForTest(data + at, n);
        at += n;
        ++steps;
        // A line is at least one zero unit: no more lines than bytes / 2 so far.
        Check((at - 2) / 2 + 1, windows);
        CGumpManager::FlushClosedGumps();
    }
    (void)steps;
    return 0;
}
