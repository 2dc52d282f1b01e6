/*
 * Plays a text script of waits and input steps against the running client. Parse and Load turn the
 * text into a list of Step records, Start hands that list to one shared Runner, and Run works
 * through it from there. Run has two kinds of pass: after a frame is shown it may take pictures,
 * and at the end of a tick it may put input into the platform's event queue. Waits are tested in
 * both, and an input step ends its pass so that the client can react before the next step looks at
 * the state. Places named by window, serial or cell become client pixels only when their step is
 * played.
 */
#include "drive/input_script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "chat/chat_dialog.h"
#include "chat/chat_gump.h"
#include "chat/chat_messages.h"
#include "chat/chat_text_box.h"
#include "chat/gm_chat_gump.h"
#include "drive/speech_trace.h"
#include "drive/walk_trace.h"
#include "chat/popup_help_gump.h"
#include "charwin/status_gump.h"
#include "charwin/target_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/skip_draw_handler.h"
#include "dialogs/text/bark_gump.h"
#include "dialogs/text/text_manager.h"
#include "dialogs/text/waiting_gump.h"
#include "dialogs/text/yes_no_gump.h"
#include "gumps/gump_manager.h"
#include "login/char_creation_gump.h"
#include "login/login_state.h"
#include "login/profession_gump.h"
#include "login/tutorial_gump.h"
#include "controls/button_gump.h"
#include "messenger/html_gump.h"
#include "messenger/message_list_box.h"
#include "messenger/messenger_store.h"
#include "movie/intro_movie.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "charwin/spell_icon_gump.h"
#include "charwin/spellbook_gump.h"
#include "world/draw_item.h"
#include "world/draw_map.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/targeting.h"

namespace InputScript {
namespace {

// The windows "wait window" and "window KIND X Y" name.
// The commerce windows: the shop, its bill, the trade and the hue picker.
bool IsCommerceWindowName(const std::string& name) {
    return name == "shop" || name == "bill" || name == "trade" || name == "hue";
}

bool IsKindWindowName(const std::string& name) {
    // A name accepted here also needs a branch in KindWindow. Without one KindWindow returns null,
    // so "wait window" would stand for ever and "wait no-window" would be met at once. The
    // "spellicon " test looks at the prefix only; the number behind it was already checked for
    // digits when Words joined the two words.
    return name == "skills" || name == "fighting" || name == "profile" || name == "sign" || name == "editgroup" ||
           name == "options" || name == "book" || name == "board" || name == "bbmsg" || IsCommerceWindowName(name) ||
           name == "gump" || name == "objpicker" || name == "stringpicker" || name == "menu-ok" || name == "menu-box" ||
           name == "query" || name == "deathmenu" || name == "tips" ||
           name == "course" || name == "radar" || name == "pointer" || name.rfind("spellicon ", 0) == 0 ||
           name == "spellbook";
}

namespace vk = platform::vk;

// The walking keys a script may press, with their set-1 scan codes (all on the extended block).
struct KeyName {
    // The script's word for the key. ParseLine keeps only the virtual key in the step, and Inject
    // finds the scan code again by that virtual key, so no two rows may share one.
    const char* name;
    uint32_t virtualKey;
    uint8_t scanCode;
};
constexpr KeyName kKeys[] = {
    {"up", vk::Up, 0x48},     {"pageup", vk::Prior, 0x49}, {"right", vk::Right, 0x4D}, {"pagedown", vk::Next, 0x51},
    {"down", vk::Down, 0x50}, {"end", vk::End, 0x4F},      {"left", vk::Left, 0x4B},   {"home", vk::Home, 0x47},
    {"f5", vk::F1 + 4, 0x3F},  // a macro key
    {"space", vk::Space, 0x39},  // ends the intro movie
};
constexpr uint8_t kCtrlScanCode = 0x1D, kAltScanCode = 0x38;
// Set-1 scan codes of the letters A to Z (for the macro keys of alt-key).
constexpr uint8_t kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                          0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Item graphics drawn as gump art (graphic - offset) in the windows of these arts.
constexpr int32_t kGumpArtItemFirst = 13700, kGumpArtItemLast = 13729, kGumpArtItemOffset = 11369;
// The reach in cells of "wait mobile-near SERIAL" when the line gives no number of its own.
constexpr int32_t kDefaultNear = 18;
constexpr size_t kMaxShotName = 40;

// Splits on blanks, then joins a "spellicon" with a following all-digit word. "wait window
// spellicon 5" gives three words, the last being "spellicon 5", so the word counts tested in
// ParseLine and ParseWhere hold for it as for any one-word window name. RestAfter does not use
// this joining: it counts the blank-separated words of the raw line.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // "spellicon N" names one window: one word, so that it stands where a window's name does.
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == "spellicon" && !words[i + 1].empty() &&
            words[i + 1].find_first_not_of("0123456789") == std::string::npos) {
            words[i] += " " + words[i + 1];
            words.erase(words.begin() + std::ptrdiff_t(i) + 1);
        }
    return words;
}

// The text after the first n words (leading blanks dropped).
std::string RestAfter(const std::string& line, size_t n) {
    // Each round skips blanks and then one word. For "wait bark Hello there" with n = 2, i ends at
    // the blank at index 9, and the text from index 10, "Hello there", is returned. Blanks inside
    // the rest stay as written, those at its end are cut, and a line with too few words gives "".
    // With n = 0 it simply trims the line, which Parse relies on.
    size_t i = 0;
    for (size_t k = 0; k < n; ++k) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos) return "";
        i = line.find_first_of(" \t", i);
        if (i == std::string::npos) return "";
    }
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) return "";
    std::string rest = line.substr(i);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
    return rest;
}

