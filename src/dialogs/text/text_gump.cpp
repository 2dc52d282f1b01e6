/*
 * Draws the journal as a scrollable window and turns presses, drags and arrow steps into a
 * position within it. That position is a pair: firstSequence names the top line and lineOffset
 * counts its hidden rows. Scrolling changes this pair, using entries from TextManager and heights
 * from EntryHeight. PlaceThumb turns the pair into a scroll-bar position, and RedrawText paints it
 * into frame 0, which Draw and HitTest use while the window is open. A recorded line reaches open
 * windows through a listener. Changing the pair or the size shows nothing until RedrawText runs,
 * because Draw works from the finished frame.
 */
#include "dialogs/text/text_gump.h"

#include <algorithm>
#include <cstdlib>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/mv_report.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "dialogs/text/text_manager.h"
#include "gumps/gump_callbacks.h"
#include "gumps/tiled_background.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "platform/clock.h"

namespace {

// The unicode font the journal draws and measures its UTF-16 lines in (the previous one is put
// back after each use).
constexpr int32_t kUnicodeFont = 0;
constexpr uint16_t kWhite = 0x7FFF;

// Saves the current font in the member initialiser, before the constructor body replaces it, so
// the order of the two matters. The destructor restores it however the enclosing block is left.
class UnicodeFontScope {
  public:
    UnicodeFontScope() : old_(UnicodeGetFont()) { UnicodeSetFont(kUnicodeFont); }
    ~UnicodeFontScope() { UnicodeSetFont(old_); }

  private:
    int32_t old_;
};

int32_t ArtHeight(int32_t art) { return GetGumpSize(art).height; }
int32_t GripHeight() { return ArtHeight(CTextGump::kGripArt); }

// Colour 30 of the hue entry numbered by the line's hue (hue 0: white).
uint16_t EntryColour(uint32_t hue) {
    // Widened to 64 bits before the addition, so the largest 32-bit hue does not wrap round to 0.
    const HueManager::HueEntry* h = HueManager::Hue(int64_t(hue) + 1);
    // A colour of 0 would equal the cleared frame, which HitTest counts as empty, so white takes
    // its place.
    return h && h->colours[30] ? h->colours[30] : kWhite;
}

void MinimiseWindow(CGump* parent) {
    if (parent) CGump::Minimize(parent);
}

// Null for a null pointer or another kind of window; the kind is checked before the cast, so
// callers need only one null test.
CTextGump* AsText(CGump* g) { return g && g->IsTextGump() ? static_cast<CTextGump*>(g) : nullptr; }

// Every open journal window comes along with each recorded line: it follows the newest line
// unless its lock is on.
class JournalWindows final : public JournalListener {
  public:
    void LineRecorded() override {
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
            CTextGump* w = g->IsClosed() ? nullptr : AsText(g);
            if (!w) continue;
            // Even a locked window needs the two calls that follow: the new line changes the total
            // height behind the thumb, and a full journal may just have dropped the line at the
            // top.
            if (!w->Locked()) w->ScrollToNewest();
            w->PlaceThumb();
            CTextGump::RedrawText(w, 1, 1);
        }
    }
};
// TextManager keeps a plain pointer to this object, hence static storage. It holds no state and
// finds the windows afresh for each line.
JournalWindows g_journalWindows;

}  // namespace

