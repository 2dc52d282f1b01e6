/*
 * Builds and paints the two scrolling lists of the messenger windows from the records in
 * MessengerStore. SetRect has to come first: it makes the frame and the inner rectangle, and a
 * refresh without a frame returns at once. After that a refresh paints the background, replaces
 * the child lines with new ones for what fits, works out how far the list can scroll and passes
 * that to the scroll bar. A press on a line goes back to its list, which changes the selection and
 * rebuilds, so the pressed line is itself among those replaced. Scroll positions are kept in whole
 * lines of 18 pixels.
 */
#include "messenger/message_list_box.h"

#include <algorithm>

#include "core/app/no_coverage.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"
#include "messenger/messenger_store.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_mouse.h"

namespace {

using namespace MessageListText;
constexpr int32_t kRow = kMessageRowHeight;
// Puts the rows of an open group further right than the text of its caption, which starts 15
// pixels in.
constexpr int32_t kSenderIndent = 30;

int32_t ScrollBarWidth() { return GetGumpSize(HTMLBoxArt::kScrollBarWidth).width; }

FrameArts ListArts() {
    FrameArts a;
    for (size_t i = 0; i < a.size(); ++i) a[i] = HTMLBoxArt::kFrameB + int32_t(i);
    return a;
}

// Widens byte by byte through unsigned char, so a byte above 127 becomes 0x80 to 0xFF and is not
// sign-extended to 0xFFxx. The text must end in a zero byte.
std::u16string Units(const char* s) {
    std::u16string out;
    for (; *s; ++s) out.push_back(char16_t(static_cast<unsigned char>(*s)));
    return out;
}

std::u16string Padded(const char16_t* word, int spaces) { return std::u16string(word) + std::u16string(size_t(spaces), u' '); }

void DrawLine(Bitmap16& frame, const Rect& clip, uint32_t style, const std::u16string& text, Point at,
              uint16_t colour) {
    if (frame.pixels.empty()) return;
    UnicodeSetStyle(style);
    UnicodeRenderText(frame.view().clipped(clip), text.c_str(), at, colour);
    UnicodeRestoreStyle();
}

// Content height of rows lines under a caption line: at least 1, else raised to a multiple of 18.
int32_t ContentHeight(int64_t laidOut) {
    // laidOut is the height of the lines less the room for them, so 0 or less means everything
    // fits. The result is then 1, which keeps it above zero as a divisor or range and still rounds
    // down to scroll position 0.
    if (laidOut <= 0) return 1;
    // Rounding up lets the last scroll step bring the whole last line into view: 80 pixels too
    // many give (80 + 17) / 18 * 18 = 90. The cap at half of INT32_MAX leaves room for
    // OnScrollStep to add a line without overflow.
    return int32_t(std::min<int64_t>((laidOut + kRow - 1) / kRow * kRow, INT32_MAX / 2));
}

// The inner rectangle and the scroll bar, shared by both lists.
void PlaceInner(ChatControl* list, Rect& inner, ChatScrollBar* bar, const FrameArts& arts) {
    // The left and top border sizes serve for the right and bottom margins too. With a width of
    // 300, a bar of 15 and a left border of 10, the inner rectangle runs from 10 to 275.
    const int32_t left = GetGumpSize(arts[3]).width, top = GetGumpSize(arts[1]).height;
    inner = Rect{left, top, list->width - ScrollBarWidth() - left, list->height - top};
    // The bar keeps its old place when the list is too low to have any inner height.
    if (bar && top < inner.bottom) bar->SetRect(list->width - ScrollBarWidth(), 0, list->height);
}

}  // namespace

std::u16string AddressDisplayText(std::u16string_view name, std::u16string_view description) {
    std::u16string text(name);
    // The empty test must stay first, because front() needs at least one unit. Name "Ann" with
    // description "Smith" gives "Ann (Smith)"; a description whose first unit is 5 or lower leaves
    // "Ann".
    if (!description.empty() && description.front() > 5) {
        text += u" (";
        text += description;
        text += u")";
    }
    return text;
}

// ---- MessageListBox ----

MessageListBox::MessageListBox(CGump* window, int32_t value_) : ChatControl(window), value(value_) {
    debugName = "MessageListBox";
    frameArt = ListArts();
    scrollBar = new ChatScrollBar(this);
}