// A decimal number in [low, high] (a leading '-' allowed), without overflow.
bool Number(const std::string& w, int64_t low, int64_t high, int32_t& out) {
    // A lone "-" keeps i at 0 and then fails the digit test. Eleven characters hold at most
    // 99999999999, which fits 64 bits, so the sum cannot overflow before the range check. The
    // bounds a caller passes must themselves fit 32 bits, since the cast comes after that check.
    // On failure out is left as it was.
    size_t i = w.size() > 1 && w[0] == '-' ? 1 : 0;
    if (w.empty() || i == w.size() || w.size() > 11) return false;
    int64_t v = 0;
    for (; i < w.size(); ++i) {
        if (w[i] < '0' || w[i] > '9') return false;
        v = v * 10 + (w[i] - '0');
    }
    if (w[0] == '-') v = -v;
    if (v < low || v > high) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// A serial: decimal or 0x hexadecimal, nonzero, 32 bits.
bool Serial(const std::string& w, uint32_t& out) {
    // The length limits come first so that v cannot overflow: eight hexadecimal digits after "0x",
    // or ten decimal digits. The last test then cuts ten-digit numbers to 32 bits: 4294967295 is
    // taken, 4294967296 is refused. A bare "0x" is too short for the first branch and fails in the
    // decimal one at the 'x'.
    uint64_t v = 0;
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        if (w.size() > 10) return false;
        for (size_t i = 2; i < w.size(); ++i) {
            const char c = w[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            v = v * 16 + static_cast<uint64_t>(d);
        }
    } else {
        if (w.empty() || w.size() > 10) return false;
        for (char c : w) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
    }
    if (v == 0 || v > 0xFFFFFFFFull) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// A picture's name becomes a file name: lower-case letters, digits and '-' only.
bool ShotNameOk(const std::string& w) {
    // Dots, slashes and blanks are refused along with capitals, so the word can stand as one plain
    // part of a file name.
    if (w.empty() || w.size() > kMaxShotName) return false;
    for (char c : w)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// "world" is here for "wait screen world", which Met answers from the application state.
// ScreenWindow has no window for it, so a mouse step at "window world X Y" parses but is skipped
// when it is played.
constexpr const char* kScreenNames[] = {"selection", "profession", "appearance", "city-map", "tutorial", "world"};
bool IsScreenName(const std::string& w) {
    for (const char* n : kScreenNames)
        if (w == n) return true;
    return false;
}

// "X Y", "cell X Y" or "mobile SERIAL" from word i on; false with the reason.
constexpr const char* kMessengerNames = "mailbox, read, compose, book, picker, web, box, gm-chat";

bool IsMessengerWindowName(const std::string& w) {
    return w == "mailbox" || w == "read" || w == "compose" || w == "book" || w == "picker" || w == "web" ||
           w == "box" || w == "gm-chat";
}

// The newest confirmation, notice or description editor: a messenger window's child, or one at the
// top level.
HTMLGump* MessengerBox() {
    // Walks the top-level windows from the top. In each HTML window an open HTML child is looked
    // for before the window's own name is compared, so a box standing inside a messenger window is
    // found through its parent. Windows that are closed or not HTML are passed over with their
    // children.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsClosed() || !g->IsHTMLGump()) continue;
        for (CGump* c = g->firstChild; c; c = c->nextSibling)
            if (c->IsHTMLGump() && !c->IsClosed()) return static_cast<HTMLGump*>(c);
        const std::string name = g->debugName;
        if (name == "ConfirmBoxGump" || name == "NoticeBoxGump") return static_cast<HTMLGump*>(g);
    }
    return nullptr;
}

CGump* MessengerWindow(const std::string& name) {
    if (name == "mailbox") return MessengerWindows::Mailbox();
    if (name == "read") return MessengerWindows::Reader();
    if (name == "compose") return MessengerWindows::Compose();
    if (name == "book") return MessengerWindows::AddressBook();
    if (name == "picker") return MessengerWindows::Picker();
    if (name == "web") return MessengerWindows::WebPage();
    if (name == "box") return MessengerBox();
    if (name == "gm-chat") return CGumpManager::Singles().gmChat.get();
    return nullptr;
}

// The Nth line shown in a messenger list (captions and rows in their order on screen).
CGump* MessengerRow(const std::string& name, int32_t n) {
    // The captions and rows come from up to three lists, so their place on screen (y) decides the
    // order, not the list they came from. n counts from 0: with a caption at y 0, rows at 20 and
    // 40 and a caption at 60, n = 2 is the row at 40. An address list is used when the window has
    // no message list. Past the end the answer is null.
    auto* w = static_cast<HTMLGump*>(MessengerWindow(name));
    if (!w) return nullptr;
    std::vector<CGump*> shown;
    if (w->messageList) {
        for (auto* t : {&w->messageList->captionsAbove, &w->messageList->openRows, &w->messageList->captionsBelow})
            shown.insert(shown.end(), t->begin(), t->end());
    } else if (w->addressList) {
        shown = w->addressList->rows;
    }
    std::sort(shown.begin(), shown.end(), [](CGump* a, CGump* b) { return a->y < b->y; });
    return n >= 0 && size_t(n) < shown.size() ? shown[size_t(n)] : nullptr;
}

// ParseLine folds several waits into this one test by a prefix on the word: "mail:", "gm-line:"
// and "title:" carry free text. They are taken first, because the comparisons below expect a bare
// state name, and what is left at the end is looked up as a window that need only exist.
bool MessengerIs(const std::string& state) {
    HTMLGump* mailbox = MessengerWindows::Mailbox();
    if (state.rfind("mail:", 0) == 0) {
        const std::u16string want(state.begin() + 5, state.end());
        for (int32_t i = 0; i < MessengerStore::MessageCount(); ++i)
            if (MessengerStore::Message(i)->subject.find(want) != std::u16string::npos) return true;
        return false;
    }
    // The prefix is eight characters long, hence substr(8). The window in the slot is checked for
    // its kind before the cast, and a window without a log yet counts as not showing the line.
    if (state.rfind("gm-line:", 0) == 0) {
        CGump* g = CGumpManager::Singles().gmChat.get();
        auto* gm = g && g->IsGMChatGump() ? static_cast<GMChatGump*>(g) : nullptr;
        if (!gm || !gm->log) return false;
        for (const ChatLine& l : gm->log->lines())
            if (ChatTextForLog(l.text).find(state.substr(8)) != std::string::npos) return true;
        return false;
    }
    if (state.rfind("title:", 0) == 0) {
        HTMLGump* web = MessengerWindows::WebPage();
        return web && web->title.find(std::u16string(state.begin() + 6, state.end())) != std::u16string::npos;
    }
    if (state == "mailbox") return mailbox && !mailbox->minimised;
    if (state == "minimised") return mailbox && mailbox->minimised;
    // Unread mail counts only while the mailbox is minimised; an open mailbox with unread messages
    // does not meet this wait.
    if (state == "unread") return mailbox && mailbox->minimised && MessengerStore::CountUnread() > 0;
    if (state == "group-open") return mailbox && mailbox->messageList && !mailbox->messageList->openRows.empty();
    // The mailbox's list shows lines (captions or rows): the list a step clicks in is laid out.
    if (state == "listed")
        return mailbox && mailbox->messageList &&
               !(mailbox->messageList->captionsAbove.empty() && mailbox->messageList->openRows.empty() &&
                 mailbox->messageList->captionsBelow.empty());
    if (state == "box") return MessengerBox() != nullptr;
    if (state == "no-box") return MessengerBox() == nullptr;
    if (state == "no-gm-chat") return CGumpManager::Singles().gmChat.get() == nullptr;
    return MessengerWindow(state) != nullptr;
}

bool ParseWhere(const std::vector<std::string>& w, size_t i, Step& s, std::string& why) {
    // left is the number of words the place has, and the first word together with that count picks
    // the form. Nothing is looked up in the game here; only ranges and spelling are checked. The
    // form "return why = ..., false" stores the reason and yields false through the comma
    // operator. With no words at all left is 0 and the general message at the end is given.
    const size_t left = w.size() - i;
    if (left == 3 && w[i] == "screen") {
        s.where = Where::Screen;
        if (!Number(w[i + 1], 0, 4095, s.x) || !Number(w[i + 2], 0, 4095, s.y))
            return why = "a client pixel is X Y from 0 to 4095", false;
        return true;
    }
    if (left == 3 && w[i] == "cell") {
        s.where = Where::Cell;
        if (!Number(w[i + 1], 0, 6143, s.x) || !Number(w[i + 2], 0, 4095, s.y))
            return why = "a cell is X 0-6143 and Y 0-4095", false;
        return true;
    }
    if (left == 1 && w[i] == "player") {
        s.where = Where::Player;
        return true;
    }
    if (left == 2 && w[i] == "item") {
        s.where = Where::Item;
        if (!Serial(w[i + 1], s.serial)) return why = "an item is named by its serial", false;
        return true;
    }
    if (left == 3 && (w[i] == "row" || w[i] == "button")) {
        s.where = Where::Window;
        if (!IsMessengerWindowName(w[i + 1])) return why = "a messenger window: " + std::string(kMessengerNames), false;
        // The kind and the window share the word, as in "row:mailbox", and the index or button
        // kind goes into x. ClientPoint splits them again by the same prefixes.
        s.word = w[i] + ":" + w[i + 1];
        if (!Number(w[i + 2], 0, 499, s.x)) return why = "a row or a button kind is 0 to 499", false;
        return true;
    }
    if (left == 4 && w[i] == "window") {
        s.where = Where::Window;
        // The fixed names are tried before the serial. When none fits, word stays empty, and that
        // emptiness is what tells ClientPoint to look for a container's window by its serial.
        if (w[i + 1] == "paperdoll" || w[i + 1] == "stack" || w[i + 1] == "chat" || w[i + 1] == "chat-dialog" ||
            IsScreenName(w[i + 1]) || w[i + 1] == "box" || w[i + 1] == "appearance-list" || w[i + 1] == "status" ||
            IsKindWindowName(w[i + 1]) || IsMessengerWindowName(w[i + 1]))
            s.word = w[i + 1];
        else if (!Serial(w[i + 1], s.serial))
            return why = "a window is a container's serial, \"paperdoll\" or \"stack\"", false;
        if (!Number(w[i + 2], 0, 4095, s.x) || !Number(w[i + 3], 0, 4095, s.y))
            return why = "a window point is X Y from 0 to 4095", false;
        return true;
    }
    if (left == 2 && w[i] == "mobile") {
        s.where = Where::Mobile;
        if (!Serial(w[i + 1], s.serial)) return why = "a mobile is named by its serial", false;
        return true;
    }
    if (left == 2) {
        // The bare "X Y" form must stay last of the two-word forms: "item 5" and "mobile 5" also
        // have two words and would otherwise fail here as bad numbers.
        s.where = Where::Pixel;
        if (!Number(w[i], 0, 4095, s.x) || !Number(w[i + 1], 0, 4095, s.y))
            return why = "a pixel of the game view is X Y from 0 to 4095", false;
        return true;
    }
    return why =
               "the place is \"X Y\", \"cell X Y\", \"mobile SERIAL\", \"player\", \"item SERIAL\" or \"window W X Y\"",
           false;
}

bool ParseLine(const std::string& line, Step& s, std::string& why) {
    // The line must hold at least one word, since w[0] is read without a test; Parse passes over
    // blank lines before it calls this. A step may be half filled when false is returned, and the
    // caller then throws it away. The line is the step's own text member, so nothing here may
    // write to s.text.
    const std::vector<std::string> w = Words(line);
    const std::string& verb = w[0];
    if (verb == "wait") {
        if (w.size() < 2) return why = "wait for what?", false;
        const std::string& what = w[1];
        if (what == "walk-idle" || what == "stepping" || what == "target-cursor" || what == "question") {
            if (w.size() != 2) return why = "wait " + what + " takes nothing more", false;
            s.op = what == "walk-idle"       ? Op::WaitWalkIdle
                   : what == "stepping"      ? Op::WaitStepping
                   : what == "target-cursor" ? Op::WaitTargetCursor
                                             : Op::WaitQuestion;
            return true;
        }
        if (what == "held" || what == "not-held" || what == "stack-window" || what == "no-stack-window" ||
            what == "paperdoll") {
            if (w.size() != 2) return why = "wait " + what + " takes nothing more", false;
            s.op = what == "held"              ? Op::WaitHeld
                   : what == "not-held"        ? Op::WaitNotHeld
                   : what == "stack-window"    ? Op::WaitStackWindow
                   : what == "no-stack-window" ? Op::WaitNoStackWindow
                                               : Op::WaitPaperdoll;
            return true;
        }
        if (what == "container" || what == "no-item") {
            s.op = what == "container" ? Op::WaitContainer : Op::WaitNoItem;
            if (w.size() != 3 || !Serial(w[2], s.serial)) return why = "wait " + what + " SERIAL", false;
            return true;
        }
        if (what == "item") {
            // serial is the item and other the container it must lie in; Met compares other with
            // the item's direct parent.
            s.op = Op::WaitItemIn;
            if (w.size() != 5 || w[3] != "in" || !Serial(w[2], s.serial) || !Serial(w[4], s.other))
                return why = "wait item SERIAL in SERIAL", false;
            return true;
        }
        if (what == "at") {
            s.op = Op::WaitAt;
            if (w.size() != 4 || !Number(w[2], 0, 6143, s.x) || !Number(w[3], 0, 4095, s.y))
                return why = "wait at X Y: a cell X 0-6143 and Y 0-4095", false;
            return true;
        }
        if (what == "mobile-near") {
            s.op = Op::WaitMobileNear;
            // The default is set first and a fourth word overwrites it. 0 is allowed and means the
            // player's own cell.
            s.x = kDefaultNear;
            if (w.size() < 3 || w.size() > 4 || !Serial(w[2], s.serial) || (w.size() == 4 && !Number(w[3], 0, 64, s.x)))
                return why = "wait mobile-near SERIAL [CELLS 0-64]", false;
            return true;
        }
        if (what == "mobile-moving") {
            s.op = Op::WaitMobileMoving;
            if (w.size() != 3 || !Serial(w[2], s.serial)) return why = "wait mobile-moving SERIAL", false;
            return true;
        }
        if (what == "bark") {
            s.op = Op::WaitBark;
            s.word = RestAfter(line, 2);
            if (s.word.empty()) return why = "wait bark TEXT", false;
            return true;
        }
        if (what == "window" || what == "no-window") {
            s.op = what == "window" ? Op::WaitWindow : Op::WaitNoWindow;
            if (w.size() != 3 || !IsKindWindowName(w[2]))
                return why = "wait " + what +
                             " skills|fighting|profile|sign|editgroup|options|course|radar|pointer|spellicon N|spellbook|...",
                       false;
            s.word = w[2];
            return true;
        }
        if (what == "spellbook") {
            s.op = Op::WaitSpellbook;
            // "spread 3" leaves the word "spread" and x = 3. The word is set even when it is
            // missing, so that the two tests below can compare it and a bare "wait spellbook" is
            // refused.
            s.word = w.size() >= 3 ? w[2] : "";
            const bool minimised = w.size() == 3 && s.word == "minimised";
            const bool spread = w.size() == 4 && s.word == "spread" && Number(w[3], 1, 255, s.x);
            if (!minimised && !spread) return why = "wait spellbook minimised|spread N (1 to 255)", false;
            return true;
        }
        if (what == "pins") {
            s.op = Op::WaitPins;
            if (w.size() != 3 || !Number(w[2], 0, 255, s.x)) return why = "wait pins N (0 to 255)", false;
            return true;
        }
        if (what == "popup-help") {
            s.op = Op::WaitPopupHelp;
            s.word = RestAfter(line, 2);
            if (s.word.empty()) return why = "wait popup-help TEXT", false;
            return true;
        }
        if (what == "journal") {
            s.op = Op::WaitJournal;
            s.word = RestAfter(line, 2);
            if (s.word.empty()) return why = "wait journal TEXT", false;
            return true;
        }
        if (what == "chat") {
            s.op = Op::WaitChat;
            if (w.size() != 3 || (w[2] != "window" && w[2] != "minimised" && w[2] != "alerted" && w[2] != "menu" &&
                                  w[2] != "dialog" && w[2] != "none"))
                return why = "wait chat window|minimised|alerted|menu|dialog|none", false;
            s.word = w[2];
            return true;
        }
        if (what == "messenger") {
            s.op = Op::WaitMessenger;
            const char* states[] = {"mailbox", "minimised", "unread", "group-open", "listed", "read", "compose", "book",
                                    "picker", "web", "box", "no-box", "gm-chat", "no-gm-chat"};
            if (w.size() != 3 || std::find(std::begin(states), std::end(states), w[2]) == std::end(states))
                return why = "wait messenger mailbox|minimised|unread|group-open|listed|read|compose|book|picker|web|box|"
                             "no-box|gm-chat|no-gm-chat",
                       false;
            s.word = w[2];
            return true;
        }
        if (what == "mail" || what == "web-title") {
            // Mail subjects and web titles go through the messenger wait, told apart by the prefix
            // put before the text. The empty check comes before the prefix is added; afterwards
            // the word could no longer be empty.
            s.op = Op::WaitMessenger;
            s.word = RestAfter(line, 2);
            if (s.word.empty()) return why = "wait " + what + " TEXT", false;
            s.word = (what == "mail" ? "mail:" : "title:") + s.word;
            return true;
        }
        if (what == "gm-line") {
            s.op = Op::WaitMessenger;
            s.word = "gm-line:" + RestAfter(line, 2);
            // "gm-line:" alone is eight characters, so that size means no text followed. The same
            // test for "line:" below uses 5. An empty text must be refused, because a search for
            // it would match the first line of the log.
            if (s.word.size() == 8) return why = "wait gm-line TEXT", false;
            return true;
        }
        if (what == "chat-line") {
            s.op = Op::WaitChat;
            s.word = "line:" + RestAfter(line, 2);
            if (s.word.size() == 5) return why = "wait chat-line TEXT", false;
            return true;
        }
        if (what == "screen") {
            s.op = Op::WaitScreen;
            if (w.size() != 3 || !IsScreenName(w[2]))
                return why = "wait screen selection|profession|appearance|city-map|tutorial|world", false;
            s.word = w[2];
            return true;
        }
        if (what == "box") {
            s.op = Op::WaitBox;
            s.word = RestAfter(line, 2);
            if (s.word.empty()) return why = "wait box TEXT", false;
            return true;
        }
        if (what == "no-box") {
            s.op = Op::WaitNoBox;
            if (w.size() != 2) return why = "wait no-box takes nothing more", false;
            return true;
        }
        if (what == "tutorial-page") {
            s.op = Op::WaitTutorialPage;
            if (w.size() != 3 || !Number(w[2], 0, 9, s.x)) return why = "wait tutorial-page N: 0 to 9", false;
            return true;
        }
        if (what == "profession") {
            s.op = Op::WaitProfession;
            if (w.size() != 3 || (w[2] != "top" && w[2] != "category" && w[2] != "sliders" && w[2] != "advanced" &&
                                  w[2] != "list" && w[2] != "none"))
                return why = "wait profession top|category|sliders|advanced|list|none", false;
            s.word = w[2];
            return true;
        }
        if (what == "appearance") {
            s.op = Op::WaitAppearance;
            // A bare "wait appearance" means "shown".
            s.word = w.size() == 3 ? w[2] : "shown";
            if (w.size() > 3 || (s.word != "shown" && s.word != "list" && s.word != "hidden"))
                return why = "wait appearance [shown|list|hidden]", false;
            return true;
        }
        if (what == "target-bar") {
            // With HITS, the bar shows that many hits (y = 1): the server's change drawn, not a
            // count of frames guessed to be long enough for its round trip.
            s.op = Op::WaitCharacter;
            s.word = what;
            if ((w.size() != 3 && w.size() != 4) || !Serial(w[2], s.serial) ||
                (w.size() == 4 && !Number(w[3], 0, 65535, s.x)))
                return why = "wait target-bar SERIAL [HITS]", false;
            // y only says whether a number was given. It is needed because 0 hits is a valid
            // number to wait for and so cannot also stand for "any".
            s.y = w.size() == 4 ? 1 : 0;
            return true;
        }
        if (what == "status" || what == "status-small" || what == "snapped") {
            s.op = Op::WaitCharacter;
            s.word = what;
            if (w.size() != 3 || !Serial(w[2], s.serial)) return why = "wait " + what + " SERIAL", false;
            return true;
        }
        if (what == "war") {
            s.op = Op::WaitCharacter;
            s.word = what;
            if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return why = "wait war on|off", false;
            // serial is borrowed as the on/off flag here, so CharacterIs has to handle "war"
            // before it looks for an object by serial.
            s.serial = w[2] == "on" ? 1 : 0;
            return true;
        }
        if (what == "avi-frame") {
            s.op = Op::WaitAviFrame;
            // N starts at 1 because the runner's count of pictures is 0 before the first one, so a
            // wait for 0 would be met at once.
            if (w.size() != 3 || !Number(w[2], 1, 100000, s.x)) return why = "wait avi-frame N: 1 to 100000", false;
            return true;
        }
        if (what == "movie-frame") {
            s.op = Op::WaitMovieFrame;
            if (w.size() != 3 || !Number(w[2], 0, 100000, s.x)) return why = "wait movie-frame N: 0 to 100000", false;
            return true;
        }
        if (what == "movie-ended") {
            s.op = Op::WaitMovieEnded;
            if (w.size() != 2) return why = "wait movie-ended takes nothing more", false;
            return true;
        }
        if (what == "frames") {
            s.op = Op::WaitFrames;
            if (w.size() != 3 || !Number(w[2], 1, 10000, s.x)) return why = "wait frames N: 1 to 10000", false;
            return true;
        }
        return why = "no such wait '" + what + "'", false;
    }
    if (verb == "key" || verb == "ctrl-key" || verb == "repeat-key") {
        s.op = Op::Key;
        s.ctrl = verb == "ctrl-key";
        s.repeat = verb == "repeat-key";
        if (w.size() != 2) return why = verb + " KEY", false;
        // A match stores the virtual key and returns true in one expression; ctrl and repeat were
        // set from the verb above.
        for (const KeyName& k : kKeys)
            if (w[1] == k.name) return s.virtualKey = k.virtualKey, true;
        return why = "no walking key '" + w[1] + "' (up, down, left, right, home, end, pageup, pagedown, f5, space)", false;
    }
    if (verb == "alt-key") {
        s.op = Op::AltKey;
        if (w.size() != 2 || w[1].size() != 1 || !std::isalpha(static_cast<unsigned char>(w[1][0])))
            return why = "alt-key LETTER: one of A to Z", false;
        // Inject uses virtualKey - 'A' as an index into the 26 letter scan codes, so the letter
        // has to be upper case. "alt-key m" becomes 'M', index 12, scan code 0x32.
        s.virtualKey = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(w[1][0])));
        return true;
    }
    if (verb == "type") {
        s.op = Op::Type;
        // Inject sends one character event per byte, so the text is brought to one byte per
        // character first: an "é", two bytes in UTF-8, becomes the single byte 0xE9. Blanks at
        // either end are gone by then and cannot be typed with this verb.
        s.word = platform::Utf8ToWindows1252(RestAfter(line, 1));
        if (s.word.empty()) return why = "type TEXT", false;
        return true;
    }
    if (verb == "enter" || verb == "escape" || verb == "backspace" || verb == "tab") {
        s.op = verb == "enter" ? Op::Enter : verb == "escape" ? Op::Escape : verb == "backspace" ? Op::Backspace : Op::Tab;
        if (w.size() != 1) return why = verb + " takes nothing more", false;
        return true;
    }
    if (verb == "setting") {
        s.op = Op::Setting;
        if (w.size() != 3 || w[1] != "unicode-speech" || (w[2] != "on" && w[2] != "off"))
            return why = "setting unicode-speech on|off", false;
        s.x = w[2] == "on" ? 1 : 0;
        return true;
    }
    if (verb == "move" || verb == "click" || verb == "rclick" || verb == "rdouble" || verb == "double" ||
        verb == "press" || verb == "release" || verb == "shift-click") {
        // These verbs differ only in the events Inject makes; they share the place that follows,
        // which starts at word 1.
        s.op = verb == "shift-click" ? Op::ShiftClick
               : verb == "move"      ? Op::Move
               : verb == "click"   ? Op::Click
               : verb == "rclick"  ? Op::RightClick
               : verb == "rdouble" ? Op::RightDouble
               : verb == "double"  ? Op::Double
               : verb == "press"   ? Op::Press
                                   : Op::Release;
        return ParseWhere(w, 1, s, why);
    }
    if (verb == "answer") {
        // No place is parsed: ClientPoint tests for this action before it looks at the kind of
        // place, and finds the button from x.
        s.op = Op::Answer;
        if (w.size() != 2 || (w[1] != "yes" && w[1] != "no")) return why = "answer yes | answer no", false;
        s.x = w[1] == "yes" ? 1 : 0;
        return true;
    }
    if (verb == "shot") {
        s.op = Op::Shot;
        if (w.size() != 2 || !ShotNameOk(w[1]))
            return why = "shot NAME: 1 to 40 lower-case letters, digits and '-'", false;
        s.word = w[1];
        return true;
    }
    if (verb == "say") {
        // This writes the line to the log and does nothing else; no speech is sent. An empty text
        // is accepted, so "say" alone works as a mark in the log.
        s.op = Op::Say;
        s.word = RestAfter(line, 1);
        return true;
    }
    return why = "no such action '" + verb + "'", false;
}

