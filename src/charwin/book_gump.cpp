/*
 * Shows a book as two facing pages, lets the player edit it and trades its text with the server.
 * The text lives in page records; a BookEditor moves a caret through them, wraps by font width and
 * carries overflow to later lines and pages. The window turns clicks and keys into editor calls
 * and redraws. Edits only mark records as changed, and SendChanges sends them when a page turns or
 * the window closes. A spread is an even number s showing pages s and s + 1, so spread 0 has the
 * title on the left and page 1 on the right.
 */
#include "charwin/book_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "audio/sound_manager.h"
#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/commerce_book_messages.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "world/obj.h"
#include "world/object_manager.h"

using namespace BookArt;

namespace {

constexpr int32_t kMaxWidth = kPageWidth;
// One place in each line's room is kept for the terminating zero.
constexpr size_t kMaxChars = BookPage::kLineRoom - 1;

void PlayThroughSoundManager(int32_t sound) { SoundManager::Play(sound, 0, 0, 0, 0, 0); }

// The game stream is up and the player is in the world (a lost connection ends the game phase).
bool ConnectedInWorld() { return g_clientSock && g_clientSock->isGamePhase() && CApp::state().inWorld; }

bool Send(const uint8_t* message, size_t length) {
    return length > 0 && g_clientSock && g_clientSock->sendPacket(message, length);
}

}  // namespace

// Returns a reference, so a caller can put another player in place; the window's sounds go through
// it.
BookSoundFn& BookSoundPlayer() {
    static BookSoundFn player = PlayThroughSoundManager;
    return player;
}

// ---- page records ----

std::string_view BookPage::Line(int32_t line) const {
    // The result is a view into the record that ends at the first zero. Copy it if the line may be
    // rewritten while it is in use. A line out of range reads as empty.
    if (line < 0 || line >= kLines) return {};
    const auto& l = lines[size_t(line)];
    return std::string_view(l.data(), strnlen(l.data(), kLineRoom - 1));
}

// Cuts the text to the room and zeroes the rest, so a terminator follows and nothing of a longer
// old text remains. The text must not come from the same line, since memcpy allows no overlap.
// Neither lineCount nor changed is touched; callers see to both.
void BookPage::SetLine(int32_t line, std::string_view text) {
    if (line < 0 || line >= kLines) return;
    auto& l = lines[size_t(line)];
    const size_t n = std::min(text.size(), kLineRoom - 1);
    if (n) std::memcpy(l.data(), text.data(), n);
    std::memset(l.data() + n, 0, kLineRoom - n);
}

// Leaves changed as it was; ReceivePage resets it separately.
void BookPage::Clear() {
    lineCount = 0;
    for (auto& l : lines) l.fill(0);
}

// A page without a record reads as one shared empty page and the map stays as it is. The editor
// reads through std::as_const to get this version, so that looking at a page makes no record.
const BookPage& BookPages::operator[](size_t i) const {
    static const BookPage kEmpty{};
    const BookPage* p = Find(i);
    return p ? *p : kEmpty;
}

const BookPage* BookPages::Find(size_t i) const {
    auto it = records_.find(i);
    return it == records_.end() ? nullptr : &it->second;
}

void BookPages::Reset(size_t count) {
    count_ = count;
    records_.clear();
}

// ---- the editor ----

BookEditor::BookEditor(BookPages& pages, int32_t lines)
    : linesPerPage(std::clamp(lines, 1, BookPage::kLines)), pages_(pages) {}

namespace {

// Where the line must be cut for the width (FindWrapPoint's answer: -1 when it fits). The wrap
// search runs to the terminator, so the text is copied behind one first.
int32_t WrapIndex(std::string_view text) {
    // Room for four lines. Longer text is searched only as far as the copy goes, which is enough
    // because a cut never lies beyond the first line's room.
    char copy[4 * BookPage::kLineRoom];
    const size_t n = std::min(text.size(), sizeof copy - 1);
    if (n) std::memcpy(copy, text.data(), n);
    copy[n] = 0;
    return FontManager::FindWrapPoint(kFont, copy, kMaxWidth);
}

// The cut of an over-long line from its wrap index: after the last blank that fits (the blank
// staying on the line, even when it is the blank that passes the width), else after the last
// character that fits, never past 79 characters and never the whole text, unless what passes
// the width is the one blank at its end.
size_t CutAt(std::string_view text, int32_t wrapIndex) {
    size_t cut = kMaxChars;
    bool blankKept = false;
    if (wrapIndex >= 0) {
        // The index is that of the last character kept, so the cut is one more: index 9 keeps 10
        // characters, or 11 when the next one is a blank.
        cut = size_t(wrapIndex) + 1;
        if (cut < text.size() && text[cut] == ' ') ++cut, blankKept = true;
    }
    // Holds back at least one character for the next line, so wrapping moves on: 12 characters
    // with a cut of 12 are cut at 11. A kept blank lifts this limit, and a cut equal to the whole
    // length then tells callers that the line may stay.
    const size_t most = blankKept ? text.size() : text.size() > 1 ? text.size() - 1 : 1;
    return std::clamp<size_t>(cut, 1, std::min(kMaxChars, most));
}

}  // namespace

bool BookEditor::Fits(std::string_view text) {
    if (text.size() > kMaxChars) return false;
    const int32_t wrap = WrapIndex(text);
    return wrap < 0 || CutAt(text, wrap) >= text.size();  // or only its last blank passes the width
}

// Meant for text that does not fit. For 5 characters that do fit it still answers 4, since CutAt
// holds the last one back.
size_t BookEditor::CutPoint(std::string_view text) { return CutAt(text, WrapIndex(text)); }