CTextGump::CTextGump(int32_t x_, int32_t y_) : CGump(x_, y_, nullptr, nullptr, 2, 0, 0) {
    debugName = "text gump";
    TextManager::SetJournalListener(&g_journalWindows);  // windows exist from here on
    gumpArt = kBackgroundArt;
    // Rounded up to a multiple of 8, as Resize does too: 275 would become (275 + 7) & ~7 = 280.
    width = int32_t((int64_t(GetGumpSize(kBackgroundArt).width) + 7) & ~int64_t(7));
    height = kOpenHeight;
    rowPitch = width;
    // The text rectangle comes from width and height, so both must be set by now; ScrollToNewest
    // below measures lines with it.
    ComputeTextRect();
    MakeFrames();
    const int32_t a = GripHeight();
    auto* t = new CThumbGump(256, 72, 1, height - a - 56, 0, kThumbArt);
    CGumpManager::AddGump(t, this);
    thumb = t;
    auto* mini = new CButtonGump(137, 0, 0, CButtonGump::kPush, 0, MinimiseWindow, kMinimiseArt, kMinimiseArt, 0);
    CGumpManager::AddGump(mini, this);
    minimiseButton = mini;
    auto* grip =
        new CButtonGump(137, height - a - 3, 0, CButtonGump::kPush, 0, BeginResizeTextGump, kGripArt, kGripArt, 0);
    grip->hoverArt = kGripHoverArt;
    CGumpManager::AddGump(grip, this);
    resizeGrip = grip;
    auto* lock = new CButtonGump(233, height - a - 52, 0, CButtonGump::kToggle, 0, BtnJournalScrollEnd, 0, kLockArt, 0);
    CGumpManager::AddGump(lock, this);
    lockToggle = lock;
    auto* up = new CButtonGump(249, 56, 0, CButtonGump::kRepeat, 0, BtnJournalScrollUp, kUpArrowArt, kUpArrowArt, 0);
    CGumpManager::AddGump(up, this);
    upArrow = up;
    auto* down = new CButtonGump(249, height - a - 52, 0, CButtonGump::kRepeat, 0, BtnJournalScrollDown, kDownArrowArt,
                                 kDownArrowArt, 0);
    CGumpManager::AddGump(down, this);
    downArrow = down;
    ScrollToNewest();
    RedrawText(this, 1, 1);
    PlaceThumb();
}

CTextGump::~CTextGump() { MVReport::outputText("CTextGump::~CTextGump()\n"); }

// The edges are inclusive: at a height of 300 the text runs from row 68 to row 222, which is 155
// rows. Run it again after any size change and before measuring a line.
void CTextGump::ComputeTextRect() {
    textLeft = 38;
    textTop = 68;
    textRight = width - 49;
    if (textRight % 2 == 0) textRight = width - 50;  // right stays odd
    textBottom = height - 78;
}

// Replaces both frames for the current size. Only the minimised picture is drawn here, so
// RedrawText has to follow to fill frame 0.
void CTextGump::MakeFrames() {
    rowPitch = width;
    frames.resize(2);
    // The bitmap takes 16-bit sizes, so the range is checked before the casts; 65,544 would
    // otherwise shrink to 8. Without a frame, RedrawText returns early and HitTest finds no pixel
    // of the window's own.
    frames[0] = width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF
                    ? std::make_unique<Bitmap16>(uint16_t(width), uint16_t(height))
                    : nullptr;
    const Size m = GetGumpSize(kMinimisedArt);
    minimisedWidth = m.width;
    minimisedHeight = m.height;
    frames[1] = !m.empty() && m.width <= 0xFFFF && m.height <= 0xFFFF
                    ? std::make_unique<Bitmap16>(uint16_t(m.width), uint16_t(m.height))
                    : nullptr;
    if (frames[1]) DrawGump(CopyPixels, kMinimisedArt, frames[1]->view(), {0, 0});
}