// ---- the runner ------------------------------------------------------------------------------

struct Runner {
    // Set by Start and cleared by Stop. It stays set after the last step, so that Done can tell a
    // finished script from none.
    bool active = false;
    bool started = false;  // the world was seen (or the creation screens were handed over)
    // Lets Run go on without a world. Start sets it for a script that opens with a movie step, and
    // AllowBeforeWorld sets it when the creation screens are handed over.
    bool beforeWorld = false;
    // Run keeps a reference to the current step while it logs and calls the picture writer, so the
    // list must not be changed or cleared from inside a pass.
    std::vector<Step> steps;
    // May be null: a shot step is then logged as "no picture written" and the script goes on.
    ShotWriter writeShot = nullptr;
    // The index of the next step to play. It equals steps.size() when the script is done and goes
    // no further.
    size_t pos = 0;
    bool entered = false;  // the current step has been begun (waits announce themselves once)
    // Counts the passes made after a shown frame once the script has started. "wait frames" uses
    // the difference from framesAtEntry, so the total itself has no meaning for a step.
    uint32_t framesShown = 0;
    uint32_t framesAtEntry = 0;
    uint32_t aviFrames = 0;  // pictures the fall-back movie has shown
};

Runner& R() {
    // One runner for the whole program, built on first use. Start and Stop assign a fresh Runner
    // to it, so a reference from here stays valid while the contents change.
    static Runner r;
    return r;
}