// Reads without making a record: a page outside the book or never touched has 0 lines. The cap
// keeps loops over the count inside the record's lines.
int32_t BookEditor::Count(int32_t page) const {
    if (page < 0 || page >= Pages()) return 0;
    const BookPage* p = std::as_const(pages_).Find(size_t(page));
    return p ? std::min<int32_t>(p->lineCount, BookPage::kLines) : 0;
}

// A page can hold more lines than the window has room for, so what concerns visible lines uses
// this and not Count.
int32_t BookEditor::Shown(int32_t page) const { return std::min(Count(page), linesPerPage); }

std::string BookEditor::Get(int32_t page, int32_t line) const {
    if (page < 0 || page >= Pages() || line < 0 || line >= Count(page)) return {};
    return std::string(std::as_const(pages_)[size_t(page)].Line(line));
}

// Does not raise the line count, so a new line also needs SetCount.
void BookEditor::Set(int32_t page, int32_t line, std::string_view text) {
    if (page < 0 || page >= Pages()) return;
    pages_[size_t(page)].SetLine(line, text);
    pages_[size_t(page)].changed = 1;
}

// Changes only the number. Text beyond the new count stays in the record, which is why Insert and
// Enter empty a line they add.
void BookEditor::SetCount(int32_t page, int32_t count) {
    if (page < 0 || page >= Pages()) return;
    // The editor grows a page only up to the lines it shows; a page the server filled further
    // keeps its lines.
    pages_[size_t(page)].lineCount = uint16_t(std::clamp(count, 0, BookPage::kLines));
    pages_[size_t(page)].changed = 1;
}

// Stores the text in the line, puts what does not fit in front of the next line's text and treats
// that line the same way, until one fits. The guard bounds the passes by the number of lines the
// book can hold.
void BookEditor::WrapFrom(int32_t page, int32_t line, std::string text) {
    for (int32_t guard = 0; guard <= Pages() * BookPage::kLines + 1; ++guard) {
        const int32_t wrap = WrapIndex(text);
        if (wrap < 0 && text.size() <= kMaxChars) break;
        const size_t cut = CutAt(text, wrap);
        if (cut >= text.size()) break;  // only the blank at its end passes the width: it stays
        std::string rest = text.substr(cut);
        text.resize(cut);
        // Worked out before page and line move on. With a cut at 10, a caret at column 12 goes to
        // column 2 of the next line, and one at column 10 to column 0.
        const bool caretMoves = caret.page == page && caret.line == line && size_t(caret.column) >= cut;
        int32_t nextPage = page, nextLine = line + 1;
        // The rest goes to the next line if there is one, else to a new line while the page has
        // room, else to the top of the next page.
        if (line + 1 < Count(page)) {
            rest += Get(page, line + 1);
        } else if (Count(page) < linesPerPage) {
            SetCount(page, Count(page) + 1);
        } else if (page + 1 < Pages()) {
            nextPage = page + 1;
            nextLine = 0;
            if (Count(nextPage) == 0)
                SetCount(nextPage, 1);
            else
                rest += Get(nextPage, 0);
        } else {
            // The last page is full: what does not fit is lost.
            Set(page, line, text);
            if (caretMoves) caret = {page, line, int32_t(text.size())};
            return;
        }
        Set(page, line, text);
        if (caretMoves) caret = {nextPage, nextLine, caret.column - int32_t(cut)};
        page = nextPage;
        line = nextLine;
        text = std::move(rest);
    }
    Set(page, line, text);
}

// Puts the text in as a new line and shifts the later ones down. A full page hands its last line
// to the top of the next page, and so on until a page with room takes it. The caret is left to the
// caller.
void BookEditor::InsertLine(int32_t page, int32_t at, std::string text) {
    while (page >= 0 && page < Pages()) {
        BookPage& p = pages_[size_t(page)];
        const int32_t count = Count(page);
        std::string overflow;
        if (count < linesPerPage) {
            for (int32_t l = count; l > at; --l) p.SetLine(l, p.Line(l - 1));
            p.SetLine(at, text);
            SetCount(page, count + 1);
            return;
        }
        // Full (or holding more than it shows): its last line goes on, so the text keeps its order.
        if (at >= count) {
            overflow = std::move(text);
        } else {
            // Copied before the shift, because Line gives only a view of what is about to be
            // overwritten.
            overflow = std::string(p.Line(count - 1));
            for (int32_t l = count - 1; l > at; --l) p.SetLine(l, p.Line(l - 1));
            p.SetLine(at, text);
        }
        // SetLine does not mark the page, and as the count stays the same no SetCount does it
        // either.
        p.changed = 1;
        if (page + 1 >= Pages()) return;  // the last page's last line is dropped
        ++page;
        at = 0;
        text = std::move(overflow);
    }
}

// Takes a line out and, if the page was full, pulls up the first line of the next page, going on
// while the page drawn from was full too. With 8 lines to a page, pages of 8, 8 and 3 lines end as
// 8, 8 and 2.
void BookEditor::RemoveLine(int32_t page, int32_t at) {
    if (page < 0 || page >= Pages() || at < 0 || at >= Count(page)) return;
    // Asked before the removal lowers the count. A page that already had room takes nothing from
    // the next one.
    bool wasFull = Count(page) == linesPerPage;
    {
        BookPage& p = pages_[size_t(page)];
        const int32_t count = Count(page);
        for (int32_t l = at; l + 1 < count; ++l) p.SetLine(l, p.Line(l + 1));
        p.SetLine(count - 1, {});
        SetCount(page, count - 1);
    }
    while (wasFull && page + 1 < Pages() && Count(page + 1) > 0) {
        BookPage& p = pages_[size_t(page)];
        BookPage& next = pages_[size_t(page + 1)];
        const int32_t count = Count(page);
        p.SetLine(count, next.Line(0));
        SetCount(page, count + 1);
        wasFull = Count(page + 1) == linesPerPage;
        const int32_t nextCount = Count(page + 1);
        for (int32_t l = 0; l + 1 < nextCount; ++l) next.SetLine(l, next.Line(l + 1));
        next.SetLine(nextCount - 1, {});
        SetCount(page + 1, nextCount - 1);
        ++page;
    }
}