MessageListBox::~MessageListBox() = default;

// An id of 0 or less is never looked up and counts as no record, which covers the -1 of a cleared
// selection.
int32_t MessageListBox::IndexOfId(int32_t id) const { return id > 0 ? MessengerStore::FindMessage(id) : -1; }

// Not a plain getter: when the anchor's record has left the table, both ends of the selection are
// cleared.
int32_t MessageListBox::AnchorIndex() {
    const int32_t a = IndexOfId(anchorId);
    if (a < 0) ClearSelection();
    return a;
}

// Also repairs the stored ids. With anchor id 40 and end id 43, a new table without 43 sets the
// end to 40 and returns the index of 40; a table without 40 clears both and returns -1.
int32_t MessageListBox::EndIndex() {
    if (AnchorIndex() < 0) return -1;
    const int32_t e = IndexOfId(endId);
    if (e < 0) endId = anchorId;  // the far end went: the anchor alone stays
    return e < 0 ? AnchorIndex() : e;
}

// Turns table indices into ids at once, since an index means nothing after the table is replaced.
// An anchor without a record clears the selection; an end without one falls back to the anchor.
void MessageListBox::Select(int32_t anchorIndex, int32_t endIndex) {
    const MessengerStore::MailRecord* a = MessengerStore::Message(anchorIndex);
    const MessengerStore::MailRecord* e = MessengerStore::Message(endIndex);
    anchorId = a ? a->id : -1;
    endId = a ? (e ? e->id : a->id) : -1;
}

void MessageListBox::SetRect(const Rect& rect, int32_t sx, int32_t subx, int32_t dx) {
    x = normalX = rect.left;
    y = normalY = rect.top;
    NewFrame(rect.width(), rect.height());
    PlaceInner(this, inner, scrollBar, frameArt);
    UnicodeSetStyle(kColumnStyle);
    // A sample date, measured in the column style, fixes the width kept for the date column. The
    // style is restored straight after the measurement.
    const int32_t w = UnicodeGetStringWidth(u"12/30/99    ");
    UnicodeRestoreStyle();
    senderX = sx != -1 ? sx : inner.left;
    // The subject starts halfway between the left edge and the date column. With an inner
    // rectangle from 10 to 310 and a date width of 60, the subject goes to 130 and the date to
    // 250.
    subjectX = subx != -1 ? subx : (inner.left + inner.right - w) / 2;
    dateX = dx != -1 ? dx : inner.right - w;
    // In a very narrow list the computed columns can be negative; they are then pinned near the
    // left edge, with the date still right of the subject.
    if (subjectX < 0) subjectX = 1;
    if (dateX < 0) dateX = 2;
    Refresh();
}

void MessageListBox::Refresh() {
    if (frames.empty() || !frames[0] || frames[0]->pixels.empty()) return;
    Bitmap16& frame = *frames[0];
    PaintClearedShared(frame, frameArt, width - ScrollBarWidth(), height);
    int32_t& status = MessengerStore::ListStatus();
    // status is a reference into the store, so a lost connection resets the shared status itself
    // and not just what is painted here.
    if (!CGumpManager::MessengerConnected()) status = 0;
    const Rect captionClip{inner.left, inner.top, inner.right, inner.top + kRow};
    const int32_t cy = GetGumpSize(frameArt[1]).height;
    switch (status) {
    case 0: DrawLine(frame, captionClip, kStatusStyle, kNotAvailable, {senderX + 2, cy}, kNotAvailableColour); break;
    case 1: DrawLine(frame, captionClip, kStatusStyle, kWaiting, {senderX + 2, cy}, kGreyColour); break;
    case 3: DrawLine(frame, captionClip, kStatusStyle, kProcessing, {senderX + 2, cy}, kGreyColour); break;
    case 2:
        if (MessengerStore::MessageCount() > 0) {
            DrawLine(frame, captionClip, kCaptionStyle, Padded(u"From", 62), {senderX + 2, cy}, kGreyColour);
            DrawLine(frame, captionClip, kCaptionStyle, Padded(u"Subject", 59), {subjectX + 2, cy}, kGreyColour);
            DrawLine(frame, captionClip, kCaptionStyle, Padded(u"Date", 62), {dateX + 2, cy}, kGreyColour);
        } else {
            DrawLine(frame, captionClip, kStatusStyle, kNoMessages, {senderX + 2, cy}, kTextColour);
        }
        // Runs for an empty table too, so that lines left from an earlier table are removed.
        BuildRows();
        break;
    default: DeleteRows(); break;
    }
    // The lines show table records, so they are kept only in status 2; in the other states the
    // caption line stands alone.
    if (status != 2) DeleteRows();
    // Comes last because BuildRows has just set a new contentHeight.
    if (scrollBar) scrollBar->SetPosition(scrollY, contentHeight);
}