// The text holds the script's lines and the player's name: never a format.
void Log(const std::string& text) { MVReport::outputText("InputScript: %s\n", text.c_str()); }

std::string LineWords(const Step& s) { return "line " + std::to_string(s.line) + " '" + s.text + "'"; }

// The walking state that the log puts after a step, so that a run that stands still can be
// understood from the log alone. direction & 7 keeps the low three bits, the eight facings: 0x83
// is printed as 3.
std::string PlayerWords() {
    CPlayerMobile* p = pPlayerObject;
    if (!p) return "no player";
    const WalkState& w = Walk();
    return "player at " + std::to_string(p->locX) + "," + std::to_string(p->locY) + "," + std::to_string(p->z) +
           " facing " + std::to_string(p->direction & 7) + ", " + std::to_string(w.count) + " queued, " +
           std::to_string(w.shown) + " shown, " + std::to_string(UnacknowledgedSteps()) + " unacknowledged" +
           (IsWalkResyncing() ? ", resynchronising" : "") + (ClientPath().active ? ", on a path" : "") +
           (IsTargeting() ? ", targeting" : "");
}

CMobile* MobileOf(uint32_t serial) {
    // Null both when the serial is unknown and when it belongs to something that is not a mobile,
    // so callers need one test only.
    CObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

bool BarkSays(const std::string& text) {
    // Looks only at the texts over the player itself; words over another mobile do not meet "wait
    // bark". The cast gives null for an empty handle or another kind of window.
    CPlayerMobile* p = pPlayerObject;
    if (!p) return false;
    for (const GumpHandle& h : p->barks) {
        auto* bark = dynamic_cast<CBarkGump*>(h.get());
        if (bark && !bark->IsClosed() && bark->text.find(text) != std::string::npos) return true;
    }
    return false;
}

// The open popup-help window shows text (its units past ASCII never match).
bool PopupHelpSays(const std::string& text) {
    CGump* g = CGumpManager::Singles().helpText.get();
    if (!g || g->IsClosed()) return false;
    std::string shown;
    for (char16_t u : static_cast<PopupHelpGump*>(g)->Text()) shown.push_back(u < 0x80 ? char(u) : '\x7F');
    return shown.find(text) != std::string::npos;
}

// A journal line (8-bit or UTF-16, in UTF-8 for the comparison) that contains text.
bool JournalSays(const std::string& text) {
    // The whole journal is searched, oldest entries included, so a line that arrived before the
    // wait began meets it at once. A script that waits for the same text twice is not held the
    // second time while the first entry is still there.
    for (size_t i = 0; i < TextManager::journalCount(); ++i) {
        const JournalEntry& e = TextManager::journalAt(i);
        std::string line;
        // Script text stays in the bytes of its file, so wide entries are encoded by hand to
        // compare with it. For 0xE9 the two-byte branch gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
        // 0xA9.
        if (e.unicode) {
            for (char16_t u : e.wideText) {
                if (u < 0x80) {
                    line.push_back(static_cast<char>(u));
                } else if (u < 0x800) {
                    line.push_back(static_cast<char>(0xC0 | (u >> 6)));
                    line.push_back(static_cast<char>(0x80 | (u & 0x3F)));
                } else {
                    line.push_back(static_cast<char>(0xE0 | (u >> 12)));
                    line.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
                    line.push_back(static_cast<char>(0x80 | (u & 0x3F)));
                }
            }
        } else {
            line = platform::Windows1252ToUtf8(e.text);
        }
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// A front-end screen by its script name, when it stands shown (the world: entered).
CGump* ScreenWindow(const std::string& name) {
    Login::State& st = Login::state();
    // Unknown names, "world" among them, give a null handle pointer and so a null window. "box" is
    // the slot of the login message box.
    const GumpHandle* h = name == "selection"    ? &st.charSelect
                          : name == "profession" ? &st.profession
                          : name == "appearance" ? &st.charCreation
                          : name == "city-map"   ? &st.cityMap
                          : name == "tutorial"   ? &st.tutorial
                          : name == "box"        ? &st.waiting
                                                 : nullptr;
    CGump* g = h ? h->get() : nullptr;
    return g && !g->IsClosed() && g->visible ? g : nullptr;
}

std::string BoxText() {
    // No box and a closed box both give "". "wait box" cannot be met by that, as ParseLine refuses
    // an empty text to look for.
    auto* box = dynamic_cast<CWaitingGump*>(Login::state().waiting.get());
    return box && !box->IsClosed() ? box->text : std::string();
}

// The yes / no question standing as the modal window, or null.
CYesNoGump* Question() {
    // Only the modal window is looked at: a question that stands without being modal, or one that
    // is hidden, is not found.
    auto* box = dynamic_cast<CYesNoGump*>(CGumpManager::GetModal());
    return box && !box->IsClosed() && box->visible ? box : nullptr;
}

// The first top-level window that passes the test and is not closed, or null.
template <typename Test>
CGump* TopLevelWindow(Test test) {
    // Goes through the top-level siblings from the top down and never into their children, so with
    // several windows of a kind the one in front is taken. The test is called on open windows
    // only.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (!g->IsClosed() && test(g)) return g;
    return nullptr;
}

// The character windows' states that a script waits for.
bool CharacterIs(const Step& s) {
    if (s.word == "war") return pPlayerObject && (pPlayerObject->warMode != 0) == (s.serial != 0);
    if (s.word == "target-bar") {
        // With y = 0 a bar for that serial is enough, whatever it shows. With y = 1 its hits must
        // equal x.
        for (CTargetGump* b : CTargetGump::Bars())
            if (b->serial == s.serial && (!s.y || b->hits == s.x)) return true;
        return false;
    }
    CObj* o = CObjectManager::FindObject(s.serial);
    // The player is taken from its own pointer when the object search does not find it, so that
    // its status windows can be waited for too.
    if (!o && pPlayerObject && pPlayerObject->serial == s.serial) o = pPlayerObject;
    for (CStatusGump* w : StatusWindowsOf(o)) {
        // A window with neither a name in its record nor a rename field is passed over, so these
        // waits hold until one of the two is there.
        if (!w->record.name[0] && !w->RenameField()) continue;
        if (s.word == "status" && !w->minimised) return true;
        if (s.word == "status-small" && w->minimised) return true;
        if (s.word == "snapped" && w->minimised && w->group()) return true;
    }
    return false;
}

// The window of a kind name, or null.
CGump* KindWindow(const std::string& name) {
    // Windows with a slot of their own are read from that slot; the others are searched for among
    // the top-level windows. Closed windows count as absent in both cases. A minimised window is
    // still returned, and the caller decides what that means.
    if (name == "skills") {
        CGump* g = CGumpManager::Singles().skills.get();
        return g && !g->IsClosed() ? g : nullptr;
    }
    if (name == "fighting") return TopLevelWindow([](CGump* g) { return g->IsFightingGump(); });
    if (name == "profile") return TopLevelWindow([](CGump* g) { return g->IsProfileGump(); });
    if (name == "sign") return TopLevelWindow([](CGump* g) { return g->IsSignGump(); });
    if (name == "options") {
        CGump* g = CGumpManager::Singles().options.get();
        return g && !g->IsClosed() ? g : nullptr;
    }
    // The book, the board and the message window: the top-most one of its kind.
    if (name == "book") return TopLevelWindow([](CGump* g) { return g->IsBookGump() && !g->IsSpellbookGump(); });
    if (name == "board") return TopLevelWindow([](CGump* g) { return g->IsBBGump(); });
    if (name == "bbmsg") return TopLevelWindow([](CGump* g) { return g->IsBBMsgGump(); });
    if (name == "editgroup")
        return TopLevelWindow([](CGump* g) { return std::string_view(g->debugName) == "EditGroup gump"; });
    if (name == "shop") return TopLevelWindow([](CGump* g) { return g->IsShopGump(); });
    if (name == "bill") return TopLevelWindow([](CGump* g) { return g->IsBillGump(); });
    if (name == "trade") return TopLevelWindow([](CGump* g) { return g->IsTradeGump(); });
    if (name == "hue")
        return TopLevelWindow([](CGump* g) { return g->IsHueGump() && std::string_view(g->debugName) == "hue gump"; });
    // The server's windows: the newest layout window, the menus, the query, the death menu; the
    // text menu's OK button and its first box.
    if (name == "gump") return TopLevelWindow([](CGump* g) { return g->IsGenericGump(); });
    if (name == "objpicker")
        return TopLevelWindow([](CGump* g) { return std::string_view(g->debugName) == "objpicker gump"; });
    if (name == "query")
        return TopLevelWindow([](CGump* g) { return std::string_view(g->debugName) == "Stringquery gump"; });
    if (name == "tips") return TopLevelWindow([](CGump* g) { return std::string_view(g->debugName) == "tips gump"; });
    if (name == "deathmenu")
        return TopLevelWindow([](CGump* g) { return std::string_view(g->debugName) == "DeathMenu gump"; });
    if (name == "stringpicker" || name == "menu-ok" || name == "menu-box") {
        // The menu is found first, and its OK button and first box are then picked from its direct
        // children. The button is told from its neighbours by its x of 160, so "menu-ok" depends
        // on that place in the menu's layout.
        CGump* menu =
            TopLevelWindow([](CGump* g) { return std::string_view(g->debugName) == "stringpicker gump"; });
        if (!menu || name == "stringpicker") return menu;
        CGump* found = nullptr;
        for (CGump* c = menu->firstChild; c; c = c->nextSibling) {
            if (name == "menu-box" && c->IsToggleControlGump()) found = c;  // the last is the first entry's
            if (name == "menu-ok" && c->IsButtonGump() && c->x == 160) found = c;
        }
        return found;
    }
    if (name == "course") return TopLevelWindow([](CGump* g) { return g->IsCourseGump(); });
    if (name == "spellbook") return TopLevelWindow([](CGump* g) { return g->IsSpellbookGump(); });
    if (name == "radar") {
        CGump* g = CGumpManager::Singles().radar.get();
        return g && !g->IsClosed() ? g : nullptr;
    }
    if (name == "pointer") {
        CGump* g = CGumpManager::Singles().pointer.get();
        return g && !g->IsClosed() && g->visible ? g : nullptr;
    }
    if (name.rfind("spellicon ", 0) == 0) {
        // The name is "spellicon " and a number; the number starts at character 10, so "spellicon
        // 12" looks for the icon of spell 12.
        const int32_t spell = std::atoi(name.c_str() + 10);
        return TopLevelWindow([spell](CGump* g) { return g->IsSpellIconGump() && SpellOfIcon(g) == spell; });
    }
    return nullptr;
}

// The open window of a container, or null.
CGump* ContainerWindow(uint32_t serial) {
    CObj* o = CObjectManager::FindObject(serial);
    // The kind is checked before the cast. An object that is gone, one that is no container and a
    // container whose window is closed all give null.
    if (!o || !o->IsContainer()) return nullptr;
    CGump* g = static_cast<CContainerObj*>(o)->containerGump.get();
    return g && !g->IsClosed() ? g : nullptr;
}

// The chat window's state as a "wait chat" names it, or a log line's text ("line:TEXT").
bool ChatIs(const std::string& state) {
    // "none" and "dialog" are answered before the test for a missing window, because both can be
    // true without one. "line:" has its own test, as the log may be missing while the window
    // stands.
    ChatGump* w = ChatGump::Live();
    if (state.rfind("line:", 0) == 0) {
        if (!w || !w->log) return false;
        for (const ChatLine& l : w->log->lines())
            if (ChatTextForLog(l.text).find(state.substr(5)) != std::string::npos) return true;
        return false;
    }
    if (state == "none") return !w;
    if (state == "dialog") return ChatDialog::Newest() != nullptr;
    if (!w) return false;
    if (state == "window") return !w->minimised;
    if (state == "minimised") return w->minimised != 0;
    if (state == "alerted") return w->minimised && w->alerted;
    return w->conferenceMenu.get() || w->commandMenu.get();  // "menu"
}

// The profession screen's state as a "wait profession" names it.
bool ProfessionIs(const std::string& state) {
    // The tests run from the most special state to the most general. A hidden screen counts as
    // "none". "sliders" excludes the advanced flag so that it and "advanced" are not met together,
    // and current below 0 tells the top list from a category once buttons exist.
    auto* g = dynamic_cast<ProfessionGump*>(Login::state().profession.get());
    const bool shown = g && g->visible && !g->IsClosed();
    if (state == "none") return !shown;
    if (!shown) return false;
    if (state == "list") return g->skillList && g->skillList->visible;
    if (state == "advanced") return ProfessionAdvancedFlag();
    if (state == "sliders") return g->statsShown && !ProfessionAdvancedFlag();
    if (state == "top") return g->current < 0 && !g->buttons.empty();
    return g->current >= 0 && !g->buttons.empty();  // "category"
}

// The appearance screen of character creation (and the style list open from it).
CCharCreationGump* Appearance() {
    // Visibility is not tested here, because "wait appearance hidden" needs the window while it is
    // hidden, and Run lets a script start as soon as this one exists.
    auto* g = dynamic_cast<CCharCreationGump*>(Login::state().charCreation.get());
    return g && !g->IsClosed() ? g : nullptr;
}

// "shown": the appearance screen shows and no message box covers it; "list": a style list is
// open from it; "hidden": it exists, hidden (the next screen or a box in front).
bool AppearanceIs(const std::string& state) {
    // A screen that does not exist meets none of the states, "hidden" included.
    CCharCreationGump* g = Appearance();
    if (!g) return false;
    if (state == "list") return g->DropList() != nullptr;
    if (state == "hidden") return !g->visible;
    return g->visible && !Login::WaitingGump();
}

bool Met(const Step& s, Runner& r) {
    // Looks at the state once and changes nothing; Run calls it again on each pass until it is
    // true. A new wait needs a case here and in IsWait: missing here it is met at once, missing
    // there Run takes it for an input step.
    CPlayerMobile* p = pPlayerObject;
    switch (s.op) {
        case Op::WaitWalkIdle: {
            const WalkState& w = Walk();
            // An empty queue alone is not enough. Steps may still await the server's answer, a
            // resynchronisation or a path may be about to add more, and the figure may still be
            // gliding into its last cell.
            return w.count == 0 && UnacknowledgedSteps() == 0 && !IsWalkResyncing() && !ClientPath().active &&
                   !(p && p->moving);
        }
        case Op::WaitAt:
            return p && p->locX == s.x && p->locY == s.y;
        case Op::WaitStepping: {
            const WalkState& w = Walk();
            // True only between two cells. With four frames to a tile, frames 1 to 3 count and 0
            // and 4 do not; a drawing offset left on the figure counts as well.
            return p &&
                   ((w.stepFrame > 0 && w.stepFrame < w.framesPerTile) || p->stepOffsetX != 0 || p->stepOffsetY != 0);
        }
        case Op::WaitMobileNear: {
            CMobile* m = MobileOf(s.serial);
            if (!m || !p) return false;
            // The larger of the two distances is used, so the reach is a square: 5 cells across
            // and 12 down is a distance of 12, within the default 18.
            const int32_t dx = std::abs(int32_t(m->locX) - p->locX), dy = std::abs(int32_t(m->locY) - p->locY);
            return std::max(dx, dy) <= s.x;
        }
        case Op::WaitMobileMoving: {
            CMobile* m = MobileOf(s.serial);
            return m && (m->moving || m->stepOffsetX != 0 || m->stepOffsetY != 0);
        }
        case Op::WaitTargetCursor:
            return IsTargeting();
        case Op::WaitBark:
            return BarkSays(s.word);
        case Op::WaitFrames:
            // If 100 frames had been shown when the step began, "wait frames 3" is met at 103. The
            // unsigned difference stays right even if the counter wraps.
            return r.framesShown - r.framesAtEntry >= static_cast<uint32_t>(s.x);
        case Op::WaitAviFrame:
            return r.aviFrames >= static_cast<uint32_t>(s.x);
        case Op::WaitQuestion:
            return Question() != nullptr;
        case Op::WaitContainer:
            return ContainerWindow(s.serial) != nullptr;
        case Op::WaitHeld:
        case Op::WaitNotHeld:
            // One search answers both waits: whether a dragged item exists is compared with
            // whether the step asks for one. The stack window below works the same way.
            return (TopLevelWindow([](CGump* g) { return g->IsDragGump(); }) != nullptr) == (s.op == Op::WaitHeld);
        case Op::WaitStackWindow:
        case Op::WaitNoStackWindow:
            return (TopLevelWindow([](CGump* g) { return g->IsStackGump(); }) != nullptr) ==
                   (s.op == Op::WaitStackWindow);
        case Op::WaitPaperdoll:
            return TopLevelWindow([p](CGump* g) { return g->IsPaperdollGump() && p && g->owner() == p; }) != nullptr;
        case Op::WaitWindow: {
            CGump* g = KindWindow(s.word);
            // A minimised window does not meet "wait window", yet it still blocks "wait
            // no-window", which asks for it to be gone. Neither is met while the window stands
            // minimised.
            return g && !g->minimised;
        }
        case Op::WaitNoWindow:
            return KindWindow(s.word) == nullptr;
        case Op::WaitSpellbook: {
            CGump* g = KindWindow("spellbook");
            if (!g) return false;
            if (s.word == "minimised") return g->minimised != 0;
            return !g->minimised && SpellbookSpread(g) == s.x;
        }
        case Op::WaitPins: {
            CGump* g = KindWindow("course");
            CObj* map = g ? g->owner() : nullptr;
            return map && map->IsMap() && static_cast<CMapObj*>(map)->pinCount() == s.x;
        }
        case Op::WaitItemIn: {
            CObj* o = CObjectManager::FindObject(s.serial);
            if (!o || o->IsMobile()) return false;
            // Only the direct parent counts: an item in a bag inside the named container does not
            // meet the wait.
            const CItemObj* holder = static_cast<CItemObj*>(o)->parent;
            return holder && holder->serial == s.other;
        }
        case Op::WaitNoItem:
            return CObjectManager::FindObject(s.serial) == nullptr;
        case Op::WaitJournal:
            return JournalSays(s.word);
        case Op::WaitChat:
            return ChatIs(s.word);
        case Op::WaitMessenger:
            return MessengerIs(s.word);
        case Op::WaitPopupHelp:
            return PopupHelpSays(s.word);
        case Op::WaitScreen:
            // The world has no window to look for, so it counts as shown when the application is
            // in the world and the player object exists.
            return s.word == "world" ? CApp::state().inWorld && p : ScreenWindow(s.word) != nullptr;
        case Op::WaitBox:
            return BoxText().find(s.word) != std::string::npos;
        case Op::WaitNoBox:
            // Asks for an empty slot, while BoxText above already treats a closed box as having no
            // text.
            return !Login::state().waiting.get();
        case Op::WaitTutorialPage: {
            auto* t = dynamic_cast<CTutorialGump*>(ScreenWindow("tutorial"));
            return t && t->page == s.x;
        }
        case Op::WaitProfession:
            return ProfessionIs(s.word);
        case Op::WaitAppearance:
            return AppearanceIs(s.word);
        case Op::WaitCharacter:
            return CharacterIs(s);
        case Op::WaitMovieFrame:
            // Compared with >= because frames can be passed over; an exact match might never be
            // seen.
            return MainWindowState().introPlaying && IntroMovieFrame() >= static_cast<uint32_t>(s.x);
        case Op::WaitMovieEnded:
            return !MainWindowState().introPlaying && IntroMoviesEnded() > 0;
        default:
            return true;
    }
}

bool IsWait(Op op) {
    // Decides which way Run takes a step: true means test and perhaps stay, false means act once
    // and go on.
    switch (op) {
        case Op::WaitWalkIdle:
        case Op::WaitAt:
        case Op::WaitStepping:
        case Op::WaitMobileNear:
        case Op::WaitMobileMoving:
        case Op::WaitTargetCursor:
        case Op::WaitBark:
        case Op::WaitFrames:
        case Op::WaitAviFrame:
        case Op::WaitQuestion:
        case Op::WaitContainer:
        case Op::WaitHeld:
        case Op::WaitNotHeld:
        case Op::WaitStackWindow:
        case Op::WaitNoStackWindow:
        case Op::WaitPaperdoll:
        case Op::WaitWindow:
        case Op::WaitNoWindow:
        case Op::WaitPins:
        case Op::WaitSpellbook:
        case Op::WaitItemIn:
        case Op::WaitNoItem:
        case Op::WaitJournal:
        case Op::WaitChat:
        case Op::WaitMessenger:
        case Op::WaitPopupHelp:
        case Op::WaitScreen:
        case Op::WaitBox:
        case Op::WaitNoBox:
        case Op::WaitTutorialPage:
        case Op::WaitProfession:
        case Op::WaitAppearance:
        case Op::WaitCharacter:
        case Op::WaitMovieFrame:
        case Op::WaitMovieEnded:
            return true;
        default:
            return false;
    }
}

// The middle of an item's picture in game-view pixels.
Point ViewMiddle(const CDrawItem* item) {
    const Point corner = DrawManager::ViewCorner();
    // The sum is made in 64 bits so that large screen coordinates cannot overflow. With left 400,
    // right 444 and a view corner at 100, x is 422 - 100 = 322.
    const Rect& r = item->screenRect;
    return {static_cast<int32_t>((int64_t{r.left} + r.right) / 2 - corner.x),
            static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2 - corner.y)};
}

// The point of a mobile's figure (or an item's picture) nearest the middle of its rectangle that
// the game view's picker gives as that object (the rectangle's middle may fall between a thin
// figure's pixels, or under a neighbour drawn in front).
bool FigurePoint(CDrawItem* m, Point& out) {
    // Tries the middle first and then growing squares around it, asking the picker itself at each
    // point, so a hit here is a pixel a real click would give to the object. For a 30 by 60
    // picture reach is 31, one ring past its longer half. False means that no tried pixel belongs
    // to the object, as when it is fully covered.
    const Point middle = ViewMiddle(m);
    const Rect& r = m->screenRect;
    const int32_t reach = std::max(r.width(), r.height()) / 2 + 1;
    for (int32_t ring = 0; ring <= reach; ++ring)
        for (int32_t dy = -ring; dy <= ring; ++dy) {
            // The square's edge only: its top and bottom rows whole, the left and right ends between.
            const int32_t stride = (dy == -ring || dy == ring || ring == 0) ? 1 : 2 * ring;
            for (int32_t dx = -ring; dx <= ring; dx += stride) {
                const Point p{middle.x + dx, middle.y + dy};
                if (CObjectManager::GetObjAtScreenLoc(p.x, p.y) == m) return out = p, true;
            }
        }
    return false;
}

// Where a mouse action points, in client pixels; false (with the reason) when it cannot be found.
bool ClientPoint(const Step& s, Point& out, std::string& why) {
    // Comes before the place kinds, since an answer step has none. The point starts as the middle
    // of the button in its own coordinates, and GumpToScreenCoords turns x and y into screen
    // coordinates in place.
    if (s.op == Op::Answer) {
        CYesNoGump* box = Question();
        CGump* button = box ? (s.x ? static_cast<CGump*>(box->yesButton()) : box->noButton()) : nullptr;
        if (!button) return why = "no question stands", false;
        int32_t x = button->width / 2, y = button->height / 2;
        CGump::GumpToScreenCoords(button, x, y);
        out = {x, y};
        return true;
    }
    if (s.where == Where::Window) {
        // The order of these tests matters where a name fits two groups. "book" is a kind name as
        // well as a messenger name, and the kind is tested first, so "window book X Y" means a
        // book, while "row book N" further down reaches the address book.
        CGump* g = s.word == "paperdoll" ? TopLevelWindow([](CGump* w) {
            return w->IsPaperdollGump() && pPlayerObject && w->owner() == pPlayerObject;
        })
                   : s.word == "stack"       ? TopLevelWindow([](CGump* w) { return w->IsStackGump(); })
                   : s.word == "chat"        ? static_cast<CGump*>(ChatGump::Live())
                   : s.word == "chat-dialog" ? static_cast<CGump*>(ChatDialog::Newest())
                   : s.word == "appearance-list" ? (Appearance() ? Appearance()->DropList() : nullptr)
                   : s.word == "status"      ? TopLevelWindow([](CGump* w) {
                         return w->IsStatusGump() && pPlayerObject && w->owner() == pPlayerObject;
                     })
                   : IsKindWindowName(s.word) ? KindWindow(s.word)
                   // "box": the messenger's box while one stands, else the message box slot's.
                   : IsMessengerWindowName(s.word) && (s.word != "box" || MessengerWindow(s.word))
                       ? MessengerWindow(s.word)
                   : !s.word.empty()         ? ScreenWindow(s.word)
                                             : ContainerWindow(s.serial);
        // Rows and buttons have a word of their own form and ignore g. The prefix is cut by
        // length, 4 for "row:" and 7 for "button:", and the click goes to the middle of the part
        // found.
        if (s.word.rfind("row:", 0) == 0 || s.word.rfind("button:", 0) == 0) {
            const bool row = s.word[0] == 'r';
            const std::string name = s.word.substr(row ? 4 : 7);
            auto* w = static_cast<HTMLGump*>(MessengerWindow(name));
            CGump* part = !w ? nullptr : row ? MessengerRow(name, s.x) : static_cast<CGump*>(w->Button(s.x));
            if (!part) return why = "no such " + std::string(row ? "row" : "button") + " in the " + name + " window", false;
            int32_t px = part->width / 2, py = part->height / 2;
            CGump::GumpToScreenCoords(part, px, py);
            out = {px, py};
            return true;
        }
        if (!g) return why = "the window is not open", false;
        int32_t x = s.x, y = s.y;
        CGump::GumpToScreenCoords(g, x, y);
        out = {x, y};
        return true;
    }
    if (s.where == Where::Item) {
        CObj* o = CObjectManager::FindObject(s.serial);
        if (!o || o->IsMobile()) return why = "no such item", false;
        CItemObj* item = static_cast<CItemObj*>(o);
        // An item inside a container is clicked in that container's open window. If that window is
        // closed g is null, and the test further down refuses the step, because such an item is
        // not drawn in the game view either.
        CGump* g = item->parent ? ContainerWindow(item->parent->serial) : nullptr;
        if (g) {
            // The drawn pixel of its picture nearest the middle (the window picks items by their
            // pixels, and a picture's middle may be see-through): gump art in the windows that show
            // items so, else its art.
            Size size;
            const int32_t graphic = item->graphic + item->graphicOffset;
            // Graphics 13700 to 13729 are drawn from gump art 2331 to 2360 in windows with these
            // two arts. Size and pixels must come from the same source as the drawing, or the
            // point found would not lie on the picture shown.
            const bool gumpItem = (g->gumpArt == 2330 || g->gumpArt == 2350) && graphic >= kGumpArtItemFirst &&
                                  graphic <= kGumpArtItemLast;
            ArtItem art;
            if (gumpItem)
                size = GetGumpSize(graphic - kGumpArtItemOffset);
            else if ((art = GetArt(kFirstItemArt + graphic)))
                size = SkipDrawHandler::size(art);
            const Point middle{size.width / 2, size.height / 2};
            Point best = middle;
            // -1 marks that no drawn pixel was found yet; if none is, the middle is used. Squared
            // distances are enough for comparing: with the middle at 22,22 the pixel 20,23 has 4 +
            // 1 = 5. The scan stops at 512 pixels a side to bound the work for one step.
            int64_t bestDistance = -1;
            for (int32_t py = 0; py < std::min(size.height, 512); ++py)
                for (int32_t px = 0; px < std::min(size.width, 512); ++px) {
                    const uint16_t pixel = gumpItem ? GetGumpPixel(graphic - kGumpArtItemOffset, {px, py})
                                                    : art ? SkipDrawHandler::pixelAt(art, {px, py}) : uint16_t(0);
                    if (!pixel) continue;
                    const int64_t d = int64_t(px - middle.x) * (px - middle.x) + int64_t(py - middle.y) * (py - middle.y);
                    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = {px, py};
                }
            // The item's position inside a container is in the window's coordinates, so the pixel
            // is added to it before the change to screen coordinates.
            int32_t x = item->locX + best.x, y = item->locY + best.y;
            CGump::GumpToScreenCoords(g, x, y);
            out = {x, y};
            return true;
        }
        if (item->parent || !item->inList) return why = "the item is neither in an open window nor in view", false;
        Point picked;
        if (!FigurePoint(item, picked)) return why = "no pixel of the item's picture is picked", false;
        // The picker works in pixels of the game view, while events carry client pixels, so the
        // game area's offset is added. The same is done at the end for the other places in the
        // view.
        out = {picked.x + g_gameAreaOffset.x, picked.y + g_gameAreaOffset.y};
        return true;
    }
    if (s.where == Where::Screen) {
        out = {s.x, s.y};
        return true;
    }
    // Holds the step's own X Y for a plain pixel; the branches below replace it for a player, a
    // cell or a mobile.
    Point view{s.x, s.y};
    if (s.where == Where::Player) {
        if (!pPlayerObject || !FigurePoint(pPlayerObject, view)) return why = "no pixel of the player is picked", false;
    } else if (s.where == Where::Cell) {
        CDrawItem* land = nullptr;
        // The chain is checked for the exact cell and for land that is in the drawing list, so a
        // cell outside the view is refused and not clicked blindly.
        for (CDrawItem* i = DrawManager::getFirstInCell(s.x, s.y); i; i = i->nextDraw)
            if (i->IsLand() && i->inList && i->locX == s.x && i->locY == s.y) land = i;
        if (!land) return why = "the cell is not in view", false;
        // The land's picture is its 44 x 44 diamond (a stretched one lies lower); its top
        // quarter is always its own cell.
        const Point corner = DrawManager::ViewCorner();
        // 22 is half of the 44 pixel diamond. With the picture's left edge at 300 and the view
        // corner at 100 the point is x = 222. Stretched land has another shape, so the next line
        // takes the middle of its own rectangle.
        view = {land->screenRect.left + 22 - corner.x, land->screenRect.top + 22 - corner.y};
        if (land->IsStretchedLand()) view = ViewMiddle(land);
    } else if (s.where == Where::Mobile) {
        CMobile* m = MobileOf(s.serial);
        if (!m || !m->inList) return why = "the mobile is not in view", false;
        if (!FigurePoint(m, view)) return why = "no pixel of the mobile's figure is picked", false;
    }
    out = {view.x + g_gameAreaOffset.x, view.y + g_gameAreaOffset.y};
    return true;
}

platform::VideoEvent CharEvent(uint8_t c) {
    platform::VideoEvent e;
    e.kind = platform::VideoEvent::Kind::Char;
    e.ch = c;
    return e;
}

platform::VideoEvent MouseEvent(platform::VideoEvent::Kind kind, Point at, platform::MouseButton button) {
    platform::VideoEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.button = button;
    return e;
}

platform::VideoEvent KeyEventOf(platform::VideoEvent::Kind kind, uint32_t virtualKey, uint8_t scanCode, bool ctrl,
                                bool repeat) {
    platform::VideoEvent e;
    e.kind = kind;
    e.key.virtualKey = virtualKey;
    const bool up = kind == platform::VideoEvent::Kind::KeyUp;
    // The walking keys lie on the extended block; Ctrl and the function keys do not.
    const bool extended = virtualKey != vk::Control && !(virtualKey >= vk::F1 && virtualKey < vk::F1 + 24);
    // A release also carries the flag that the key was down before, as Windows sets it for every
    // key-up; a repeated press carries it because the key is still held.
    e.key.keyData = platform::MakeKeyData(1, scanCode, extended, false, repeat || up, up);
    e.key.ctrl = ctrl;
    return e;
}

// The events of one input step, into the platform's queue.
void Inject(const Step& s, Point at) {
    using K = platform::VideoEvent::Kind;
    // All events of a step go into the queue in one go and in this order. The point matters to
    // mouse steps only; key steps are called with an unused one.
    platform::VideoBackend& v = platform::Video();
    switch (s.op) {
        case Op::Key: {
            uint8_t scan = 0;
            for (const KeyName& k : kKeys)
                if (k.virtualKey == s.virtualKey) scan = k.scanCode;
            // Ctrl goes down before the key and comes up after it, so that its state is right both
            // for code that follows the key events and for code that reads the flag in the key's
            // own event. Its own release no longer carries the flag.
            if (s.ctrl) v.InjectEvent(KeyEventOf(K::KeyDown, vk::Control, kCtrlScanCode, true, false));
            // A repeat is the key still held: its first press is not played again.
            v.InjectEvent(KeyEventOf(K::KeyDown, s.virtualKey, scan, s.ctrl, s.repeat));
            v.InjectEvent(KeyEventOf(K::KeyUp, s.virtualKey, scan, s.ctrl, false));
            if (s.ctrl) v.InjectEvent(KeyEventOf(K::KeyUp, vk::Control, kCtrlScanCode, false, false));
            return;
        }
        case Op::AltKey: {
            const uint8_t scan = kLetterScanCodes[s.virtualKey - 'A'];
            // Marks an event as a system key with Alt held, as Windows reports keys pressed
            // together with Alt. The last event, the release of Alt, is left plain because Alt is
            // no longer down then.
            auto alt = [](platform::VideoEvent e) {
                e.key.alt = true;
                e.key.system = true;
                e.key.keyData |= platform::keydata::kAltContext;
                return e;
            };
            v.InjectEvent(alt(KeyEventOf(K::KeyDown, vk::Menu, kAltScanCode, false, false)));
            v.InjectEvent(alt(KeyEventOf(K::KeyDown, s.virtualKey, scan, false, false)));
            v.InjectEvent(alt(KeyEventOf(K::KeyUp, s.virtualKey, scan, false, false)));
            v.InjectEvent(KeyEventOf(K::KeyUp, vk::Menu, kAltScanCode, false, false));
            return;
        }
        case Op::Type:
            // The cast keeps bytes above 0x7F positive where char is signed: 0xE9 must arrive as
            // 233.
            for (char c : s.word) v.InjectEvent(CharEvent(static_cast<uint8_t>(c)));
            return;
        case Op::Enter:
        case Op::Escape:
        case Op::Backspace:
        case Op::Tab: {
            // The key, its character, its release.
            struct Plain {
                uint32_t key;
                uint8_t scan, ch;
            };
            const Plain k = s.op == Op::Enter    ? Plain{vk::Return, 0x1C, 13}
                            : s.op == Op::Escape ? Plain{vk::Escape, 0x01, 27}
                            : s.op == Op::Tab    ? Plain{vk::Tab, 0x0F, 9}
                                                 : Plain{vk::Back, 0x0E, 8};
            v.InjectEvent(KeyEventOf(K::KeyDown, k.key, k.scan, false, false));
            platform::VideoEvent e;
            e.kind = K::Char;
            e.ch = k.ch;
            v.InjectEvent(e);
            v.InjectEvent(KeyEventOf(K::KeyUp, k.key, k.scan, false, false));
            return;
        }
        case Op::Move:
            v.InjectEvent(MouseEvent(K::MouseMoved, at, platform::MouseButton::Left));
            return;
        case Op::Press:
        case Op::Release:
            // The pointer is moved first so that the button event falls on the window now under
            // it. A press leaves the button down until a release step, so a drag is written as
            // press, move and release.
            v.InjectEvent(MouseEvent(K::MouseMoved, at, platform::MouseButton::Left));
            v.InjectEvent(MouseEvent(s.op == Op::Press ? K::ButtonDown : K::ButtonUp, at, platform::MouseButton::Left));
            return;
        case Op::ShiftClick: {
            // The mouse events made here carry no Shift flag, so the click must lie between
            // Shift's press and its release for Shift to count as held.
            platform::VideoEvent down = KeyEventOf(K::KeyDown, vk::Shift, 0x2A, false, false);
            down.key.shift = true;
            v.InjectEvent(down);
            v.InjectEvent(MouseEvent(K::MouseMoved, at, platform::MouseButton::Left));
            v.InjectEvent(MouseEvent(K::ButtonDown, at, platform::MouseButton::Left));
            v.InjectEvent(MouseEvent(K::ButtonUp, at, platform::MouseButton::Left));
            v.InjectEvent(KeyEventOf(K::KeyUp, vk::Shift, 0x2A, false, false));
            return;
        }
        case Op::Click:
        case Op::Answer:
        case Op::RightClick:
        case Op::RightDouble:
        case Op::Double: {
            const bool left = s.op == Op::Click || s.op == Op::Answer || s.op == Op::Double;
            const platform::MouseButton b = left ? platform::MouseButton::Left : platform::MouseButton::Right;
            v.InjectEvent(MouseEvent(K::MouseMoved, at, b));
            // A double click is two full press and release pairs at the same point, queued
            // together so that no other step can come between them.
            const int presses = s.op == Op::RightDouble || s.op == Op::Double ? 2 : 1;
            for (int i = 0; i < presses; ++i) {
                v.InjectEvent(MouseEvent(K::ButtonDown, at, b));
                v.InjectEvent(MouseEvent(K::ButtonUp, at, b));
            }
            return;
        }
        default:
            return;
    }
}

void Advance(Runner& r) {
    // Clearing entered makes the next step take its own frame count. Each step passes here once,
    // so the closing line is logged once, when the last one is finished.
    ++r.pos;
    r.entered = false;
    if (r.pos == r.steps.size()) Log("the script is done (" + PlayerWords() + ")");
}

}  // namespace

bool Parse(const std::string& text, std::vector<Step>& out, std::string& error) {
    // out is empty on failure, so no half-read script can be played. The number counts blank and
    // comment lines too, and so matches what an editor shows.
    out.clear();
    std::istringstream in(text);
    std::string line;
    int32_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        // '#' starts a comment only as the first character that is not blank; later in a line it
        // belongs to the text, as in "say #1".
        if (first == std::string::npos || line[first] == '#') continue;
        // The loop variable is unsigned so that UTF-8 bytes from 0x80 up are let through; as
        // signed characters they would be below 0x20 and refused.
        for (unsigned char c : line)
            if ((c < 0x20 && c != '\t') || c == 0x7F) {
                error = "line " + std::to_string(number) + ": a control character";
                out.clear();
                return false;
            }
        Step s;
        s.line = number;
        // The trimmed line is kept for the log and is also what ParseLine reads, so messages show
        // the words without their indentation.
        s.text = RestAfter(line, 0);
        std::string why;
        if (!ParseLine(s.text, s, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            out.clear();
            return false;
        }
        out.push_back(std::move(s));
    }
    return true;
}

bool Load(const std::string& path, std::vector<Step>& out, std::string& error) {
    std::string text;
    int code = 0;
    std::FILE* f = platform::fs::OpenRegularFile(path, "rb", &code);
    if (!f) {
        error = "the input script '" + path + "' cannot be read" +
                (code ? " (" + platform::fs::ErrorText(code) + ")" : std::string());
        return false;
    }
    char buffer[4096];
    // Reading stops soon after the limit is passed, so a huge file is not taken into memory. At
    // most one buffer goes beyond it, which is enough for the test below to refuse the file; a
    // file of exactly the limit is accepted.
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= kMaxFileBytes) text.append(buffer, n);
    std::fclose(f);
    if (text.size() > kMaxFileBytes) {
        error = "the input script '" + path + "' is larger than 64 KB";
        return false;
    }
    if (!Parse(text, out, error)) {
        error = "the input script '" + path + "': " + error;
        return false;
    }
    return true;
}