// Appends a line to the one before it, which may be on the previous page, and puts the caret at
// the seam: "abc" joined with "def" leaves it at column 3.
void BookEditor::Join(int32_t toPage, int32_t toLine, int32_t page, int32_t line) {
    const std::string head = Get(toPage, toLine);
    const std::string joined = head + Get(page, line);
    const int32_t joinColumn = int32_t(head.size());
    if (Fits(joined)) {
        Set(toPage, toLine, joined);
        RemoveLine(page, line);
        caret = {toPage, toLine, joinColumn};
        return;
    }
    // Too wide to fit: the start stays above and the remainder replaces the lower line, so no line
    // is removed. With 30 characters above, a cut at 35 leaves the caret there at column 30, a cut
    // at 26 puts it at column 4 below.
    const size_t cut = CutPoint(joined);
    Set(toPage, toLine, std::string_view(joined).substr(0, cut));
    caret = size_t(joinColumn) < cut ? Caret{toPage, toLine, joinColumn} : Caret{page, line, joinColumn - int32_t(cut)};
    // Comes after the caret is set, since WrapFrom may have to carry it further.
    WrapFrom(page, line, joined.substr(cut));
}

void BookEditor::Insert(char ch) {
    const int32_t page = caret.page;
    if (page < 0 || page >= Pages()) return;
    // The caret may stand on the empty line after the last. Typing there makes that line, unless
    // the page is full.
    if (caret.line >= Count(page)) {
        if (Count(page) >= linesPerPage) return;
        caret.line = Count(page);
        SetCount(page, Count(page) + 1);
        Set(page, caret.line, {});
        caret.column = 0;
    }
    BookPage& record = pages_[size_t(page)];
    const std::string_view old = record.Line(caret.line);
    const size_t column = std::min<size_t>(size_t(std::max(caret.column, 0)), old.size());
    record.changed = 1;
    // Most keys leave the line within its room and width: the record is written in place.
    if (old.size() + 1 <= kMaxChars) {
        // Built in a local buffer, because old is a view of the very line that SetLine will
        // overwrite. The buffer also gives FindWrapPoint the terminator it needs.
        char line[BookPage::kLineRoom + 1];
        std::memcpy(line, old.data(), column);
        line[column] = ch;
        std::memcpy(line + column + 1, old.data() + column, old.size() - column);
        line[old.size() + 1] = 0;
        const std::string_view grown(line, old.size() + 1);
        const int32_t wrap = FontManager::FindWrapPoint(kFont, line, kMaxWidth);
        const size_t cut = wrap < 0 ? grown.size() : CutAt(grown, wrap);
        if (cut >= grown.size()) {  // it fits, or only the blank at its end passes the width
            record.SetLine(caret.line, grown);
            caret.column = int32_t(column) + 1;
            return;
        }
        // The book's last line, full: what passes its end is lost at once.
        if (page + 1 == Pages() && Count(page) == linesPerPage && caret.line == linesPerPage - 1 && column >= cut) {
            // Taken only when the new character falls beyond the cut. Typed before it, the
            // character goes through WrapFrom, which drops the end of the line instead.
            record.SetLine(caret.line, grown.substr(0, cut));
            caret.column = int32_t(cut);
            return;
        }
    }
    std::string text(old);
    text.insert(column, 1, ch);
    // WrapFrom compares the caret with the cut, so it must already stand behind the new character.
    caret.column = int32_t(column) + 1;
    WrapFrom(page, caret.line, std::move(text));
}

// Splits the line at the caret: "hello world" at column 6 keeps "hello " and puts "world" on a new
// line below.
void BookEditor::Enter() {
    const int32_t page = caret.page;
    if (page < 0 || page >= Pages()) return;
    if (caret.line >= Count(page)) {
        if (Count(page) >= linesPerPage) return;
        caret.line = Count(page);
        SetCount(page, Count(page) + 1);
        Set(page, caret.line, {});
    }
    const std::string text = Get(page, caret.line);
    const size_t column = std::min<size_t>(size_t(std::max(caret.column, 0)), text.size());
    Set(page, caret.line, std::string_view(text).substr(0, column));
    InsertLine(page, caret.line + 1, text.substr(column));
    const int32_t line = caret.line + 1;
    // When the split was on the page's last line, InsertLine has put the tail at the top of the
    // next page, and the caret follows it there. On the last page it stays on the last line.
    if (line < linesPerPage)
        caret = {page, line, 0};
    else if (page + 1 < Pages())
        caret = {page + 1, 0, 0};
    else
        caret = {page, linesPerPage - 1, 0};
}