void MessageListBox::DeleteRows() {
    for (auto* table : {&captionsAbove, &openRows, &captionsBelow}) {
        for (CGump* g : *table) CGumpManager::DeleteGump(g);
        table->clear();
    }
}

void MessageListBox::BuildRows() {
    // The old lines go once the new ones are made (in the same order as DeleteRows): a caption
    // whose text and colour are unchanged copies the old one's picture.
    std::vector<CGump*> oldAbove, oldRows, oldBelow;
    // Swapping empties the member tables for the new lines while the old gumps stay alive for
    // drawnCaption to search.
    oldAbove.swap(captionsAbove);
    oldRows.swap(openRows);
    oldBelow.swap(captionsBelow);
    auto drawnCaption = [&](const std::u16string& text, int32_t flags) -> const MessageCaptionBox* {
        for (const std::vector<CGump*>* old : {&oldAbove, &oldBelow})
            for (CGump* g : *old) {
                const auto* c = static_cast<const MessageCaptionBox*>(g);
                // Flags carry the read or unread look, so both flags and text must match before a
                // picture can be reused. The flags passed in must be the ones the caption
                // constructor chooses for the same state.
                if (c->box && c->box->flags == flags && c->text == text) return c;
            }
        return nullptr;
    };
    const int32_t count = MessengerStore::MessageCount();
    // With no selection both values are -1, so no group counts as open and no row falls between lo
    // and hi.
    const int32_t anchor = AnchorIndex();
    const int32_t end = EndIndex();
    const int32_t lo = std::min(anchor, end), hi = std::max(anchor, end);
    // The first line sits one line below the top, under the fixed caption line, and is moved up by
    // the scroll position. It is 64-bit because lines far outside the view are counted too;
    // rowRect narrows only visible positions.
    int64_t rowY = int64_t(inner.top) + kRow - scrollY;
    int64_t rows = 0;
    bool pastOpen = false;
    // A line must fit completely. With an inner top of 10 and bottom of 110, lines may start from
    // 28 to 92, which holds four of them.
    auto visible = [&](int64_t at) { return at >= inner.top + kRow && at + kRow <= inner.bottom; };
    auto rowRect = [&](int64_t at) { return Rect{inner.left, int32_t(at), inner.right, int32_t(at) + kRow}; };
    int32_t first = 0;
    while (first < count) {
        const MessengerStore::MailRecord* head = MessengerStore::Message(first);
        int32_t last = first;
        bool anyUnread = head->read == 0;
        while (last + 1 < count) {
            const MessengerStore::MailRecord* prev = MessengerStore::Message(last);
            const MessengerStore::MailRecord* next = MessengerStore::Message(last + 1);
            // Groups are runs of neighbouring records: the same toName, or, when that is empty,
            // the same fromName. Recipients A, A, then two empty ones from B and one from C make
            // groups of 2, 2 and 1. Equal names that are not adjacent stay in separate groups.
            if (next->toName != prev->toName || (prev->toName.empty() && next->fromName != prev->fromName)) break;
            ++last;
            anyUnread = anyUnread || next->read == 0;
        }
        const int32_t n = last - first + 1;
        const bool open = anchor >= first && anchor <= last;
        std::u16string text = Units(std::to_string(n).c_str());
        if (!head->toName.empty())
            text += (n == 1 ? u" Message for " : u" Messages for ") + head->toName;
        else
            text += (n == 1 ? u" Message from " : u" Messages from ") + head->fromName;
        // pastOpen is set only after the open group's rows, so that group's own caption still goes
        // to captionsAbove. With no open group all captions go there.
        std::vector<CGump*>& captions = pastOpen ? captionsBelow : captionsAbove;
        if (visible(rowY) && captions.size() < kListRowCapacity) {
            auto* caption = new MessageCaptionBox(this, first, head->id, text, anyUnread ? 0 : 1);
            caption->isOpenGroup = open ? 1 : 0;
            caption->SetRect(rowRect(rowY), drawnCaption(text, anyUnread ? RowFlag::kUnread : RowFlag::kRead));
            captions.push_back(caption);
        }
        rowY += kRow, ++rows;
        if (open) {
            for (int32_t i = first; i <= last; ++i, rowY += kRow, ++rows) {
                // The loop's step still runs after continue, so a row that is not made keeps its
                // place and is counted in the scroll height.
                if (!visible(rowY) || openRows.size() >= kListRowCapacity) continue;
                const MessengerStore::MailRecord* r = MessengerStore::Message(i);
                auto* row = new MessageRowBox(this, i, r->id, r->fromName, r->subject, r->dateText, r->read);
                // Must be set before SetRect, which uses it for the text highlight and the
                // inversion.
                row->selected = (i >= lo && i <= hi) ? 1 : 0;
                // The list's columns are in list coordinates, while a row starts at inner.left, so
                // that offset is taken off.
                row->SetRect(rowRect(rowY), senderX - inner.left + kSenderIndent, subjectX - inner.left,
                             dateX - inner.left);
                openRows.push_back(row);
            }
            pastOpen = true;
        }
        first = last + 1;
    }
    // The extra line is the fixed caption line. Ten lines in an inner height of 100 give 180 - 100
    // + 18 = 98, raised to 108, and at that scroll position the last four lines show.
    contentHeight = ContentHeight(rows * kRow + inner.top - inner.bottom + kRow);
    // The old gumps may go only now, since the captions made above could still copy pictures from
    // them.
    for (auto* table : {&oldAbove, &oldRows, &oldBelow})
        for (CGump* g : *table) CGumpManager::DeleteGump(g);
}

