/*
 * Shows a container's spells as an open book, painted into one off-screen frame, with a second
 * frame for the minimised picture. Index pages by circle come first, then one page for each held
 * spell; spread is the number of the left page, kept odd, and the right page is spread + 1. Redraw
 * rereads the container into held_, corrects spread and paints, while the hit tests read held_, so
 * a change in the contents shows only after a Redraw. Presses record a point and perhaps a spell,
 * drags move the window or pull an icon out, and double clicks cast, restore or jump.
 */
#include "charwin/spellbook_gump.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "charwin/spell_icon_gump.h"
#include "charwin/spell_table.h"
#include "controls/button_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_manager.h"
#include "gumps/minimised_frame.h"
#include "input/mouse_manager.h"
#include "input/speech_throttle.h"
#include "platform/clock.h"
#include "world/obj.h"

using namespace SpellbookArt;

namespace {

constexpr int32_t kMinimiseLeft = 3, kMinimiseTop = 100, kMinimiseRight = 21, kMinimiseBottom = 118;
// Serves both as the line step of a wrapped spell name and as the step between reagent rows.
constexpr int32_t kNameLineStep = 14;
constexpr int32_t kBaseLineFont = 7;  // every text of the book stands on this font's base line
constexpr int32_t kRuneGap = 38;

// The right and bottom edges are outside. An empty size contains no point, so a picture that is
// missing leaves no clickable area behind.
bool Inside(int32_t px, int32_t py, int32_t left, int32_t top, Size size) {
    return px >= left && py >= top && px < left + size.width && py < top + size.height;
}

// Falls back to 0 when the font gives no measurements; the text then stands higher, but nothing
// fails.
int32_t BaseLine(int32_t font) {
    auto info = FontManager::CalcInfo(font, "Aq");
    return info ? info->baseLine : 0;
}

int32_t TextWidth(int32_t font, const std::string& text) {
    return FontManager::GetStringWidth(font, int32_t(text.size()), text.c_str());
}

}  // namespace

CSpellbookGump::CSpellbookGump(int32_t x_, int32_t y_, CContainerObj* book) {
    debugName = "spellbook gump";
    art = kBook;
    gumpArt = kBook;
    turnSound = 0;  // the spellbook plays its own
    const Size open = GetGumpSize(kBook), mini = GetGumpSize(kMinimised);
    width = open.width;
    height = open.empty() ? 0 : open.height + kExtraHeight;
    rowPitch = (width + 7) / 8 * 8;
    // Frame 0 is the open book and frame 1 the minimised one. HitTest picks between them by the
    // minimised flag.
    frameCount = 2;
    frames.resize(2);
    // Bitmap sizes are 16 bits, so a size over 0xFFFF would be cut down by the cast. The frame is
    // then left unmade, and Redraw and HitTest both check for that.
    if (width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF)
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    if (!mini.empty() && mini.width <= 0xFFFF && mini.height <= 0xFFFF) {
        RemakeBitmap(frames[1], uint16_t(mini.width), uint16_t(mini.height));
        DrawGump(CopyPixels, kMinimised, frames[1]->view(), {0, 0});
        minimisedWidth = mini.width;
        minimisedHeight = mini.height;
    }
    if (book) {
        // The owner must be set before HeldSpells is called below, since the contents are reached
        // through it.
        setOwner(book);
        bookSerial = book->serial;
        // One window links back to the book: a container window that showed it goes.
        if (CGump* old = book->containerGump.get(); old && old != this) CGumpManager::DeleteGump(old);
        book->containerGump = handle();
    }
    // An x of -1 asks for the middle of the game view, whatever y was given. In a view 640 wide, a
    // book 400 wide gets x = 320 - 200 = 120.
    if (x_ == -1) {
        const Size view = GetGameViewSize();
        x_ = view.width / 2 - width / 2;
        y_ = view.height / 2 - height / 2;
    }
    x = x_;
    y = y_;
    if (auto info = FontManager::CalcInfo(kListFont, "Aq")) listLineHeight = info->size.height;

    held_ = HeldSpells();
    spellCount = int32_t(held_.size());
    pageCount = indexPages + spellCount;
    spread = 1;
    // The book opens at the index of the last cast spell's circle, but only if this book holds
    // that spell; otherwise it opens at the first spread.
    const int32_t last = LastCastSpell();
    if (last >= 0 && std::find(held_.begin(), held_.end(), last) != held_.end())
        spread = IndexSpreadOf(SpellTable::CircleOf(last));
    pressedSpell = -1;

    if (CButtonGump* b = CButtonGump::FromRect(kMinimiseLeft, kMinimiseTop, kMinimiseRight, kMinimiseBottom, 0,
                                               CButtonGump::kPush, 0, &CGump::Minimize, 0)) {
        b->pixelHitTest = 0;
        CGumpManager::AddGump(b, this);
    }
    // The first painting waits until the owner, the line height and the spread are set, as it uses
    // all three.
    Redraw();
    BookSoundPlayer()(BookArt::kSound);
}