// Past the last line it only moves the caret, within a line it erases one character, and at column
// 0 it joins the line to the one before, across a page break if need be.
void BookEditor::Backspace() {
    const int32_t page = caret.page;
    if (page < 0 || page >= Pages()) return;
    if (caret.line >= Count(page)) {
        // On the line after the last: to the end of the last line (or of the previous page).
        if (Count(page) > 0) {
            caret = {page, Count(page) - 1, int32_t(Get(page, Count(page) - 1).size())};
        } else if (page > 0) {
            // Uses Shown and not Count, so the caret lands on a line the player can see.
            const int32_t last = std::max(Shown(page - 1) - 1, 0);
            caret = {page - 1, last, int32_t(Get(page - 1, last).size())};
        }
        return;
    }
    if (caret.column > 0) {
        std::string text = Get(page, caret.line);
        const size_t column = std::min<size_t>(size_t(caret.column), text.size());
        if (column > 0) text.erase(column - 1, 1);
        Set(page, caret.line, text);
        caret.column = int32_t(column) - 1;
        // A page left with one empty line counts as having none. The next Backspace then takes the
        // first branch and goes to the page before.
        if (Count(page) == 1 && text.empty()) SetCount(page, 0);
        return;
    }
    if (caret.line > 0) {
        Join(page, caret.line - 1, page, caret.line);
    } else if (page > 0) {
        // A page without lines offers nothing to join to, so it first gets an empty one.
        if (Count(page - 1) == 0) {
            SetCount(page - 1, 1);
            Set(page - 1, 0, {});
        }
        Join(page - 1, Count(page - 1) - 1, page, 0);
    }
    // page still names the page where the key was pressed, though Join may have moved the caret
    // off it. The rule for a single empty line holds here too.
    if (Count(page) == 1 && Get(page, 0).empty()) SetCount(page, 0);
}

// Moves the caret over the next character, line end or page end and lets Backspace remove it, so
// both keys share one set of rules.
void BookEditor::Delete() {
    const int32_t page = caret.page;
    if (page < 0 || page >= Pages() || caret.line >= Count(page)) return;
    if (size_t(caret.column) < Get(page, caret.line).size()) {
        ++caret.column;
    } else if (caret.line + 1 < Count(page)) {
        caret = {page, caret.line + 1, 0};
    } else if (page + 1 < Pages() && Count(page + 1) > 0) {
        // The end of a page's last line takes the next page's first line up.
        caret = {page + 1, 0, 0};
    } else {
        return;  // nothing after the caret
    }
    Backspace();
}

// Brings the caret to a valid place after a page change. The empty line after the last is allowed
// while there is room: with 8 lines to a page, 3 used lines allow 0 to 3, and 8 allow 0 to 7.
void BookEditor::CutColumn() {
    caret.line = std::clamp(caret.line, 0, std::max(std::min(Count(caret.page), linesPerPage - 1), 0));
    caret.column = std::clamp(caret.column, 0, int32_t(Get(caret.page, caret.line).size()));
}

void BookEditor::Left() {
    if (caret.column > 0) {
        --caret.column;
    } else if (caret.line > 0) {
        --caret.line;
        caret.column = int32_t(Get(caret.page, caret.line).size());
    }
}

// Goes from the end of a line to the next, or to the empty line after the last if the page has
// room. Like Left, it does not leave the page.
void BookEditor::Right() {
    if (size_t(caret.column) < Get(caret.page, caret.line).size()) {
        ++caret.column;
    } else if (caret.line + 1 < Shown(caret.page) ||
               (caret.line + 1 == Shown(caret.page) && Shown(caret.page) < linesPerPage)) {
        caret = {caret.page, caret.line + 1, 0};
    }
}

// Indexes count from 0 and page numbers from 1, so an even index is a right page: index 2 is page
// 3, beside index 1, page 2. Index 0 faces the title and has no page to its left.
void BookEditor::Up() {
    if (caret.line > 0) {
        --caret.line;
    } else if (caret.page % 2 == 0 && caret.page >= 2) {
        // From the right page's first line to the left page of the same spread.
        caret.page -= 1;
        const int32_t count = Count(caret.page);
        caret.line = count < linesPerPage ? count : linesPerPage - 1;
    }
    caret.column = std::min<int32_t>(caret.column, int32_t(Get(caret.page, caret.line).size()));
}

// An odd index is a left page, so from its last line the caret crosses to the top of the right
// page and keeps its column as far as that line reaches.
void BookEditor::Down() {
    const int32_t count = Shown(caret.page);
    if (caret.line + 1 < count || (caret.line + 1 == count && count < linesPerPage)) {
        ++caret.line;
    } else if (caret.page % 2 == 1 && caret.page + 1 < Pages()) {
        caret = {caret.page + 1, 0, caret.column};
    }
    caret.column = std::min<int32_t>(caret.column, int32_t(Get(caret.page, caret.line).size()));
}

// The first press goes to the top line, and a press from there to the page before. PageDown does
// the same with the last shown line.
void BookEditor::PageUp() {
    if (caret.line != 0) {
        caret.line = 0;
    } else if (caret.page > 0) {
        // Right page to the left one; left page to the right page of the spread before.
        caret.page -= 1;
    }
    CutColumn();
}

void BookEditor::PageDown() {
    const int32_t last = std::max(Shown(caret.page) - 1, 0);
    if (caret.line != last) {
        caret.line = last;
    } else if (caret.page + 1 < Pages()) {
        caret.page += 1;
        caret.line = std::max(Shown(caret.page) - 1, 0);
    }
    CutColumn();
}

// Takes any position and clamps the page first, since the limit of the line depends on the page
// and that of the column on the line.
void BookEditor::Place(int32_t page, int32_t line, int32_t column) {
    caret.page = std::clamp(page, 0, std::max(Pages() - 1, 0));
    caret.line = line;
    caret.column = column;
    const int32_t count = Count(caret.page);
    caret.line = std::clamp(caret.line, 0, std::min(count, linesPerPage - 1));
    caret.column = std::clamp(caret.column, 0, int32_t(Get(caret.page, caret.line).size()));
}