CThumbGump* CTextGump::Thumb() const {
    CGump* g = thumb.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

// The toggle button's current frame is the lock state itself, with no second flag to keep in step.
// Without the button the window counts as unlocked.
bool CTextGump::Locked() const {
    CGump* g = lockToggle.get();
    return g && g->currentFrame == 1;
}

void CTextGump::SetLocked(bool on) {
    if (CGump* g = lockToggle.get()) g->currentFrame = on ? 1 : 0;
}

// Brings firstSequence back into the range of kept lines, so it can change the view as well as
// read it. A corrected view starts at row 0 of its line, since the old offset belonged to another
// one.
const JournalEntry* CTextGump::FirstEntry() {
    if (TextManager::journalCount() == 0) {
        firstSequence = 0;
        lineOffset = 0;
        return nullptr;
    }
    // A line the journal dropped: the view starts at the oldest one kept.
    if (firstSequence < TextManager::oldestSequence()) {
        firstSequence = TextManager::oldestSequence();
        lineOffset = 0;
    } else if (firstSequence >= TextManager::nextSequence()) {
        firstSequence = TextManager::nextSequence() - 1;
        lineOffset = 0;
    }
    return TextManager::findEntry(firstSequence);
}

int32_t CTextGump::EntryHeight(const JournalEntry& e) {
    const int32_t w = TextWidth();
    if (w != heightsWidth_) {
        heights_.assign(TextManager::kMaxJournalEntries, CachedHeight{});
        heightsWidth_ = w;
    }
    // Kept lines have consecutive numbers and there are at most kMaxJournalEntries of them, so no
    // two share a slot. The stored number exposes a height left by a dropped line; real numbers
    // start at 1, so a blank slot never matches.
    CachedHeight& c = heights_[size_t(e.sequence % TextManager::kMaxJournalEntries)];
    if (c.sequence == e.sequence && c.height > 0) return c.height;
    int32_t h = 0;
    if (e.unicode) {
        UnicodeFontScope font;
        UnicodeTextInfo info;
        if (UnicodeCalcInfoWrap(e.wideText.c_str(), w, &info)) h = info.height;
        if (h <= 0) h = UnicodeCalcInfo(u"A").height;
    } else {
        if (auto info = FontManager::CalcInfoWrap(kTextFont, e.text.c_str(), w, kTextIndent)) h = info->totalHeight;
        if (h <= 0)
            if (auto one = FontManager::CalcInfo(kTextFont, "A")) h = one->size.height;
    }
    // An empty line still takes a line, so offsets (height - 1) stay inside it.
    c = {e.sequence, std::max(h, 1)};
    return c.height;
}

// Walks from the newest line towards older ones, using up the room, until a line no longer fits
// whole. With a height of 300, room starts at 222 - 68 - 4 = 150. If lines are 20 rows high, seven
// fit and leave 10; the eighth has offset 19, so 19 - 10 = 9 of its rows are hidden.
void CTextGump::ScrollToNewest() {
    const size_t count = TextManager::journalCount();
    if (count == 0) {
        firstSequence = 0;
        lineOffset = 0;
        return;
    }
    uint64_t seq = TextManager::nextSequence() - 1;
    // The lookup cannot fail: the journal is not empty and seq never goes below the oldest number.
    int64_t offset = EntryHeight(*TextManager::findEntry(seq)) - 1;
    int64_t room = int64_t(textBottom) - textTop - 4;
    while (true) {
        if (room >= offset + 1) {
            // Every line fits, so the view starts at the top of the oldest one.
            if (seq == TextManager::oldestSequence()) {
                offset = 0;
                break;
            }
            --seq;
            room -= offset + 1;
            offset = EntryHeight(*TextManager::findEntry(seq)) - 1;
        } else if (room < offset) {
            offset -= room;
            break;
        } else {
            offset = 0;
            break;
        }
    }
    firstSequence = seq;
    lineOffset = int32_t(offset);
}

// The position is the rows above the view and the range is the rows of all lines. With three lines
// of 20 rows and the second on top with 5 rows hidden, the thumb is set to 25 of 60.
void CTextGump::PlaceThumb() {
    CThumbGump* t = Thumb();
    if (!t) return;
    const JournalEntry* first = FirstEntry();
    int64_t above = 0, total = 0;
    for (size_t i = 0; i < TextManager::journalCount(); ++i) {
        const JournalEntry& e = TextManager::journalAt(i);
        const int32_t h = EntryHeight(e);
        if (first && e.sequence < first->sequence) above += h;
        total += h;
    }
    if (!first || total <= 0) {
        t->SetPosition(0, 0);
        return;
    }
    // The sums are kept in 64 bits and capped here, because the thumb takes 32-bit values.
    t->SetPosition(int32_t(std::min<int64_t>(above + lineOffset, INT32_MAX)),
                   int32_t(std::min<int64_t>(total, INT32_MAX)));
}

void CTextGump::RedrawText(CTextGump* w, int32_t, int32_t) {
    if (!w || !w->frames[0]) return;
    Bitmap16& frame = *w->frames[0];
    // Clears the old text and leaves 0 wherever no art is drawn; HitTest lets such pixels through.
    FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
    const int32_t a = GripHeight(), b = ArtHeight(kMinimiseArt);
    DrawTiledVertical(kBackgroundArt, kMiddlePieces, frame, b, a);
    const Surface16 view = frame.view();
    DrawGump(CopyPixels, kTitleArt, view, {111, b + 10});
    DrawGump(CopyPixels, kRuleArt, view, {30, b + 34});
    DrawGump(CopyPixels, kRuleArt, view, {31, w->height - a - 48});
    // The text rectangle is inclusive and the clip's far edges are not, hence the + 1. The clip
    // cuts off the hidden rows of the first line and the overhang of the last.
    const Surface16 text = view.clipped({w->textLeft, w->textTop, w->textRight + 1, w->textBottom + 1});
    const JournalEntry* e = w->FirstEntry();
    // Starts above the rectangle by the hidden rows: with textTop 68 and lineOffset 9, a line of
    // 20 rows is drawn from row 59 and shows its last 11.
    int64_t y = int64_t(w->textTop) - w->lineOffset;
    const int32_t width = w->TextWidth();
    // Ends below the rectangle or after the newest line, where findEntry returns null.
    for (uint64_t seq = e ? e->sequence : 0; e && y <= w->textBottom; e = TextManager::findEntry(++seq)) {
        const int32_t h = w->EntryHeight(*e);
        if (e->unicode) {
            UnicodeFontScope font;
            UnicodeDrawStringBuf(text, width, e->wideText.c_str(), {w->textLeft, int32_t(y)}, EntryColour(e->hue),
                                 false);
        } else {
            FontManager::DrawstringBuf({w->textLeft, int32_t(y)}, kTextFont, int32_t(e->hue), e->text.c_str(), width,
                                       text, kTextIndent, 0, false);
        }
        y += h;
    }
}

void CTextGump::Draw(const Rect& dirty) {
    if (!visible) return;
    if (minimised) {
        // The minimised picture alone, through the base's copy of the current frame.
        const int32_t oldFrame = currentFrame, oldW = width, oldH = height;
        // The child list is detached during the base call so that no buttons are drawn over the
        // small picture. These fields must all be put back, since layout and hit tests rely on the
        // open window's values.
        CGump* children = firstChild;
        currentFrame = 1;
        width = minimisedWidth;
        height = minimisedHeight;
        firstChild = nullptr;
        CGump* last = lastChild;
        lastChild = nullptr;
        CGump::Draw(dirty);
        firstChild = children;
        lastChild = last;
        currentFrame = oldFrame;
        width = oldW;
        height = oldH;
        return;
    }
    currentFrame = 0;
    CGump::Draw(dirty);
}

// A point hits where the current frame has a non-zero pixel. While the window is open, a visible
// child also counts, tested in its own coordinates; when minimised, the children are ignored.
bool CTextGump::HitTest(int32_t px, int32_t py) {
    const Bitmap16* f = minimised ? frames[1].get() : frames[0].get();
    if (f && px >= 0 && py >= 0 && px < f->width && py < f->height && f->row(py)[px] != 0) return true;
    if (minimised) return false;
    for (CGump* c = firstChild; c; c = c->nextSibling)
        if (c->visible && c->HitTest(px - c->x, py - c->y)) return true;
    return false;
}

// Goes back line by line while the offset is negative. From offset 2, six rows up gives -4; an
// older line of 20 rows makes that 16. The caller places the thumb and redraws.
void CTextGump::ScrollUpRows(int32_t rows) {
    SetLocked(true);
    const JournalEntry* e = FirstEntry();
    if (!e) return;
    int64_t offset = int64_t(lineOffset) - rows;
    uint64_t seq = e->sequence;
    while (offset < 0) {
        if (seq == TextManager::oldestSequence()) {
            offset = 0;
            break;
        }
        --seq;
        offset += EntryHeight(*TextManager::findEntry(seq));
    }
    firstSequence = seq;
    lineOffset = int32_t(offset);
}

// The reverse walk: from offset 17 in a line of 20 rows, six rows down gives 23, which is row 3 of
// the next line.
void CTextGump::ScrollDownRows(int32_t rows) {
    SetLocked(true);
    const JournalEntry* e = FirstEntry();
    if (!e) return;
    int64_t offset = int64_t(lineOffset) + rows;
    uint64_t seq = e->sequence;
    const uint64_t newest = TextManager::nextSequence() - 1;
    while (true) {
        const int32_t h = EntryHeight(*TextManager::findEntry(seq));
        if (offset < h) break;
        if (seq == newest) {
            offset = h - 1;  // one row short of the newest line's end
            break;
        }
        offset -= h;
        ++seq;
    }
    firstSequence = seq;
    lineOffset = int32_t(offset);
}

// Maps the thumb's share of its range to rows of text, then walks from the oldest line. For
// position 30 of 60 and five lines of 20 rows, d is 30 * 100 / 60 = 50: two lines are passed and
// the third starts with 10 rows hidden.
void CTextGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    SetLocked(true);
    if (!FirstEntry()) {
        RedrawText(this, 1, 1);
        return;
    }
    if (position <= 1) {
        firstSequence = TextManager::oldestSequence();
        lineOffset = 0;
    } else if (position >= range) {
        firstSequence = TextManager::nextSequence() - 1;
        lineOffset = EntryHeight(*TextManager::findEntry(firstSequence)) - 1;
    } else {
        // Heights in 32 bits: a line taller than 255 rows scrolls as drawn.
        int64_t total = 0;
        for (size_t i = 0; i < TextManager::journalCount(); ++i) total += EntryHeight(TextManager::journalAt(i));
        int64_t d = range > 0 ? int64_t(position) * total / range : 0;
        firstSequence = TextManager::oldestSequence();
        lineOffset = 0;
        for (size_t i = 0; i < TextManager::journalCount() && d > 0; ++i) {
            const JournalEntry& e = TextManager::journalAt(i);
            const int32_t h = EntryHeight(e);
            firstSequence = e.sequence;
            if (d < h) {
                lineOffset = int32_t(d);
                break;
            }
            d -= h;
            lineOffset = 0;
            // When d ends exactly on a line boundary the loop stops here, so the next line must
            // already be the first one.
            if (i + 1 < TextManager::journalCount()) firstSequence = TextManager::journalAt(i + 1).sequence;
        }
    }
    RedrawText(this, 1, 1);
}