CSpellbookGump::~CSpellbookGump() = default;

void CSpellbookGump::OnClose() {
    BookSoundPlayer()(BookArt::kSound);
    // The item's link is cleared only if it still names this window, so closing an old window
    // cannot cut off another one that has taken its place. The base class closes last, after the
    // owner has been used.
    if (CContainerObj* book = BookItem(); book && book->containerGump == handle()) book->containerGump.reset();
    MouseManager::ReleaseCaptureOf(this);
    CBookGump::OnClose();
}

// Null when there is no owner or the owner is no container, so callers check the result each time
// instead of keeping a pointer to the item.
CContainerObj* CSpellbookGump::BookItem() const {
    CObj* o = owner();
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

std::vector<int32_t> CSpellbookGump::HeldSpells() const {
    std::vector<int32_t> spells;
    CContainerObj* book = BookItem();
    if (!book) return spells;
    // A spell's amount indexes the table: anything outside 1..64 is no spell. A spell held twice
    // keeps one page, so that the pages stay within the table's 64.
    std::bitset<SpellTable::kSpellCount> seen;
    for (CObj* c = book->contents; c; c = c->nextWorld) {
        // The amount is the spell's number on the wire and not a quantity: 1 is spell 0, 64 is
        // spell 63, and 0 becomes -1 and is skipped. The pages keep the order of the container's
        // list, which need not be the order of the spell table.
        const int32_t spell = int32_t(c->amount) - 1;
        if (spell < 0 || spell >= SpellTable::kSpellCount || seen.test(size_t(spell))) continue;
        seen.set(size_t(spell));
        spells.push_back(spell);
    }
    return spells;
}

// Side 0 is the left page and 1 the right. With 8 index pages, spread 9 shows entries 0 and 1 of
// held_ and spread 11 entries 2 and 3. An odd number of spells leaves the last right page at -1,
// which is painted blank.
int32_t CSpellbookGump::PageSpell(int32_t side) const {
    if (spread <= indexPages) return -1;
    const int32_t k = spread - (indexPages + 1) + side;
    return k >= 0 && k < int32_t(held_.size()) ? held_[size_t(k)] : -1;
}

int32_t CSpellbookGump::SpellAt(int32_t px, int32_t py) const {
    // The line height is a divisor below, so a font without measurements makes the list
    // unclickable instead of dividing by zero.
    if (spread < 1 || spread > indexPages || listLineHeight <= 0) return -1;
    if (py < kTop || py > kBottom) return -1;
    int32_t circle = 0;
    if (px >= kLeftX && px <= kLeftRight)
        circle = spread;
    else if (px >= kRightX && px <= kRightRight)
        circle = spread + 1;
    else
        return -1;
    // Rows above the first name (the circle's title) are no spell: the division is taken as floor.
    const int32_t offset = py - kHitTop;
    if (offset < 0) return -1;
    const int32_t line = offset / listLineHeight;
    int32_t n = 0;
    for (int32_t s : held_) {
        if (SpellTable::CircleOf(s) != circle) continue;
        if (n++ == line) return s;
    }
    return -1;
}

// ---- painting ----

void CSpellbookGump::PaintMarker(const Surface16& view, bool left, int32_t lineY) {
    // The upper piece has a fixed place beside the fold and the second follows the marked row: a
    // row at y 60 puts it at y 66.
    if (left) {
        DrawGump(SpanCopy, kLeftMarkTop, view, {184, 2});
        DrawGump(SpanCopy, kLeftMark, view, {184, lineY + 6});
    } else {
        DrawGump(SpanCopy, kRightMarkTop, view, {203, 3});
        DrawGump(SpanCopy, kRightMark, view, {203, lineY + 6});
    }
}

void CSpellbookGump::PaintIndexPage(const Surface16& view, int32_t circle, int32_t x0, int32_t lastLineMark) {
    const int32_t b = BaseLine(kBaseLineFont);
    const bool left = x0 == kLeftX;
    // The page's right and bottom limits belong to the page, as in SpellAt, while the rectangle
    // ends before its edge; hence the + 1.
    const Surface16 clip = view.clipped(left ? Rect{kLeftX, kTop, kLeftRight + 1, kBottom + 1}
                                             : Rect{kRightX, kTop, kRightRight + 1, kBottom + 1});
    FontManager::DrawString({left ? 106 : 269, b + 10}, kTitleFont, kInk, "INDEX", view);
    FontManager::DrawString({x0, b + 30}, kTitleFont, kInk, SpellTable::CircleName(circle), view);
    int32_t line = 0;
    for (int32_t s : held_) {
        if (SpellTable::CircleOf(s) != circle) continue;
        const int32_t top = kListTop + line * listLineHeight;
        const std::string name = SpellTable::SpellName(s);
        // Text is placed by its base line, so the row's top gets b added. A long name is shortened
        // within the page's clip instead of running onto the facing page.
        FontManager::DrawStringBufEllips({x0, top + b}, kListFont, kListColour, name.c_str(), clip);
        // Despite its name, lastLineMark is a spell number and not a line; -1 matches no held
        // spell and leaves the page unmarked.
        if (s == lastLineMark) PaintMarker(view, left, top);
        ++line;
    }
}

void CSpellbookGump::PaintSpellPage(const Surface16& view, int32_t spell, int32_t x0, bool left) {
    const SpellTable::SpellEntry* entry = SpellTable::Spell(spell);
    // A blank page arrives here as spell -1 and ends at once, leaving the book's background.
    if (!entry) return;
    const int32_t b = BaseLine(kBaseLineFont);
    const Size icon = GetGumpSize(CSpellIconGump::kFirstArt + spell);
    // W is the icon's width plus a gap of 4; the name and the runes share what is left of the page
    // beside it.
    const int32_t w = icon.width, h = icon.height, W = w + 4;
    const int32_t right = left ? kLeftRight : kRightRight;
    const Surface16 clip = view.clipped(Rect{x0, kTop, right + 1, kBottom + 1});

    const char* circle = SpellTable::CircleName(SpellTable::CircleOf(spell));
    const int32_t cw = TextWidth(kListFont, circle);
    int32_t cx = 0;
    if (left) {
        // The circle's title is kept clear of the page-turning corners: on the left page it starts
        // no further left than the back corner's right edge. On the right page it is held left of
        // the forward corner, but the page's own left edge wins if both cannot be met.
        cx = std::max((120 - cw) / 2 + kLeftX, GetGumpSize(kBackCorner).width + kBackX);
    } else {
        cx = std::max(std::min((123 - cw) / 2 + kRightX, kForwardX - cw), kRightX);
    }
    FontManager::DrawString({cx, b + 10}, kTitleFont, kInk, circle, view);

    const std::string name = SpellTable::SpellName(spell);
    // An icon 44 wide gives W = 48 and leaves 70 on the left page and 73 on the right. If the icon
    // takes up the whole width, the result is not positive and both the name and the runes are
    // left out.
    const int32_t nameWidth = (left ? 118 : 121) - W;
    const int32_t nameX = x0 + W + 2;
    int32_t nameHeight = 0;
    if (nameWidth > 0)
        nameHeight = FontManager::DrawstringBuf({nameX, 34}, kTitleFont, kInk, name.c_str(), nameWidth, clip, 0,
                                                kNameLineStep, false);
    // The height is rounded up to whole lines, with at least one. A height of 28 gives (28 + 13) /
    // 14 = 2 lines, so the runes start at 34 + 14 + 38 = 86; a single line puts them at 72.
    const int32_t nameLines = std::max(1, (nameHeight + kNameLineStep - 1) / kNameLineStep);
    const int32_t runesY = 34 + (nameLines - 1) * kNameLineStep + kRuneGap;
    if (nameWidth > 0)
        FontManager::DrawstringBuf({nameX, runesY}, kRuneFont, kListColour, entry->runes, nameWidth, clip, 0, 0,
                                   false);

    DrawGump(CopyPixels, CSpellIconGump::kFirstArt + spell, view, {x0, kIconY});
    if (frames[0]) TileGumpRow({x0, h + 44}, kDots, *frames[0], Rect{x0, 0, right + 1, height});
    FontManager::DrawString({x0, h + 48 + b}, kTitleFont, kInk, "Reagents:", view);
    int32_t row = 0;
    // Each digit makes a row of its own, 14 below the one before: "17" lists Ash and then Sulphur.
    for (const char* r = entry->reagents; r && *r; ++r, ++row)
        FontManager::DrawString({x0, h + 64 + b + row * kNameLineStep}, kListFont, kListColour,
                                SpellTable::ReagentName(*r), clip);
    if (spell == LastCastSpell()) PaintMarker(view, left, kIconY);
}

void CSpellbookGump::Redraw() {
    ++redraws;
    // The container is read again on every call, so added or removed spells appear. The counts are
    // refreshed before spread is limited and before an unusable frame ends the call, so they stay
    // right even when nothing can be painted.
    held_ = HeldSpells();
    spellCount = int32_t(held_.size());
    pageCount = indexPages + spellCount;
    // The spells may have gone under an open spread.
    spread = std::clamp(spread, 1, LastSpellSpread());
    // An even number is a right page; it is lowered to the left page of the same spread, 6 to 5.
    if (spread % 2 == 0) --spread;
    if (frames.empty() || !frames[0]) return;
    Bitmap16& frame = *frames[0];
    // Clearing to 0 matters for the mouse as well: HitTest takes a pixel of 0 as outside the
    // window, so what the book's art does not cover stays clickable for windows behind.
    FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
    const Surface16 view = frame.view();
    DrawGump(CopyPixels, kBook, view, {0, 0});
    if (spread > 1) DrawGump(SpanCopy, kBackCorner, view, {kBackX, kCornerY});
    // With 8 index pages and 2 spells, pageCount is 10: spread 7 shows the forward corner because
    // 8 < 10, while spread 9 is the last because 10 < 10 fails. NextPage uses the same test.
    if (spread + 1 < pageCount) DrawGump(SpanCopy, kForwardCorner, view, {kForwardX, kCornerY});
    for (int32_t t = 0; t < 8; ++t) DrawGump(SpanCopy, kFirstTab + t, view, {kTabX[t], kTabY});
    const int32_t last = LastCastSpell();
    if (spread <= indexPages) {
        PaintIndexPage(view, spread, kLeftX, last);
        PaintIndexPage(view, spread + 1, kRightX, last);
        return;
    }
    PaintSpellPage(view, PageSpell(0), kLeftX, true);
    PaintSpellPage(view, PageSpell(1), kRightX, false);
}

void CSpellbookGump::Draw(const Rect& dirty) { DrawMinimisableWindow(*this, dirty); }

bool CSpellbookGump::HitTest(int32_t px, int32_t py) {
    const size_t shown = minimised ? 1 : 0;
    const Bitmap16* f = shown < frames.size() ? frames[shown].get() : nullptr;
    // The point must lie within the frame's own size before its pixel is read, as the two frames
    // differ in size.
    return f && px >= 0 && py >= 0 && px < f->width && py < f->height && f->row(py)[px] != 0;
}

// ---- turning ----

void CSpellbookGump::GoTo(int32_t s) {
    BringToFront(this, 1);
    // The target is limited before it is made odd, so callers may pass a number beyond either end.
    s = std::clamp(s, 1, LastSpellSpread());
    if (s % 2 == 0) --s;
    spread = s;
    Redraw();
    BookSoundPlayer()(BookArt::kSound);
}

void CSpellbookGump::NextPage() {
    if (spread + 1 < pageCount) GoTo(spread + 2);
}

void CSpellbookGump::PreviousPage() {
    // Since spread is odd, the smallest that passes is 3, which turns to 1.
    if (spread >= 2) GoTo(spread - 2);
}

void CSpellbookGump::Cast(int32_t spell) {
    if (spell < 0 || spell >= SpellTable::kSpellCount) return;
    char text[32];
    // Unlike the icon's command this one also names the book: spell 0 from a book with serial 5
    // sends "1 5". The longest text, "64 -2147483648", fits the buffer easily.
    std::snprintf(text, sizeof text, "%d %d", int(spell + 1), int(bookSerial));
    SendTextCommand(kCastCommand, text);
    Minimize(this);
    // Stored before the repaint, because painting reads the last cast spell to place its marker.
    SetLastCastSpell(spell);
    Redraw();
}

// ---- clicks ----

void CSpellbookGump::OnSingleClick(int32_t px, int32_t py) {
    if (minimised) return;
    const Size tab = GetGumpSize(kFirstTab);
    // Tabs and corners are tested before the list of names, so where areas overlap the control
    // wins over a spell.
    for (int32_t t = 0; t < 8; ++t) {
        if (Inside(px, py, kTabX[t], kTabY, tab)) {
            spread = IndexSpreadOf(t + 1);
            Redraw();
            return;
        }
    }
    if (Inside(px, py, kBackX, kCornerY, GetGumpSize(kBackCorner))) {
        PreviousPage();
        return;
    }
    if (Inside(px, py, kForwardX, kCornerY, GetGumpSize(kForwardCorner))) {
        NextPage();
        return;
    }
    const int32_t spell = SpellAt(px, py);
    if (spell < 0) return;
    const auto at = std::find(held_.begin(), held_.end(), spell);
    // Finds the spell's page from its place in held_. With 8 index pages, the fourth spell (place
    // 3) has page 8 + 1 + 3 = 12, the right page of spread 11. SpellAt takes its answer from
    // held_, so the search cannot fail.
    int32_t s = indexPages + 1 + int32_t(at - held_.begin());
    if (s % 2 == 0) --s;
    spread = s;
    Redraw();
}

void CSpellbookGump::OnDoubleClick(int32_t px, int32_t py) {
    if (minimised) {
        Restore(this);
        return;
    }
    // A double click on a corner jumps to the first or the last spread, where a single click turns
    // one spread.
    if (spread > 1 && Inside(px, py, kBackX, kCornerY, GetGumpSize(kBackCorner))) {
        spread = 1;
        Redraw();
        BookSoundPlayer()(BookArt::kSound);
        return;
    }
    if (Inside(px, py, kForwardX, kCornerY, GetGumpSize(kForwardCorner))) {
        spread = LastSpellSpread();
        Redraw();
        BookSoundPlayer()(BookArt::kSound);
        return;
    }
    if (spread > indexPages) {
        for (int32_t side = 0; side < 2; ++side) {
            const int32_t spell = PageSpell(side);
            // A blank page has spell -1; raising it to 0 keeps the art number within the spell
            // icons, and the test below still rejects the page.
            const Size icon = GetGumpSize(CSpellIconGump::kFirstArt + std::max(spell, 0));
            if (spell >= 0 && Inside(px, py, side ? kRightX : kLeftX, kIconY, icon)) return Cast(spell);
        }
        return;
    }
    if (const int32_t spell = SpellAt(px, py); spell >= 0) Cast(spell);
}

// ---- the mouse ----

void CSpellbookGump::HandleLButtonDown(int32_t px, int32_t py) {
    buttonHeld = 1;
    pressX = px;
    pressY = py;
    BringToFront(this, 1);
    // A second press while the first still counts makes a double click, which acts on release and
    // not on the press.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    // Remembers the spell only if the press landed on its icon on a spell page. A later drag then
    // pulls that icon out instead of moving the book.
    pressedSpell = -1;
    if (minimised || spread <= indexPages) return;
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t spell = PageSpell(side);
        if (spell < 0) continue;
        const Size icon = GetGumpSize(CSpellIconGump::kFirstArt + spell);
        if (Inside(px, py, side ? kRightX : kLeftX, kIconY, icon)) {
            pressedSpell = spell;
            return;
        }
    }
}