// True means that the key was taken, even if it changed nothing.
bool BookEditor::Key(uint32_t key) {
    namespace ic = InputControl;
    switch (key) {
        case ic::kBackspace: Backspace(); return true;
        case ic::kEnter: Enter(); return true;
        case ic::kKeyDelete: Delete(); return true;
        case ic::kKeyHome: caret.column = 0; return true;
        case ic::kKeyEnd: caret.column = int32_t(Get(caret.page, caret.line).size()); return true;
        case ic::kKeyLeft: Left(); return true;
        case ic::kKeyRight: Right(); return true;
        case ic::kKeyUp: Up(); return true;
        case ic::kKeyDown: Down(); return true;
        case ic::kNavBase + 0x21: PageUp(); return true;
        case ic::kNavBase + 0x22: PageDown(); return true;
        default: break;
    }
    if (key < 32 || key > 255 || key == 127) return false;
    // A character the font cannot draw is refused here, before it enters the record.
    if (!FontManager::HasGlyph(kFont, int32_t(key))) return false;
    Insert(static_cast<char>(key));
    return true;
}

// ---- the window ----

CBookGump::CBookGump() {
    debugName = "book gump";
    frameCount = 0;
}

CBookGump::CBookGump(int32_t x_, int32_t y_, int32_t art_, CItemObj* book, std::string_view title_,
                     std::string_view author_, int32_t pageCount_, int32_t writable_, int32_t editable_)
    : CBookGump() {
    x = x_;
    y = y_;
    art = art_;
    turnSound = kSound;
    if (book) {
        setOwner(book);
        bookSerial = book->serial;
        // The item records two windows at most; with both places taken this one goes unrecorded.
        // OnClose gives the place back.
        if (!book->window1)
            book->window1 = handle();
        else if (!book->window2)
            book->window2 = handle();
    }
    const Size size = GetGumpSize(art);
    width = size.width;
    height = size.height;
    gumpArt = -art;  // the base hit test looks at the frame's pixels
    frameCount = 1;
    // Rounded up to a multiple of 8: a width of 410 gives 416.
    rowPitch = int32_t((int64_t(width) + 7) & ~int64_t(7));
    frames.resize(1);
    if (!size.empty() && width <= 0xFFFF && height <= 0xFFFF)
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    title = std::string(title_.substr(0, BookWire::kTitleRoom - 1));
    author = std::string(author_.substr(0, BookWire::kAuthorRoom - 1));
    pageCount = std::clamp(pageCount_, 0, 0xFFFF);
    writable = writable_ ? 1 : 0;
    editable = editable_ ? 1 : 0;
    if (auto info = FontManager::CalcInfo(kFont, "Aq")) {
        lineHeight = info->size.height;
        baseLine = info->baseLine;
    }
    // A record is made when its page is first shown, written or received.
    pages.Reset(writable ? size_t(pageCount) : 2);
    // Must follow the font lookup above, as LinesPerPage divides by lineHeight. The editor and
    // PaintPage have to agree on this number.
    editor.linesPerPage = LinesPerPage();

    const int32_t h = lineHeight > 0 ? lineHeight : 16;
    auto* titleControl = new CInputControlGump(38, 62, 0, 157, 2 * h + 8, InputControl::kText, 59, kFont, 0,
                                               Editable() ? 1 : 0, 0, 0);
    titleControl->wrapping = 1;
    titleControl->SetText(title.c_str());
    titleControl->Redraw();
    CGumpManager::AddGump(titleControl, this);
    titleField = titleControl->handle();
    auto* authorControl =
        new CInputControlGump(38, 156, 0, 157, h + 4, InputControl::kText, 29, kFont, 0, Editable() ? 1 : 0, 0, 0);
    authorControl->SetText(author.c_str());
    authorControl->Redraw();
    CGumpManager::AddGump(authorControl, this);
    authorField = authorControl->handle();

    Redraw();
    if (!writable) RequestSpread();
    BookSoundPlayer()(turnSound);
}

CBookGump::~CBookGump() = default;

void CBookGump::OnClose() {
    // Comes first, while the book item and the two text fields can still be read.
    SendChanges();
    if (turnSound) BookSoundPlayer()(turnSound);
    if (CItemObj* book = Book()) {
        // Only a place that holds this window's own handle is cleared, so another window on the
        // same book stays recorded.
        if (book->window1 == handle()) book->window1.reset();
        if (book->window2 == handle()) book->window2.reset();
    }
}

CItemObj* CBookGump::Book() const {
    CObj* o = owner();
    return o && o->IsDynamic() ? static_cast<CItemObj*>(o) : nullptr;
}

CBookGump* FindBookWindow(const CObj* book) {
    if (!book) return nullptr;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsBookGump() && !g->IsClosed() && !g->IsSpellbookGump() && g->owner() == book)
            return static_cast<CBookGump*>(g);
    return nullptr;
}

int32_t CBookGump::LinesPerPage() const {
    if (lineHeight <= 0) return BookPage::kLines;
    return std::clamp(kTextHeight / lineHeight, 1, BookPage::kLines);
}

// Gives the index of the left page's record, or -1 for none. In a writable book of 4 pages, spread
// 2 shows records 1 and 2, and spread 4 shows record 3 with nothing to its right. Other books use
// slot 0 here and slot 1 in RightRecord.
int32_t CBookGump::LeftRecord() const {
    if (spread == 0) return -1;
    if (writable) return spread - 1 < pageCount ? spread - 1 : -1;
    return spread <= pageCount ? 0 : -1;
}

int32_t CBookGump::RightRecord() const {
    if (writable) return spread < pageCount ? spread : -1;
    return spread + 1 <= pageCount ? 1 : -1;
}