void CTextGump::PageAt(int32_t py) {
    // Only a press in the scroll-bar column beside the text pages; the idle handler calls this
    // wherever the press was.
    if (pressX < width - 48 || pressX > width - 25 || py < textTop || py > textBottom) return;
    const JournalEntry* e = FirstEntry();
    CThumbGump* t = Thumb();
    if (!e || !t) return;
    SetLocked(true);
    const int32_t p = py - 8;
    // Remembered before PlaceThumb moves the thumb, so that the later test can tell whether it
    // went past the press.
    const bool older = p < t->y;
    const uint64_t oldest = TextManager::oldestSequence(), newest = TextManager::nextSequence() - 1;
    if (older) {
        if (e->sequence - oldest <= uint64_t(kPageEntries)) {
            firstSequence = oldest;
            lineOffset = 0;
        } else {
            firstSequence = e->sequence - kPageEntries;
        }
    } else {
        if (newest - e->sequence <= uint64_t(kPageEntries)) {
            firstSequence = newest;
            lineOffset = EntryHeight(*TextManager::findEntry(newest)) - 1;
        } else {
            firstSequence = e->sequence + kPageEntries;
        }
    }
    PlaceThumb();
    // Once the thumb would pass the press point it stops there and the view follows the thumb.
    if ((older && t->y < p) || (!older && t->y > p)) {
        // std::clamp needs its lower bound not to exceed the upper one, which the inner max
        // ensures if maxY is below minY.
        t->y = std::clamp(p, t->minY, std::max(t->minY, t->maxY));
        OnThumbMoved(t->Position(), t->Range(), t);
    }
    RedrawText(this, 1, 1);
}

void CTextGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressX = px;
    pressY = py;
    travelX_ = travelY_ = 0;
    held = 1;
    repeatCounter = 1;
    BringToFront(this, 0);
    // clickState is 0 for no click, 1 after a first press and 2 after a second one in time. It
    // stays 1 through the first release, which is how the next press is recognised as the second.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
    }
}

void CTextGump::HandleMouseDrag(int32_t px, int32_t py) {
    ResetCursor(0);
    // The point is in window coordinates and the window follows the pointer, so the travel since
    // the press is the sum of the steps.
    const int32_t dx = px - pressX, dy = py - pressY;
    travelX_ += dx;
    travelY_ += dy;
    // The summed travel is tested, not the single step: steps of 2, 2 and 1 make 5, more than the
    // slop of 4, and turn the press into a drag.
    if (held && clickState != 0 && (std::abs(travelX_) > kClickSlop || std::abs(travelY_) > kClickSlop)) {
        moved = 1;
        clickState = 0;
    }
    if (held) Move(dx, dy);
}

void CTextGump::HandleMouseIdle() {
    if (held && !minimised) {
        // A paging step on the first call, then on every second one.
        if (repeatCounter == 1 || repeatCounter % 2 == 1) PageAt(pressY);
        ++repeatCounter;
    }
    // A first press that waited too long no longer counts towards a double click. If the button is
    // still down, its release is treated like the end of a drag.
    if (clickState == 1 && platform::GetClock().TickCount() - clickTick > MouseManager::DoubleClickTime()) {
        clickState = 0;
        if (held) moved = 1;
    }
}