void CSpellbookGump::PullIcon(int32_t px, int32_t py) {
    // The spell is copied first, since the book's press state is wiped next. With that state
    // cleared, the book no longer counts this press as a click or a drag of its own, even if no
    // icon can be opened.
    const int32_t spell = pressedSpell;
    pressedSpell = -1;
    buttonHeld = 0;
    clickState = 0;
    dragging = 0;
    int32_t sx = px, sy = py;
    GumpToScreenCoords(this, sx, sy);
    CSpellIconGump* icon = OpenSpellIcon(sx - 20, sy - 20, spell);
    if (!icon) return;
    // The icon did not receive the press itself, so its drag state is set by hand. The press point
    // is its middle, so the next drag centres it under the pointer, and the capture sends the
    // further moves and the release to the icon.
    icon->moving = 1;
    icon->dragged = 0;
    icon->clickState = 0;
    icon->pressX = icon->width / 2;
    icon->pressY = icon->height / 2;
    MouseManager::SetCapture(icon);
}

void CSpellbookGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!buttonHeld) return;
    if (pressedSpell >= 0) {
        // Small movements on an icon do nothing, so an unsteady double click can still cast. Only
        // a distance greater than kPullDistance on either axis starts the pull, and until then the
        // book stays where it is.
        if (std::abs(px - pressX) > kPullDistance || std::abs(py - pressY) > kPullDistance) PullIcon(px, py);
        return;
    }
    Move(px - pressX, py - pressY);
}

