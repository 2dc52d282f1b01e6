// Random steps against a live chat text box and its menus: lines and entries added and removed,
// keys, texts set and appended (with and without the submitting "$"), scrolls of every kind,
// new sizes, the focus given and taken, the pointer moved and clicked in list mode, the popup-help
// mode switched, and a menu opened, scrolled, clicked and closed. After each step: the line count
// within the box's maximum and its list, the scroll position within the range, the range the
// lines' heights less the box's, every line at least one row high, the caret inside the edit
// line, the engine's font state as it was before the step, and at most one menu open.
//
// Input: the first byte picks wrap (bit 0), list mode (bit 1) and the maximum (bits 2..7, +1);
// then records of a selector byte and its data (a text is a length byte, at most 40, and that
// many bytes mapped onto a small alphabet so that entries repeat).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "chat/chat_menu.h"
#include "chat/chat_text_box.h"
#include "controls/button_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/unicode_font.h"
#include "forge/forge.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_quarantine.h"
#include "gumps/gump.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "platform/message_box.h"

namespace fs = std::filesystem;

namespace {

// One instance, held as a static in the entry point, serves the whole process: the forged install
// is written and the managers started once. The random number in the directory's name keeps
// fuzzers running side by side out of each other's files.
struct Setup {
    std::string root;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        root = (fs::temp_directory_path() / ("mv-fuzz-chat-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        UnicodeLoadFonts();
        CGumpManager::startup();
    }
    ~Setup() {
        // The error_code overload makes remove_all report a failure instead of throwing, since an
        // exception leaving a destructor would terminate the process.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Past the end of the input, u8 keeps giving 0, so a record cut short still runs, with zeros for
// its missing bytes.
struct Reader {
    const uint8_t* data;
    size_t size, pos = 0;
    bool more() const { return pos < size; }
    uint8_t u8() { return pos < size ? data[pos++] : 0; }
    // The cast gives the byte its sign: 0xFF becomes -1, 0x80 becomes -128.
    int32_t s8() { return int8_t(u8()); }
    std::u16string text() {
        // Eight characters and the closing zero. The % 8 below cannot reach that zero, so no text
        // is cut short when it is passed on as c_str().
        static constexpr char16_t kAlphabet[] = u"ab $\x00E9\x4E00z\n";
        const size_t n = u8() % 41;
        std::u16string t;
        for (size_t i = 0; i < n; ++i) t.push_back(kAlphabet[u8() % 8]);
        return t;
    }
};

constexpr uint32_t kKeys[] = {8, 9, 13, 27, 0xE023, 0xE024, 0xE025, 0xE026, 0xE027, 0xE028, 0xE02E, 0xE070, 1};

// The owner: takes or refuses entered lines as the input says, and counts its menus.
struct Owner : ChatControl {
    Owner() : ChatControl(nullptr) {
        x = 20, y = 30;
        NewFrame(400, 300);
    }
    int32_t OnTextEntered(const char16_t*, CGump*) override { return take; }
    void OnMenuClosed(CGump*) override { ++menusClosed; }
    int32_t take = 1;
    int menusClosed = 0;
};

// Runs after each completed step, once closed windows are flushed; a broken rule ends the process
// so that the fuzzer keeps the input.
void Check(ChatTextBox& b, Owner& owner, const GumpHandle& menu, int menusOpened) {
    fuzzing::Bound("lines", size_t(b.lineCount()), size_t(b.maxLines()));
    fuzzing::Bound("the list", b.lines().size(), size_t(b.lineCount()));
    // The range is negative while the lines do not fill the box: 30 rows of lines in a box 100
    // high give -70, and the position may then stand anywhere in -70..0. Hence the min and max
    // with 0 instead of a plain 0..range.
    const int32_t lo = std::min(b.scrollRange(), 0), hi = std::max(b.scrollRange(), 0);
    if (b.scrollPosition() < lo || b.scrollPosition() > hi) {
        std::fprintf(stderr, "scroll position %d outside %d..%d\n", b.scrollPosition(), lo, hi);
        std::abort();
    }
    // Summed in 64 bits so that the check's own arithmetic cannot overflow; the height is widened
    // before it is negated.
    int64_t sum = -int64_t(b.height);
    for (const ChatLine& l : b.lines()) {
        if (l.height < ChatTextBox::kMinLineHeight) std::abort();
        sum += l.height;
    }
    if (sum != b.scrollRange()) {
        std::fprintf(stderr, "range %d, lines less the box %lld\n", b.scrollRange(), (long long)sum);
        std::abort();
    }
    // The caret is measured against the last line of the list, or against length 0 when the list
    // is empty; -1 is accepted as well.
    const size_t len = b.lines().empty() ? 0 : b.lines().back().text.size();
    if (b.caret() != -1 && (b.caret() < 0 || size_t(b.caret()) > len)) std::abort();
    if (!b.currentBitmap() || b.currentBitmap()->width != b.width || b.currentBitmap()->height != b.height)
        std::abort();
    // While the handle still finds a menu, one opened menu may be unaccounted for; once it is
    // empty, every opened menu must have reported its close. More closes than opens would make the
    // difference negative, and the cast turns that into a huge count.
    fuzzing::Bound("open menus", size_t(menusOpened - owner.menusClosed), menu.get() ? 1 : 0);
    fuzzing::Bound("top-level windows", fuzzing::TopLevelWindows(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    Reader in{data, size};
    // For example 0x0D (binary 00001101) gives wrap on, list mode off and a maximum of (13 >> 2) +
    // 1 = 4 lines. The maximum is thus 1..64.
    const uint8_t flags = in.u8();
    auto* owner = new Owner;
    auto* box = new ChatTextBox(owner, flags & 1, (flags >> 1) & 1, (flags >> 2) + 1, 5, -2700);
    box->SetRect(10, 10, 200, 100);
    GumpHandle menu;
    int menusOpened = 0;
    // The table handed to a menu holds pointers into these strings. Both vectors stand outside the
    // loop because a menu may stay open over many steps, and they are refilled only when none is
    // open.
    std::vector<std::u16string> items;
    std::vector<ChatMenuItem> table;
    try {
        for (int steps = 0; in.more() && steps < 2000; ++steps) {
            // Each step starts from the same known font state, which the comparison after the
            // switch expects to find again.
            UnicodeSetFont(0);
            UnicodeSetSpaceWidth(5);
            UnicodeSetCompact(false);
            const uint8_t op = in.u8() % 16;
            switch (op) {
                case 0:
                case 1: {
                    const std::u16string t = in.text();
                    const int32_t colour = in.u8() << 7, start = in.s8(), end = in.s8();
                    const char* lang = in.u8() & 1 ? "enu" : nullptr;
                    if (op == 0)
                        box->AddLine(t.c_str(), colour, 0x7C00, start, end, lang);
                    else
                        box->AddEntry(t.c_str(), colour, 0x7C00, start, end, lang);
                    break;
                }
                case 2: box->RemoveEntry(in.text().c_str()); break;
                case 3: box->Clear(); break;
                case 4: {
                    const uint8_t k = in.u8();
                    // Bytes below 64 pick from the 13 listed keys, wrapping round (14 gives
                    // kKeys[1]); bytes from 64 up are passed as they are.
                    box->OnKey(k < 64 ? kKeys[k % (sizeof kKeys / sizeof kKeys[0])] : uint32_t(k));
                    break;
                }
                case 5: box->ScrollTo(in.u8() & 1 ? box->scrollRange() : 0); break;
                case 6: box->ScrollStep(in.u8() & 1); break;
                case 7: {
                    // Both values may be negative or zero, and the position may lie far beyond the
                    // range it is given with: p runs over -4736..4699, r over -1408..1397.
                    const int32_t p = in.s8() * 37, r = in.s8() * 11;
                    box->ScrollToFraction(p, r);
                    break;
                }
                // Widths run from -10 to 500 and heights from -5 to 250, so empty and negative
                // sizes are tried too.
                case 8: box->SetRect(in.s8(), in.s8(), in.u8() * 2 - 10, in.u8() - 5); break;
                case 9:
                case 10: {
                    std::u16string t = in.text();
                    if (in.u8() & 1) t += u'$';
                    // Set before the text goes in, because the owner may be asked for its answer
                    // during the call itself.
                    owner->take = in.u8() & 1;
                    if (op == 9)
                        box->SetText(t.c_str());
                    else
                        box->AppendText(t.c_str());
                    break;
                }
                case 11:
                    if (in.u8() & 1) {
                        CGumpManager::SetFocus(box);
                        box->MoveCaretToEnd();
                    } else {
                        CGumpManager::KillFocus();
                    }
                    break;
                case 12: {
                    int32_t px = in.u8(), py = in.u8();
                    // The input's point is in the box's coordinates, while MouseManager is given
                    // screen ones. The handlers below get only 0, 0, so the chosen point can reach
                    // them through MouseManager alone.
                    CGump::GumpToScreenCoords(box, px, py);
                    MouseManager::MoveTo(px, py);
                    const uint8_t what = in.u8() % 3;
                    if (what == 0) box->HandleMouseMove(0, 0);
                    if (what == 1) box->HandleLButtonUp(0, 0);
                    if (what == 2) box->HandleMouseMoveAway();
                    break;
                }
                case 13: {
                    const bool popup = in.u8() & 1;
                    // The scope object lives to the end of this case, so both calls run inside the
                    // mode when popup is set; without it they run in the mode as it stands.
                    std::optional<ChatTextBox::PopupHelpScope> mode;
                    if (popup) mode.emplace();
                    box->Remeasure();
                    box->Render();
                    break;
                }
                case 14: {
                    if (menu.get()) break;
                    const size_t n = in.u8() % 31;
                    items.clear();
                    table.clear();
                    for (size_t i = 0; i < n; ++i) items.push_back(in.text());
                    // A second loop, after items is complete: growing the vector moves its
                    // strings, and a short string keeps its characters inside the object, so a
                    // pointer taken earlier could dangle.
                    for (const std::u16string& t : items) table.push_back({t.c_str(), nullptr});
                    menu = GumpHandle(new ChatMenu(owner, table.data(), int32_t(table.size()), in.u8() & 1 ? -256 : 3));
                    ++menusOpened;
                    break;
                }
                case 15: {
                    auto* m = static_cast<ChatMenu*>(menu.get());
                    // Read before the test for a menu, so the record uses up this byte whether or
                    // not one is open.
                    const uint8_t what = in.u8() % 6;
                    if (!m) break;
                    if (what == 0) m->OnScrollStep(in.u8() & 1, m->scrollBar);
                    if (what == 1) m->scrollBar->downButton->HandleLButtonDown(0, 0);
                    if (what == 2) m->HandleMouseIdle();
                    if (what == 3) m->list->HandleLButtonUp(0, 0);
                    if (what == 4) m->HandleRButtonUp(0, 0);
                    if (what == 5) {
                        // The new size, 1..256 each way, stays with the owner for later steps and
                        // later menus.
                        owner->width = in.u8() + 1;
                        owner->height = in.u8() + 1;
                        m->FitToOwner();
                    }
                    break;
                }
            }
            if (UnicodeGetFont() != 0 || UnicodeGetSpaceWidth() != 5 || UnicodeGetCompact()) {
                std::fprintf(stderr, "font state not restored after step %u\n", unsigned(op));
                std::abort();
            }
            // Flushed before Check, so that windows closed during the step are dealt with before
            // menus and windows are counted.
            CGumpManager::FlushClosedGumps();
            Check(*box, *owner, menu, menusOpened);
        }
    } catch (const fuzzing::FatalReport&) {
    }
    // Reached after a FatalReport too, which only ends the input early and is no finding. The
    // managers outlive the input, so the windows, the box and its owner among them, are cleared
    // here for the next one.
    CGumpManager::KillFocus();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    return 0;
}