BookPage* CBookGump::LeftPage() {
    const int32_t r = LeftRecord();
    return r >= 0 && size_t(r) < pages.size() ? &pages[size_t(r)] : nullptr;
}

BookPage* CBookGump::RightPage() {
    const int32_t r = RightRecord();
    return r >= 0 && size_t(r) < pages.size() ? &pages[size_t(r)] : nullptr;
}

// record is compared with the caret's page. Redraw passes -2 for a book that is not writable,
// which matches no caret.
void CBookGump::PaintPage(Bitmap16& frame, const BookPage* page, int32_t left, int32_t right, int32_t record) {
    if (!page || lineHeight <= 0) return;
    const Surface16 clip = frame.view().clipped({left, kTop, right + 1, kBottom + 1});
    const int32_t count = std::min<int32_t>(page->lineCount, LinesPerPage());
    for (int32_t k = 0; k < count; ++k) {
        const int32_t top = kTop + k * lineHeight;
        if (top + lineHeight > kBottom) break;
        const std::string line(page->Line(k));
        FontManager::DrawString({left, top + baseLine}, kFont, kTextColour, line.c_str(), clip);
    }
    if (CGumpManager::GetFocus() == this && Editable() && editor.caret.page == record &&
        editor.caret.line < LinesPerPage()) {  // a caret on a line the page does not show is not drawn
        const BookEditor::Caret c = editor.caret;
        if (c.line < count) {
            const std::string line(page->Line(c.line));
            const int32_t cx = left + FontManager::GetStringWidth(kFont, c.column, line.c_str());
            FontManager::DrawString({cx, kTop + c.line * lineHeight + baseLine + 4}, kFont, kCaretColour, "_",
                                    frame.view());
        } else {
            // Beyond the last line there is no text to measure, so the caret stands at the left
            // edge.
            FontManager::DrawString({left, lineHeight * c.line + baseLine + 36}, kFont, kCaretColour, "_",
                                    frame.view());
        }
    }
}

void CBookGump::Redraw() {
    ++redraws;
    if (frames.empty() || !frames[0]) return;
    Bitmap16& frame = *frames[0];
    // The book's art with the corners of this spread, composed when they change (a key redraws
    // only the pages over it).
    const int32_t corners = (spread != 0 ? 1 : 0) | (spread + 1 < pageCount ? 2 : 0);
    // Bit 1 stands for the corner that leads back, bit 2 for the one that leads on. With 4 pages,
    // spread 0 gives 2, spread 2 gives 3 and spread 4 gives 1.
    if (corners != backgroundCorners_ || background_.width != frame.width || background_.height != frame.height) {
        background_ = Bitmap16(frame.width, frame.height);
        const Surface16 under = background_.view();
        DrawGump(CopyPixels, art, under, {0, 0});
        if (corners & 1) DrawGump(CopyPixels, art + 1, under, {0, 0});
        if (corners & 2) DrawGump(CopyPixels, art + 2, under, {width - GetGumpSize(art + 2).width, 0});
        backgroundCorners_ = corners;
    }
    // Copying the composed art over the frame removes the old text and caret.
    frame.pixels = background_.pixels;
    const Surface16 view = frame.view();
    const int32_t b = baseLine;
    if (spread == 0 && !LeftPage()) {
        FontManager::DrawString({78, 32 + b}, kFont, kLabelColour, "TITLE", view);
        FontManager::DrawString({88, 132 + b}, kFont, kLabelColour, "by", view);
    }
    PaintPage(frame, LeftPage(), kLeftX, kLeftRight, writable ? LeftRecord() : -2);
    PaintPage(frame, RightPage(), kRightX, kRightRight, writable ? RightRecord() : -2);
    int32_t numberBase = 0;
    if (auto info = FontManager::CalcInfo(kNumberFont, "0")) numberBase = info->baseLine;
    auto number = [&](int32_t page, int32_t centre) {
        // Spread 0 asks for number 0 on the left, and the last spread may ask for one past the
        // end; both are skipped.
        if (page < 1 || page > pageCount) return;
        char text[16];
        std::snprintf(text, sizeof text, "%d", page);
        const int32_t w = FontManager::GetStringWidth(kNumberFont, int32_t(std::strlen(text)), text);
        FontManager::DrawString({centre - w / 2, 202 + numberBase}, kNumberFont, kLabelColour, text, view);
    };
    number(spread, 116);
    number(spread + 1, 302);
}

void CBookGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }

// The fields are hidden and not deleted, because SendChanges reads the title and author from them
// on later spreads too.
void CBookGump::ShowFields(bool shown) {
    for (const GumpHandle& h : {titleField, authorField})
        if (CGump* g = h.get()) g->visible = shown ? 1 : 0;
}

// Page numbers count from 1. One outside the book is dropped quietly, so RequestSpread need not
// check whether a right page exists.
void CBookGump::RequestPage(int32_t pageNumber) {
    if (pageNumber < 1 || pageNumber > pageCount || !Book()) return;
    uint8_t message[16];
    Send(message, PacketManager::buildBookPagesRequest(message, sizeof message, bookSerial, uint16_t(pageNumber)));
}

void CBookGump::RequestSpread() {
    if (spread == 0) {
        RequestPage(1);
        return;
    }
    RequestPage(spread);
    RequestPage(spread + 1);
}

void CBookGump::TurnTo(int32_t newSpread) {
    // Edits go out on each turn, before the spread or the records change.
    SendChanges();
    BringToFront(this, 1);
    newSpread = std::clamp(newSpread, 0, std::max(LastSpread(), 0));
    // Keeps the spread even: 5 becomes 4.
    newSpread &= ~1;
    if (turnSound) BookSoundPlayer()(turnSound);
    if (newSpread == spread) return;
    spread = newSpread;
    ShowFields(spread == 0);
    if (!writable) {
        // The two slots now stand for other pages, so the old text must not show while the answers
        // are on their way.
        for (BookPage& p : pages) p.Clear();
        RequestSpread();
    }
    Redraw();
}