void CSpellbookGump::HandleLButtonUp(int32_t px, int32_t py) {
    buttonHeld = 0;
    // The handle is taken before the double click is carried out, because that may end this
    // window; the capture is released only if the handle still finds it.
    const GumpHandle self = handle();
    if (dragging) {
        dragging = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        OnDoubleClick(px, py);
    }
    if (self.get()) MouseManager::ReleaseCaptureOf(this);
}

// ---- the item messages' and the desktop's calls ----

CGump* OpenSpellbookWindow(CContainerObj* book) {
    if (!book) return nullptr;
    // The constructor does the rest: it centres the window and closes any window the container
    // already has.
    auto* window = new CSpellbookGump(-1, -1, book);
    CGumpManager::AddGump(window);
    return window;
}

void RedrawSpellbookWindow(CGump* window) {
    // A call for a null, closed or different kind of window is ignored, so callers may pass
    // whatever the item's link gives them.
    if (window && window->IsSpellbookGump() && !window->IsClosed()) static_cast<CSpellbookGump*>(window)->Redraw();
}

int32_t SpellbookSpread(CGump* window) {
    // Any other window gives 1, the first spread, which is also valid input for
    // SetSpellbookSpread.
    return window && window->IsSpellbookGump() ? static_cast<CSpellbookGump*>(window)->spread : 1;
}

int32_t SpellbookPageCount(CGump* window) {
    return window && window->IsSpellbookGump() ? static_cast<CSpellbookGump*>(window)->pageCount : 0;
}

void SetSpellbookSpread(CGump* window, int32_t s) {
    if (!window || !window->IsSpellbookGump()) return;
    auto* book = static_cast<CSpellbookGump*>(window);
    s = std::clamp(s, 1, book->LastSpellSpread());
    // Sets the spread as GoTo does, limited and made odd, but without raising the window or
    // playing the page sound.
    book->spread = s % 2 ? s : s - 1;
    book->Redraw();
}