void CTextGump::HandleLButtonUp(int32_t, int32_t) {
    held = 0;
    // Checked before the double click, so a second press that turned into a drag does not restore
    // the window.
    if (moved) {
        moved = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (minimised) Restore(this);
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CTextGump::HandleRButtonUp(int32_t, int32_t) {
    // The capture is released while the window still exists; nothing may touch it after
    // DeleteGump.
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CTextGump::Resize(int32_t newWidth, int32_t newHeight, int32_t) {
    // No larger than the screen (or the opened size, before there is one): a saved desktop's
    // record can name any size, and the frame of 65,535 squared would be 8 GB nobody sees.
    const Size screen = g_frame.size;
    // The limit is rounded down to a multiple of 8 so that the rounding up below cannot pass it:
    // 1366 gives 1360. The current width counts too, so a window already wider than the screen is
    // not forced narrower.
    const int32_t maxWidth = std::max(screen.width, width) & ~7, maxHeight = std::max(screen.height, kOpenHeight);
    if (newWidth > maxWidth || newHeight > maxHeight)
        MVReport::warning("CTextGump::Resize: %d x %d is larger than the screen; kept to %d x %d.\n", newWidth,
                          newHeight, std::min(newWidth, maxWidth), std::min(newHeight, maxHeight));
    newWidth = int32_t((int64_t(std::clamp(newWidth, 8, std::max(maxWidth, 8))) + 7) & ~int64_t(7));
    newHeight = std::clamp(newHeight, 1, maxHeight);
    const int32_t dw = newWidth - width, dh = newHeight - height;
    // Taken from the old size, because the children still stand at their old places.
    const int32_t halfW = width / 2, halfH = height / 2;
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        // The thumb moves sideways with the right edge, and only the lower end of its travel moves
        // down; PlaceThumb sets its row afterwards.
        if (c == thumb.get()) {
            auto* t = static_cast<CThumbGump*>(c);
            t->x += dw;
            t->minX += dw;
            t->maxX += dw;
            t->maxY += dh;
        } else if (c == lockToggle.get()) {
            c->x += dw;
            c->y += dh;
        } else {
            // Children past the middle keep their distance to the right or bottom edge, the others
            // to the left or top. In a window of 300 rows the middle is 150, so the up arrow at
            // row 56 stays put.
            if (c->x > halfW) c->x += dw;
            if (c->y > halfH) c->y += dh;
        }
    }
    width = newWidth;
    height = newHeight;
    MakeFrames();
    ComputeTextRect();
    // Needs the new text rectangle, since a new width changes the line heights. A locked view
    // keeps its first line.
    if (!Locked()) ScrollToNewest();
    PlaceThumb();
    RedrawText(this, 1, 1);
}

void BtnJournalScrollUp(CGump* parent) {
    CTextGump* w = AsText(parent);
    if (!w) return;
    w->ScrollUpRows(CTextGump::kScrollStep);
    w->PlaceThumb();
    CTextGump::RedrawText(w, 1, 0);
}

void BtnJournalScrollDown(CGump* parent) {
    CTextGump* w = AsText(parent);
    if (!w) return;
    w->ScrollDownRows(CTextGump::kScrollStep);
    w->PlaceThumb();
    CTextGump::RedrawText(w, 0, 1);
}

// Does nothing while the lock is on. With it off, the view returns to the newest line, and
// LineRecorded keeps it there as lines arrive.
void BtnJournalScrollEnd(CGump* parent) {
    CTextGump* w = AsText(parent);
    if (!w || w->Locked()) return;
    w->ScrollToNewest();
    w->PlaceThumb();
    CTextGump::RedrawText(w, 1, 1);
}