void CBookGump::NextPage() {
    if (spread + 1 < pageCount) TurnTo(spread + 2);
}

void CBookGump::PreviousPage() {
    if (spread != 0) TurnTo(spread - 2);
}

// The corners are tested as whole rectangles, under the same conditions on spread and pageCount by
// which Redraw draws them.
void CBookGump::OnSingleClick(int32_t px, int32_t py) {
    const Size back = GetGumpSize(art + 1), forward = GetGumpSize(art + 2);
    if (spread != 0 && px >= 0 && py >= 0 && px < back.width && py < back.height)
        PreviousPage();
    else if (spread + 1 < pageCount && px >= width - forward.width && py >= 0 && py < forward.height)
        NextPage();
}

void CBookGump::OnDoubleClick(int32_t px, int32_t py) {
    const Size back = GetGumpSize(art + 1), forward = GetGumpSize(art + 2);
    if (spread != 0 && px >= 0 && py >= 0 && px < back.width && py < back.height)
        TurnTo(0);
    else if (spread + 1 < pageCount && px >= width - forward.width && py >= 0 && py < forward.height)
        TurnTo(LastSpread());
}

void CBookGump::SendChanges() {
    if (!writable || !Book()) return;
    bool any = headerChanged != 0;
    for (const BookPage& p : pages) any = any || p.changed;
    if (!any) return;
    if (!ConnectedInWorld()) {
        MVReport::warning("CBookGump::SendChanges: not connected in the world; the changes of book 0x%08x are lost.\n",
                          unsigned(bookSerial));
        // With the flags cleared, the same loss is reported once and not again at each later turn.
        headerChanged = 0;
        for (BookPage& p : pages) p.changed = 0;
        return;
    }
    if (headerChanged) {
        // What the player typed is in the input controls, so the members are refreshed from them
        // before the message is built.
        if (CGump* g = titleField.get(); g && g->IsInputControlGump())
            title = static_cast<CInputControlGump*>(g)->text();
        if (CGump* g = authorField.get(); g && g->IsInputControlGump())
            author = static_cast<CInputControlGump*>(g)->text();
        title.resize(std::min(title.size(), BookWire::kTitleRoom - 1));
        author.resize(std::min(author.size(), BookWire::kAuthorRoom - 1));
        uint8_t titleBytes[PacketManager::kBookTitleWidth] = {};
        std::memcpy(titleBytes, title.data(), title.size());
        uint8_t message[BookWire::kHeaderSize];
        Send(message, PacketManager::buildBookHeader(message, sizeof message, bookSerial, titleBytes, author.c_str()));
        headerChanged = 0;
    }
    // Each changed record goes in a message of its own, under its index + 1 as page number. lines
    // points into the record, so it must stay unaltered until the message is built.
    for (auto& [r, p] : pages.records()) {
        if (!p.changed) continue;
        const char* lines[BookPage::kLines];
        const int32_t count = std::min<int32_t>(p.lineCount, BookPage::kLines);
        for (int32_t l = 0; l < count; ++l) lines[l] = p.lines[size_t(l)].data();
        uint8_t message[16 + BookPage::kLines * BookPage::kLineRoom];
        Send(message, PacketManager::buildBookPages(message, sizeof message, bookSerial, uint16_t(r + 1), lines,
                                                     size_t(count)));
        p.changed = 0;
    }
}

void CBookGump::SetTexts(std::string_view newTitle, std::string_view newAuthor) {
    title = std::string(newTitle.substr(0, BookWire::kTitleRoom - 1));
    author = std::string(newAuthor.substr(0, BookWire::kAuthorRoom - 1));
    if (CGump* g = titleField.get(); g && g->IsInputControlGump()) {
        static_cast<CInputControlGump*>(g)->SetText(title.c_str());
        static_cast<CInputControlGump*>(g)->Redraw();
    }
    if (CGump* g = authorField.get(); g && g->IsInputControlGump()) {
        static_cast<CInputControlGump*>(g)->SetText(author.c_str());
        static_cast<CInputControlGump*>(g)->Redraw();
    }
    Redraw();
}

bool CBookGump::ReceivePage(int32_t pageNumber, const std::vector<std::string>& pageLines) {
    // Outside writable books the slot depends on the spread: on spread 4, pages 4 and 5 go to
    // slots 0 and 1, and page 6 would need slot 2 and is refused. An answer for pages no longer
    // shown therefore returns false.
    int32_t slot = -1;
    if (writable)
        slot = pageNumber - 1;
    else
        slot = pageNumber - spread;  // spread 0 shows page 1 on the right: slot 1
    if (!writable && spread == 0) slot = pageNumber == 1 ? 1 : -1;
    if (slot < 0 || size_t(slot) >= pages.size()) return false;
    const size_t n = std::min<size_t>(pageLines.size(), BookPage::kLines);
    const bool shown = !writable || pageNumber == spread || pageNumber == spread + 1;
    if (n == 0 && !pages.Find(size_t(slot))) {
        // An empty page is what a page without a record shows already.
        if (shown) Redraw();
        return true;
    }
    BookPage& p = pages[size_t(slot)];
    p.Clear();
    for (size_t l = 0; l < n; ++l) p.SetLine(int32_t(l), pageLines[l]);
    p.lineCount = uint16_t(n);
    // This text came from the server, so it must not be sent back as an edit.
    p.changed = 0;
    if (shown) Redraw();
    return true;
}