// A plain click selects one row, even when it falls inside a longer selection; a click on the row
// that is already the sole selection sends command 49 to the parent. With shift the selection runs
// from the anchor to the row, and without an anchor nothing happens.
void MessageListBox::RowClicked(int32_t index, bool shift) {
    const int32_t anchor = AnchorIndex(), end = EndIndex();
    if (!shift) {
        if (anchor != index || end != index || anchor < 0) {
            Select(index, index);
            Refresh();
        } else if (parent) {
            parent->OnCommand(49);
        }
        return;
    }
    if (anchor < 0) return;
    // The lower index is stored as the anchor. From anchor 5, a shift-click on 3 gives 3 to 5, and
    // a further one on 8 then gives 3 to 8.
    if (index < anchor)
        Select(index, anchor);
    else
        Select(anchor, index);
    Refresh();
}

// The open group is the one holding the anchor, so clearing the selection closes it, and selecting
// the first record of a closed group opens that one.
void MessageListBox::CaptionClicked(int32_t index, bool isOpen) {
    if (isOpen) {
        ClearSelection();
        Refresh();
        return;
    }
    RowClicked(index, false);
}

void MessageListBox::Draw(const Rect& dirty) { CGump::Draw(dirty); }

void MessageListBox::HandleLButtonDown(int32_t px, int32_t py) {
    if (ChatParent()) ForwardLButtonDown(px, py);
}

void MessageListBox::HandleLButtonUp(int32_t px, int32_t py) {
    if (ChatParent()) ForwardLButtonUp(px, py);
}

void MessageListBox::OnKey(uint32_t key) {
    // Key 27 is Escape: it gives up the keyboard focus, but only when this list holds it.
    if (key == 27 && CGumpManager::GetFocus() == this) CGumpManager::KillFocus();
}

void MessageListBox::OnScrollTo(int32_t position, int32_t range, ChatScrollBar*) {
    if (contentHeight <= 0 || range <= 0) return;
    // Scales the bar's position to pixels in 64 bits, so the product cannot overflow. Position 40
    // of 100 with a content height of 108 gives 43, which is cut down to 36, two whole lines.
    const int64_t to = int64_t(position) * contentHeight / range;
    const int32_t next = int32_t(std::clamp<int64_t>(to, 0, contentHeight) / kRow * kRow);
    // An unchanged line position skips the rebuild, so small bar movements cost nothing.
    if (next == scrollY) return;
    scrollY = next;
    Refresh();
}