// A script that opens with a step of the intro movie plays from the movie's pump at once: the
// pictures of the frame just shown, then the input it makes (the pump takes that next).
void RunFromIntro() {
    Run(true);
    Run(false);
}

bool IsMovieStep(const Step& s) {
    // Start asks this of the first step only. A press of space counts because that key ends the
    // intro movie, so a script may open with it and no wait before.
    return s.op == Op::WaitMovieFrame || s.op == Op::WaitMovieEnded || s.op == Op::WaitAviFrame ||
           (s.op == Op::Key && s.virtualKey == vk::Space);
}

void Start(std::vector<Step> steps, ShotWriter writeShot) {
    Runner& r = R();
    // A fresh Runner drops all state of an earlier script. The hook is set on each start, to null
    // when the script does not open with a movie step, so one left by an earlier script is taken
    // away. The traces are not started here; Run does that on its first pass that may play.
    r = Runner{};
    r.active = true;
    r.steps = std::move(steps);
    r.writeShot = writeShot;
    const bool intro = !r.steps.empty() && IsMovieStep(r.steps.front());
    if (intro) r.beforeWorld = true;
    SetIntroPumpHook(intro ? &RunFromIntro : nullptr);
}

// Has to come after Start, which resets the flag.
void AllowBeforeWorld() { R().beforeWorld = true; }

