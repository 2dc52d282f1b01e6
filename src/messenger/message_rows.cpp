/*
 * Builds, places, paints and hit-handles the line controls of the messenger's lists. A constructor
 * only makes the text boxes; SetRect then records the position, makes a frame of the row's size
 * and lays the boxes out in it. Draw copies that frame to the screen and lets the children paint
 * over it. A press goes to the base control first and then, by table index, to the owning list if
 * that is still open.
 */
#include "messenger/message_rows.h"

#include <algorithm>

#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "html/html_box.h"
#include "messenger/message_list_box.h"

namespace {

// Clears placeholderShown after SetHTML, so the text counts as real content and not as a prompt.
HTMLBox* MakeText(CGump* row, int32_t value, int32_t flags, std::u16string_view text) {
    auto* box = new HTMLBox(row, value, flags, 0);
    box->SetHTML(text);
    box->placeholderShown = 0;
    return box;
}

// Shift alone extends; with Ctrl or Alt it is a plain click.
bool ShiftAlone() {
    const KeyModifiers held = CGumpManager::Mouse().HeldModifiers();
    return held.shift && !held.ctrl && !held.alt;
}

// Clips to the frame first, so a rect may reach past it. Colours flip within 15 bits: 0x001f
// becomes 0x7fe0. A 0 becomes 1, because DrawSeeThrough leaves out pixel 0 and the selected
// background would otherwise not show.
void Invert(Bitmap16& frame, const Rect& rect) {
    const Rect r = rect.intersect({0, 0, frame.width, frame.height});
    for (int32_t py = r.top; py < r.bottom; ++py) {
        uint16_t* row = frame.row(py);
        for (int32_t px = r.left; px < r.right; ++px) row[px] = row[px] == 0 ? 1 : uint16_t(~row[px] & 0x7fff);
    }
}

// A row's buffer goes on screen with pixel 0 left out (the list's background shows between the
// texts), then its text boxes.
void DrawSeeThrough(CGump* row, const Rect& dirty) {
    if (!row->visible) return;
    int32_t sx = 0, sy = 0;
    CGump::GumpToScreenCoords(row, sx, sy);
    if (Bitmap16* b = row->currentBitmap())
        CGumpManager::DrawBitmapToScreen(*b, Point{sx, sy}, Size{row->width, row->height}, dirty, SpanCopy);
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

// Reads selected while laying out, so the list must set it before this call; changing it later
// alters neither the frame nor the boxes.
void MessageRowBox::SetRect(const Rect& r, int32_t senderX, int32_t subjectX, int32_t dateX) {
    PlaceRow(this, rect, r);
    columns[0] = senderX;
    columns[1] = subjectX;
    columns[2] = dateX;
    Bitmap16& frame = NewFrame(r.width(), r.height());
    const int32_t h = r.height();
    for (HTMLBox* b : boxes) b->highlighted = selected;
    // Each box ends two pixels short of the next column: senderX 20 and subjectX 120 give a width
    // of 98. Where columns meet or cross, the width stays at 1 instead of going to zero or below.
    boxes[0]->SetRect(senderX, 0, std::max(1, subjectX - senderX - 2), h);
    boxes[1]->SetRect(subjectX, 0, std::max(1, dateX - subjectX - 2), h);
    boxes[2]->SetRect(dateX, 0, std::max(1, r.width() - dateX - 2), h);
    // The inverted part starts at the sender column, so the strip to its left keeps its normal
    // look.
    if (selected) Invert(frame, Rect{senderX, 0, r.width(), h});
}

void MessageRowBox::Draw(const Rect& dirty) { DrawSeeThrough(this, dirty); }

void MessageRowBox::HandleLButtonDown(int32_t px, int32_t py) {
    ForwardLButtonDown(px, py);
    // The list is told last, so no member of this row is read after the list has reacted.
    if (list_ && !list_->IsClosed()) list_->RowClicked(index, ShiftAlone());
}

// ---- MessageCaptionBox ----

MessageCaptionBox::MessageCaptionBox(MessageListBox* list, int32_t index_, int32_t id_, std::u16string_view text,
                                     int32_t allRead)
    : ChatControl(list), index(index_), id(id_), list_(list) {
    debugName = "MessageCaptionBox";
    box = MakeText(this, 0, allRead ? RowFlag::kRead : RowFlag::kUnread, text);
}

MessageCaptionBox::~MessageCaptionBox() = default;

void MessageCaptionBox::SetRect(const Rect& r) {
    PlaceRow(this, rect, r);
    NewFrame(r.width(), r.height());
    // Indented by 15 with 2 pixels left at the right: a 200 wide row gives a box 183 wide, from 15
    // to 198.
    box->SetRect(15, 0, std::max(1, r.width() - 17), r.height());
}

void MessageCaptionBox::Draw(const Rect& dirty) { DrawSeeThrough(this, dirty); }

void MessageCaptionBox::HandleLButtonDown(int32_t px, int32_t py) {
    ForwardLButtonDown(px, py);
    if (list_ && !list_->IsClosed()) list_->CaptionClicked(index, isOpenGroup != 0);
}

// ---- AddressRowBox ----

AddressRowBox::AddressRowBox(AddressListBox* list, int32_t index_, std::u16string_view text)
    : ChatControl(list), index(index_), list_(list) {
    debugName = "AddressRowBox";
    // An address has no read state, so the read style is used throughout.
    box = MakeText(this, 0, RowFlag::kRead, text);
}

AddressRowBox::~AddressRowBox() = default;

void AddressRowBox::SetRect(const Rect& r) {
    PlaceRow(this, rect, r);
    Bitmap16& frame = NewFrame(r.width(), r.height());
    box->highlighted = selected;
    box->SetRect(2, 0, std::max(1, r.width() - 2), r.height());
    if (selected) Invert(frame, Rect{0, 0, r.width(), r.height()});
}

void AddressRowBox::Draw(const Rect& dirty) { DrawSeeThrough(this, dirty); }

void AddressRowBox::HandleLButtonDown(int32_t px, int32_t py) {
    ForwardLButtonDown(px, py);
    if (list_ && !list_->IsClosed()) {
        list_->Select(index);
        list_->Redraw();
    }
}