void MessageListBox::OnScrollStep(int32_t down, ChatScrollBar*) {
    // Clamping before rounding down keeps the result within the content. A list that fits has a
    // content height of 1, so both directions end at 0.
    const int32_t next = std::clamp(scrollY + (down ? kRow : -kRow), 0, contentHeight) / kRow * kRow;
    if (next == scrollY) return;
    scrollY = next;
    Refresh();
}

// ---- AddressListBox ----

AddressListBox::AddressListBox(CGump* window, int32_t value_, int32_t mode_)
    : ChatControl(window), value(value_), mode(mode_) {
    debugName = "AddressListBox";
    frameArt = ListArts();
    scrollBar = new ChatScrollBar(this);
}

AddressListBox::~AddressListBox() = default;

// Finds the entry again by address and name at each call; if it has gone, the stored key is
// dropped as well, so a later table with the same entry does not bring the selection back.
int32_t AddressListBox::SelectedIndex() {
    if (!selectedValid) return -1;
    const int32_t i = MessengerStore::FindAddress(MessengerStore::AddressKey{selectedAddress, selectedName});
    if (i < 0) {
        selectedValid = false;
        selectedAddress.clear();
        selectedName.clear();
    }
    return i;
}

// An index without a record clears the selection and empties the key.
void AddressListBox::Select(int32_t index) {
    const MessengerStore::MessengerAddress* a = MessengerStore::Address(index);
    selectedValid = a != nullptr;
    selectedAddress = a ? a->address : std::u16string();
    selectedName = a ? a->name : std::u16string();
}

void AddressListBox::SetRect(const Rect& rect) {
    x = normalX = rect.left;
    y = normalY = rect.top;
    NewFrame(rect.width(), rect.height());
    PlaceInner(this, inner, scrollBar, frameArt);
    Redraw();
}

void AddressListBox::Redraw() {
    if (frames.empty() || !frames[0] || frames[0]->pixels.empty()) return;
    Bitmap16& frame = *frames[0];
    PaintClearedShared(frame, frameArt, width - ScrollBarWidth(), height);
    // Must run between the painting and the scroll bar update: it replaces the rows and sets the
    // contentHeight passed on below. Called by itself, Refresh leaves the background and the bar
    // as they are.
    Refresh();
    if (scrollBar) scrollBar->SetPosition(scrollY, contentHeight);
}

void AddressListBox::DeleteRows() {
    for (CGump* g : rows) CGumpManager::DeleteGump(g);
    rows.clear();
}

void AddressListBox::Refresh() {
    DeleteRows();
    const int32_t count = MessengerStore::AddressCount();
    const int32_t selected = SelectedIndex();
    for (int32_t i = 0; i < count && rows.size() < kListRowCapacity; ++i) {
        const int64_t at = int64_t(inner.top) - scrollY + int64_t(kRow) * i;
        // Entries scrolled off the top are skipped; the first one past the bottom ends the loop,
        // as all later ones lie lower. With an inner top of 10 and a scroll of 36, entries 0 and 1
        // fall at -26 and -8, and entry 2 lands on 10.
        if (at < inner.top) continue;
        if (at + kRow > inner.bottom) break;
        const MessengerStore::MessengerAddress* a = MessengerStore::Address(i);
        // A flagged entry shows its name alone, whatever its description holds.
        auto* row = new AddressRowBox(this, i, a->flagged ? a->name : AddressDisplayText(a->name, a->description));
        row->selected = i == selected ? 1 : 0;
        row->SetRect(Rect{inner.left, int32_t(at), inner.right, int32_t(at) + kRow});
        rows.push_back(row);
    }
    contentHeight = ContentHeight(int64_t(count) * kRow + inner.top - inner.bottom);
}

void AddressListBox::Draw(const Rect& dirty) { CGump::Draw(dirty); }

void AddressListBox::HandleLButtonDown(int32_t px, int32_t py) {
    if (ChatParent()) ForwardLButtonDown(px, py);
}

void AddressListBox::HandleLButtonUp(int32_t px, int32_t py) {
    if (ChatParent()) ForwardLButtonUp(px, py);
}

