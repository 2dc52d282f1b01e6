// A server layout window from a layout text and its lines, then a hand on it, over the forged arts
// and unicode fonts: after every step the frame lies within its cap, the last redraw's work within
// its budget (what the 640 x 480 screen can show, so many times), at most one entry holds the
// focus (and the window's focus names it), and every reply it would send is at most 65,535 bytes,
// decodes with the test server's decoder and holds one entry per text entry of the tree (fewer
// only when they would not fit). Every input starts with no window.
//
// Input: a 2-byte layout length and the layout; a line count byte (at most 32) and the lines, each
// a length byte and its bytes (as Latin-1 units); then records of three bytes (op, a, b):
//   0 press at (2a, 2b); 1 release at (2a, 2b); 2 drag to (2a, 2b); 3 right click;
//   4 key a (with b & 1: the unit 0x100 a + ... b >> 1, b & 2: 0xE000 + a); 5 the reply of button a;
//   6 the focus taken away; 7 a redraw; 8 the page of the window set to a.
// At most kMaxSteps records are taken, and none after the window's redraws together did
// kInputWork: each may redraw, and a long tail of them made an input of a large layout take
// seconds. Every redraw's budget is lowered here to one 640 x 480 screen (the client's is 16):
// what a budget leaves out is the same at any size, and a full one cost a tenth of a second a
// redraw under the sanitizers. The client's own budget is held by the window's unit tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/server/generic_gump.h"
#include "forge/forge.h"
#include "forge/unifont_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "gumps/gump_manager.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "testshard/shard_dialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxSteps = 256;
constexpr uint64_t kScreen = 640 * 480;
constexpr uint64_t kInputWork = 8 * kScreen;

struct Setup {
    platform::SteppedClock clock;
    std::string root;
    std::vector<uint8_t> unifont;

    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-gump-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        HueManager::startup();
        unifont = forge::UnifontFile(forge::ForgedUnifontGlyphs(0));
        for (int slot = 0; slot < 3; ++slot) UnicodeAttachFontForTest(slot, unifont.data(), unifont.size());
        CGumpManager::startup();
        InstallGenericGumps();
        GenericGump::SetRedrawBudgetCapForTest(kScreen);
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

template <typename F>
void Walk(const std::vector<std::unique_ptr<GumpElement>>& list, F&& f) {
    for (const auto& e : list) {
        f(*e);
        Walk(e->children, f);
    }
}

void CheckReply(const GenericGump& g, int32_t button) {
    const std::vector<uint8_t> reply = g.BuildReply(button);
    if (reply.empty()) std::abort();
    fuzzing::Bound("reply bytes", reply.size(), 0xFFFF);
    testshard::GumpReply decoded;
    if (!testshard::DecodeGumpReply(reply.data(), reply.size(), &decoded)) std::abort();
    size_t entries = 0, switches = 0, bytes = 23;
    Walk(g.elements, [&](const GumpElement& e) {
        if (e.kind == GumpElement::kTextEntry) {
            ++entries;
            bytes += 4 + 2 * std::min(e.text.size(), GenericLayout::kMaxEntryUnits);
        }
        if ((e.kind == GumpElement::kCheckBox || e.kind == GumpElement::kRadio) && e.state) ++switches;
    });
    bytes += 4 * switches;
    if (decoded.switches.size() != switches) std::abort();
    if (bytes <= 0xFFFF ? decoded.entries.size() != entries : decoded.entries.size() > entries) std::abort();
    if (decoded.serial != g.serial || decoded.gumpId != g.gumpId || decoded.button != uint32_t(button)) std::abort();
}

void Check(GenericGump* g) {
    if (!g) return;
    fuzzing::Bound("frame width", size_t(g->width), GenericLayout::kMaxFrameSide);
    fuzzing::Bound("frame height", size_t(g->height), GenericLayout::kMaxFrameSide);
    // Drawing stops at the (lowered) budget; the frame's clearing or remaking alone may pass it.
    fuzzing::Bound("redraw work", size_t(g->redrawWork), size_t(std::max(kScreen, uint64_t(g->width) * uint64_t(g->height))));
    size_t focused = 0;
    Walk(g->elements, [&](const GumpElement& e) {
        if (e.kind == GumpElement::kTextEntry && e.state) {
            ++focused;
            if (g->focused != &e) std::abort();
        }
        fuzzing::Bound("entry text", e.kind == GumpElement::kTextEntry ? e.text.size() : 0,
                       std::max(GenericLayout::kMaxShownUnits, GenericLayout::kMaxEntryUnits));
    });
    fuzzing::Bound("focused entries", focused, 1);
    if (g->focused && CGumpManager::GetFocus() != g) std::abort();
}

}  // namespace

// The art and fonts stay from one input to the next: the per-input leak check would scan the
// heap after nearly every input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World();
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const size_t layoutLength = size_t(next()) << 8 | next();
    // What is left of the input when a length passes it.
    auto take = [&](size_t n) {
        const size_t from = at;
        at += std::min(n, size - at);
        return std::pair(data + from, data + at);
    };
    const auto [layoutBegin, layoutEnd] = take(layoutLength);
    const std::string layout(layoutBegin, layoutEnd);
    std::vector<std::u16string> lines(std::min<size_t>(next(), 32));
    for (std::u16string& line : lines) {
        const auto [lineBegin, lineEnd] = take(next());
        line.assign(lineBegin, lineEnd);  // each byte a Latin-1 unit
    }
    GumpHandle h = (new GenericGump(10, 10, layout, lines, 0x1234, 77))->handle();
    auto live = [&]() { return static_cast<GenericGump*>(h.get()); };
    live()->Draw({0, 0, 640, 480});  // the first draw composes it
    Check(live());
    for (size_t steps = 0; at < size && live() && steps < kMaxSteps && live()->drawnWork < kInputWork; ++steps) {
        GenericGump* g = live();
        const uint8_t op = next(), a = next(), b = next();
        switch (op % 9) {
            case 0: g->HandleLButtonDown(2 * a, 2 * b); break;
            case 1: g->HandleLButtonUp(2 * a, 2 * b); break;
            case 2: g->HandleMouseDrag(2 * a, 2 * b); break;
            case 3:
                CheckReply(*g, 0);
                g->HandleRButtonUp(0, 0);
                break;
            case 4: g->OnKey(b & 2 ? 0xE000u + a : b & 1 ? uint32_t(a) << 8 | (b >> 2) : a); break;
            case 5: CheckReply(*g, a); break;
            case 6: CGumpManager::KillFocus(); break;
            case 7: g->Redraw(); break;
            case 8:
                g->currentPage = a;
                g->Redraw();
                break;
        }
        Check(live());
    }
    CGumpManager::KillFocus();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    return 0;
}