// ---- mouse and keys ----

void CBookGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump* focus = CGumpManager::GetFocus();
    if (focus && (focus == titleField.get() || focus == authorField.get())) CGumpManager::KillFocus();
    BringToFront(this, 1);
    buttonHeld = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    pressX = px;
    pressY = py;
    if (!Editable() || lineHeight <= 0 || py < kTop || py > kBottom) return;
    int32_t record = -1, left = 0;
    if (px >= kLeftX && px <= kLeftRight && LeftPage()) {
        record = LeftRecord();
        left = kLeftX;
    } else if (px >= kRightX && px <= kRightRight && RightPage()) {
        record = RightRecord();
        left = kRightX;
    }
    if (record < 0) return;
    const BookPage& page = pages[size_t(record)];
    int32_t line = std::min<int32_t>((py - kTop) / lineHeight, page.lineCount);
    if (page.lineCount == 1 && page.Line(0).empty()) line = 0;  // the one empty line is the line to type on
    // A line whose lower edge passes the text height has no room, so the caret goes one line up.
    if ((line + 1) * lineHeight > kTextHeight) line = std::max(line - 1, 0);
    const std::string text(page.Line(line));
    const int32_t column = line < page.lineCount ? FontManager::CharsThatFit(kFont, text.c_str(), px - left) : 0;
    // The focus comes before the Redraw, since PaintPage draws the caret only for the focused
    // window.
    CGumpManager::SetFocus(this);
    editor.Place(record, line, column);
    Redraw();
}

// Settles a lone press once the double-click time is over: with the button still down it starts a
// drag, otherwise it is a single click at the press point. A page turn by one click therefore
// waits that long.
void CBookGump::HandleMouseIdle() {
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTime > MouseManager::DoubleClickTime()) {
        clickState = 0;
        if (buttonHeld)
            dragging = 1;
        else
            OnSingleClick(pressX, pressY);
    }
}

void CBookGump::HandleLButtonUp(int32_t px, int32_t py) {
    buttonHeld = 0;
    if (dragging) dragging = 0;
    // A quick first release leaves clickState at 1 for HandleMouseIdle to settle; only the release
    // after a second press acts here.
    if (clickState == 2) {
        clickState = 0;
        OnDoubleClick(px, py);
    }
    MouseManager::ReleaseCapture();
}

void CBookGump::HandleRButtonUp(int32_t px, int32_t py) {
    (void)px, (void)py;
    MouseManager::ReleaseCapture();
    CGumpManager::DeleteGump(this);
}

void CBookGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (buttonHeld && dragging) Move(px - pressX, py - pressY);
}

// Typing can carry the caret to another page. Record 0 belongs to spread 0, records 1 and 2 to
// spread 2, and record 3 to spread 4. Through TurnTo the edits so far are sent as well.
void CBookGump::KeepCaretShown() {
    const int32_t record = editor.caret.page;
    const int32_t shownSpread = (record + 1) & ~1;
    if (shownSpread != spread) TurnTo(shownSpread);
}

void CBookGump::OnKey(uint32_t key) {
    if (!Editable() || CGumpManager::GetFocus() != this || pages.empty()) return;
    if (!editor.Key(key)) return;
    KeepCaretShown();
    Redraw();
}

void CBookGump::OnChildClicked(CGump* child) {
    // The texts are not compared: this notice from either field is enough for the header to go out
    // with the next SendChanges.
    if (child && (child == titleField.get() || child == authorField.get())) headerChanged = 1;
}

// ---- the book messages ----

void HandleBookHeader(MessageView message, CClientSock& connection) {
    (void)connection;
    BookHeaderMessage header;
    if (!DecodeBookHeader(message, header)) return;
    CObj* o = CObjectManager::FindObject(header.book);
    // The window works on a CItemObj, so anything that is not dynamic is turned away before the
    // cast.
    if (!o || !o->IsDynamic()) {
        MVReport::message("handleBookHeader: no book 0x%08x; nothing opens.\n", unsigned(header.book));
        return;
    }
    // A book already open takes over only the title and author; its page count, flags and page
    // texts stay as they are.
    if (CBookGump* open = FindBookWindow(o)) {
        open->SetTexts(header.title, header.author);
        return;
    }
    auto* book = new CBookGump(0, 0, BookArt::kBook, static_cast<CItemObj*>(o), header.title, header.author,
                               header.pageCount, header.writable, header.editable);
    CGumpManager::AddGump(book);
}

void HandleBookPages(MessageView message, CClientSock& connection) {
    (void)connection;
    BookPagesMessage pagesMessage;
    if (!DecodeBookPages(message, pagesMessage)) return;
    CObj* o = CObjectManager::FindObject(pagesMessage.book);
    if (!o) {
        MVReport::message("handleBookPages: no book 0x%08x; pages read past.\n", unsigned(pagesMessage.book));
        return;
    }
    // Page text is kept only in an open window, so without one the message has no effect.
    CBookGump* window = FindBookWindow(o);
    if (!window) return;
    // Each page is placed by itself: one without a slot is logged and the rest still go in.
    for (const BookPageText& page : pagesMessage.pages)
        if (!window->ReceivePage(page.page, page.lines))
            MVReport::message("handleBookPages: page %u of book 0x%08x has no slot here; read past.\n",
                              unsigned(page.page), unsigned(pagesMessage.book));
}

// The two belong together, since HandleBookPages needs a window and HandleBookHeader is what opens
// one.
void InstallBookMessages() {
    PacketManager::SetHandler(PacketManager::kBookHeader, &HandleBookHeader);
    PacketManager::SetHandler(PacketManager::kBookPages, &HandleBookPages);
}