void AddressListBox::OnKey(uint32_t key) {
    if (key == 27 && CGumpManager::GetFocus() == this) CGumpManager::KillFocus();
}

void AddressListBox::OnScrollTo(int32_t position, int32_t range, ChatScrollBar*) {
    if (contentHeight <= 0 || range <= 0) return;
    const int64_t to = int64_t(position) * contentHeight / range;
    const int32_t next = int32_t(std::clamp<int64_t>(to, 0, contentHeight) / kRow * kRow);
    if (next == scrollY) return;
    scrollY = next;
    Redraw();
}

void AddressListBox::OnScrollStep(int32_t down, ChatScrollBar*) {
    const int32_t next = std::clamp(scrollY + (down ? kRow : -kRow), 0, contentHeight) / kRow * kRow;
    if (next == scrollY) return;
    scrollY = next;
    Redraw();
}

// ---- the rest of the module ----



namespace {

HTMLBox* MakeText(CGump* row, int32_t value, int32_t flags, std::u16string_view text) {
    auto* box = new HTMLBox(row, value, flags, 0);
    // No picture until the row places the box: the text is laid out once, at its size, not first
    // into the 1 x 1 picture a new box starts with.
    box->SetRect(0, 0, 0, 0);
    box->SetHTML(text);
    box->placeholderShown = 0;
    return box;
}

// Shift alone extends; with Ctrl or Alt it is a plain click.
bool ShiftAlone() {
    const KeyModifiers held = CGumpManager::Mouse().HeldModifiers();
    return held.shift && !held.ctrl && !held.alt;
}

// Writes without bounds checks, so r must lie inside the frame; Invert sees to that.
MV_NO_COVERAGE void InvertPixels(Bitmap16& frame, const Rect& r) {
    for (int32_t py = r.top; py < r.bottom; ++py) {
        uint16_t* row = frame.row(py);
        // Pixel 0 would be left out on screen, so it becomes 1, a nearly black value that is
        // drawn, and the empty part of a selected row turns into a solid bar. Other values flip
        // their 15 colour bits, for example 0x0001 to 0x7FFE.
        for (int32_t px = r.left; px < r.right; ++px) row[px] = row[px] == 0 ? 1 : uint16_t(~row[px] & 0x7fff);
    }
}

void Invert(Bitmap16& frame, const Rect& rect) {
    InvertPixels(frame, rect.intersect({0, 0, frame.width, frame.height}));
}

// A row's buffer goes on screen with pixel 0 left out (the list's background shows between the
// texts), then its text boxes.
void DrawSeeThrough(CGump* row, const Rect& dirty) {
    if (!row->visible) return;
    int32_t sx = 0, sy = 0;
    CGump::GumpToScreenCoords(row, sx, sy);
    if (Bitmap16* b = row->currentBitmap())
        CGumpManager::DrawBitmapToScreen(*b, Point{sx, sy}, Size{row->width, row->height}, dirty, SpanCopy);
    // Children are drawn from the last to the first, over the row's own pixels.
    for (CGump* c = row->lastChild; c; c = c->prevSibling) c->Draw(dirty);
}

void PlaceRow(ChatControl* row, Rect& kept, const Rect& rect) {
    kept = rect;
    row->x = row->normalX = rect.left;
    row->y = row->normalY = rect.top;
}

}  // namespace

// ---- MessageRowBox ----

MessageRowBox::MessageRowBox(MessageListBox* list, int32_t index_, int32_t id_, std::u16string_view sender,
                             std::u16string_view subject, std::u16string_view date, int32_t isRead)
    : ChatControl(list), index(index_), id(id_), list_(list) {
    debugName = "MessageRowBox";
    const int32_t flags = isRead ? RowFlag::kRead : RowFlag::kUnread;
    boxes[0] = MakeText(this, 0, flags, sender);
    boxes[1] = MakeText(this, 1, flags, subject);
    boxes[2] = MakeText(this, 2, flags, date);
}

MessageRowBox::~MessageRowBox() = default;