void Stop() {
    // The hook goes first so that the movie's pump does not call into a script that is being
    // cleared. Afterwards active is false, and Run and OnAviFrame return at once.
    SetIntroPumpHook(nullptr);
    WalkTrace::Stop();
    SpeechTrace::Stop();
    R() = Runner{};
}
bool Active() { return R().active; }
// False when no script is loaded. A script without steps is done as soon as it is started.
bool Done() { return R().active && R().pos >= R().steps.size(); }
size_t Position() { return R().pos; }

void Run(bool atPresent) {
    // One pass plays as many steps as it can. It ends at a wait that is not met, at a shot outside
    // a shown frame, at input during one, or after one input step. For "wait frames 1", "shot a",
    // "key up" a frame pass meets the wait and takes the picture, and the next tick pass sends the
    // key.
    Runner& r = R();
    if (!r.active) return;
    // The script starts once the world shows, or at the character-creation screens (handed over by
    // the unattended driver, or the appearance screen standing).
    if ((!CApp::state().inWorld || !pPlayerObject) && !r.beforeWorld && !Appearance()) return;
    // Done on the first pass that gets this far, not in Start, so the traces and the first log
    // line belong to the moment the script really begins.
    if (!r.started) {
        r.started = true;
        WalkTrace::Start();
        SpeechTrace::Start();
        Log("the script starts: " + std::to_string(r.steps.size()) + " steps (" + PlayerWords() + ")");
    }
    // Frames are counted from the script's start on, before the steps are looked at, so a wait
    // that began earlier sees this frame in the same pass.
    if (atPresent)
        ++r.framesShown;
    else
        WalkTrace::Look();  // the trace goes on after the last step
    if (r.pos >= r.steps.size()) return;
    while (r.pos < r.steps.size()) {
        const Step& s = r.steps[r.pos];
        // The frame count is taken the first time the step is looked at and kept over later
        // passes. A "wait frames" reached during a frame pass does not count that frame, because
        // framesShown was raised before.
        if (!r.entered) {
            r.entered = true;
            r.framesAtEntry = r.framesShown;
        }
        if (IsWait(s.op)) {
            // Nothing here limits how long a wait may stand; the step is simply tried again on the
            // next pass.
            if (!Met(s, r)) return;
            Log(LineWords(s) + " is met (" + PlayerWords() + ")");
            Advance(r);
            continue;
        }
        if (s.op == Op::Say) {
            Log(LineWords(s));
            Advance(r);
            continue;
        }
        if (s.op == Op::Shot) {
            if (!atPresent) return;  // taken of the next frame shown
            // The writer returns the file's name, or an empty string when nothing was written. A
            // picture that fails is logged and does not stop the script.
            const std::string file = r.writeShot ? r.writeShot(s.word) : std::string();
            // Of the intro, the frame the picture holds: a late frame is passed unshown.
            const std::string movie = MainWindowState().introPlaying
                                          ? "movie frame on the screen " + std::to_string(IntroMovieFrameOnScreen()) + ", "
                                          : std::string();
            Log(LineWords(s) + ": " + (file.empty() ? "no picture written" : file) + " (" + movie + PlayerWords() +
                ")");
            Advance(r);
            continue;
        }
        if (s.op == Op::Setting) {
            // The setting changes directly, without an event, so the steps after it may follow in
            // the same pass.
            g_settings.UnicodeSpeech = s.x != 0;
            Log(LineWords(s));
            Advance(r);
            continue;
        }
        // Input is made only at the end of a tick: the main loop hands the events to the windows
        // before the next tick, and the next step looks at the state only after that.
        if (atPresent) return;
        Point at;
        std::string why;
        // Lists the actions that need no place. A new one without a place has to be added, or
        // ClientPoint would be asked for its point and the step could be skipped.
        const bool mouse = s.op != Op::Key && s.op != Op::AltKey && s.op != Op::Type && s.op != Op::Enter &&
                           s.op != Op::Escape && s.op != Op::Backspace && s.op != Op::Tab;
        // A place that cannot be found does not hold the script: the step is logged as skipped and
        // the next one is tried in the same pass. A script that needs a window or mobile should
        // wait for it first.
        if (mouse && !ClientPoint(s, at, why)) {
            Log(LineWords(s) + ": skipped, " + why);
            Advance(r);
            continue;
        }
        Inject(s, at);
        Log(LineWords(s) + (mouse ? " at " + std::to_string(at.x) + "," + std::to_string(at.y) : std::string()) + " (" +
            PlayerWords() + ")");
        // The step is passed before the return, so the next pass starts at the one after it, and
        // at most one input step is made per pass.
        Advance(r);
        return;
    }
}

void OnAviFrame(uint32_t framesShown) {
    Runner& r = R();
    if (!r.active) return;
    // The caller gives the total shown so far, so it is stored and not added up. It must be set
    // before the passes below, which test "wait avi-frame" against it.
    r.aviFrames = framesShown;
    Run(true);   // pictures of the frame shown
    Run(false);  // then the input, taken by the movie's loop
}

}  // namespace InputScript