void MessageRowBox::SetRect(const Rect& r, int32_t senderX, int32_t subjectX, int32_t dateX) {
    PlaceRow(this, rect, r);
    columns[0] = senderX;
    columns[1] = subjectX;
    columns[2] = dateX;
    Bitmap16& frame = NewFrame(r.width(), r.height());
    const int32_t h = r.height();
    // Set before the boxes are placed, because placing them is what lays out and draws their text.
    for (HTMLBox* b : boxes) b->highlighted = selected;
    // Each box ends 2 pixels before the next column and is at least 1 wide. Columns 30, 130 and
    // 250 in a row of 300 give widths of 98, 118 and 48.
    boxes[0]->SetRect(senderX, 0, std::max(1, subjectX - senderX - 2), h);
    boxes[1]->SetRect(subjectX, 0, std::max(1, dateX - subjectX - 2), h);
    boxes[2]->SetRect(dateX, 0, std::max(1, r.width() - dateX - 2), h);
    // The inversion starts at the sender column, so the indent to its left keeps the list's
    // background.
    if (selected) Invert(frame, Rect{senderX, 0, r.width(), h});
}

void MessageRowBox::Draw(const Rect& dirty) { DrawSeeThrough(this, dirty); }

void MessageRowBox::HandleLButtonDown(int32_t px, int32_t py) {
    ForwardLButtonDown(px, py);
    // Must stay the last statement: the click can rebuild the list, which hands this very row to
    // DeleteGump. The closed test follows the forwarding, so a list closed by then gets no click.
    if (list_ && !list_->IsClosed()) list_->RowClicked(index, ShiftAlone());
}

// ---- MessageCaptionBox ----

MessageCaptionBox::MessageCaptionBox(MessageListBox* list, int32_t index_, int32_t id_, std::u16string_view text_,
                                     int32_t allRead)
    : ChatControl(list), index(index_), id(id_), text(text_), list_(list) {
    debugName = "MessageCaptionBox";
    box = MakeText(this, 0, allRead ? RowFlag::kRead : RowFlag::kUnread, text);
}

MessageCaptionBox::~MessageCaptionBox() = default;

void MessageCaptionBox::SetRect(const Rect& r, const MessageCaptionBox* drawn) {
    PlaceRow(this, rect, r);
    NewFrame(r.width(), r.height());
    // Takes off the 15 pixels of indent and 2 on the right: a line of 300 leaves 283 for the text.
    const int32_t w = std::max(1, r.width() - 17);
    // A copied picture fits only a box of the same size, so after a resize the text is laid out
    // anew. NewFrame has to run before this, as the comparison uses the caption's own height.
    if (drawn && drawn->box && drawn->box->width == w && drawn->box->height == height)
        box->SetRectFrom(*drawn->box, 15, 0);
    else
        box->SetRect(15, 0, w, r.height());
}

void MessageCaptionBox::Draw(const Rect& dirty) { DrawSeeThrough(this, dirty); }

void MessageCaptionBox::HandleLButtonDown(int32_t px, int32_t py) {
    ForwardLButtonDown(px, py);
    // As with a mail row, nothing may follow this call, since it can rebuild the list and replace
    // this caption.
    if (list_ && !list_->IsClosed()) list_->CaptionClicked(index, isOpenGroup != 0);
}

// ---- AddressRowBox ----

AddressRowBox::AddressRowBox(AddressListBox* list, int32_t index_, std::u16string_view text)
    : ChatControl(list), index(index_), list_(list) {
    debugName = "AddressRowBox";
    box = MakeText(this, 0, RowFlag::kRead, text);
}

AddressRowBox::~AddressRowBox() = default;

void AddressRowBox::SetRect(const Rect& r) {
    PlaceRow(this, rect, r);
    Bitmap16& frame = NewFrame(r.width(), r.height());
    box->highlighted = selected;
    box->SetRect(2, 0, std::max(1, r.width() - 2), r.height());
    // Inverts the full width, including the 2 pixels left of the text.
    if (selected) Invert(frame, Rect{0, 0, r.width(), r.height()});
}

void AddressRowBox::Draw(const Rect& dirty) { DrawSeeThrough(this, dirty); }

void AddressRowBox::HandleLButtonDown(int32_t px, int32_t py) {
    ForwardLButtonDown(px, py);
    if (list_ && !list_->IsClosed()) {
        list_->Select(index);
        // Select only stores the key; the redraw makes the new selection visible and replaces this
        // row, so it comes last.
        list_->Redraw();
    }
}
