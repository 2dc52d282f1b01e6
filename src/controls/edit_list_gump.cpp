/*
 * Runs a scrolling column of input rows over a background made of two pictures, for 8-bit and
 * UTF-16 text alike. The shared template does the work, while the two subclasses supply row pitch,
 * positions, art and the row controls. Nodes in a linked list give the order of the rows, and
 * scrolling moves the row gumps themselves, so firstShownIndex, firstShownRow and the rows' y have
 * to change together. An edited row arrives in OnChildClicked, which may append or remove a row
 * and then tells the parent. A clicked row becomes the selection, whose earlier colour is held in
 * savedColour until another click or the loss of focus.
 */
#include "controls/edit_list_gump.h"

#include <algorithm>
#include <cstdlib>

#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "input/mouse_manager.h"
#include "platform/clock.h"

using namespace EditList;

namespace {

// The gump manager tells a list that lost the focus through the controls' focus hook.
bool EditListFocusLost(CGump* gump) {
    if (!gump) return false;
    // The two forms come from different instantiations of the template and share no list base
    // below CGump, so each needs its own check and cast.
    if (gump->IsEditListGump()) {
        static_cast<CEditListGump*>(gump)->LoseFocus();
        return true;
    }
    if (gump->IsUnicodeEditListGump()) {
        static_cast<CUnicodeEditListGump*>(gump)->LoseFocus();
        return true;
    }
    return false;
}

}  // namespace

template <typename Row>
BasicEditListGump<Row>::BasicEditListGump(int32_t x_, int32_t y_, int32_t art, int32_t maxRows_, int32_t mobileList_,
                                          int32_t maxLength_, ButtonCallback up, ButtonCallback down) {
    debugName = "edit list gump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    gumpArt = art;
    const Size s = GetGumpSize(art);
    // A side above 65535 would wrap in the uint16_t casts below. Art that fails the test leaves
    // the list at 0 x 0 with frame 0 unset, which RedrawBackground and HitTest check for.
    const bool sized = s.width > 0 && s.height > 0 && s.width <= 0xFFFF && s.height <= 0xFFFF;
    width = rowPitch = sized ? s.width : 0;
    height = sized ? s.height : 0;
    frameCount = 1;
    frames.resize(1);
    if (sized) {
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
        DrawGump(CopyPixels, art, frames[0]->view(), {0, 0});
    }
    maxRows = maxRows_;
    mobileList = mobileList_;
    maxLength = maxLength_;
    InputControl::AddFocusLostHandler(&EditListFocusLost);

    upButton = new CButtonGump(width - 14, 8, 0, CButtonGump::kRepeat, 0, up, kUpArt, kUpArt, 0);
    upButton->hoverArt = kUpHoverArt;
    // Both arrows start hidden: AddLine shows the down arrow once there is a second row, and
    // ScrollDown shows the up arrow.
    upButton->visible = 0;
    downButton = new CButtonGump(width - 14, height - 20, 0, CButtonGump::kRepeat, 0, down, kDownArt, kDownArt, 0);
    downButton->hoverArt = kDownHoverArt;
    downButton->visible = 0;
    CGumpManager::AddGump(upButton, this);
    CGumpManager::AddGump(downButton, this);
}

// The rows are children and go with the list; the nodes are the list's own.
template <typename Row>
BasicEditListGump<Row>::~BasicEditListGump() = default;

template <typename Row>
Row* BasicEditListGump<Row>::RowOf(const EditListRow* node) const {
    if (!node) return nullptr;
    CGump* g = node->control.get();
    // A handle may still lead to a living gump that has left this list; the parent test keeps such
    // a gump from being treated as a row.
    return g && g->parent == this ? static_cast<Row*>(g) : nullptr;
}

template <typename Row>
EditListRow* BasicEditListGump<Row>::NodeOf(const CGump* row) const {
    // Needed because a node whose row has gone holds an empty handle, which a null argument would
    // otherwise match.
    if (!row) return nullptr;
    for (EditListRow* n = headRow; n; n = n->next)
        if (n->control.get() == row) return n;
    return nullptr;
}

template <typename Row>
EditListRow* BasicEditListGump<Row>::NodeAt(int32_t index) const {
    EditListRow* n = headRow;
    for (int32_t i = 0; n && i < index; ++i) n = n->next;
    // For a negative index the loop does not run and n is still the head, so that case is refused
    // here. An index past the end has already run n to null.
    return index < 0 ? nullptr : n;
}

template <typename Row>
void BasicEditListGump<Row>::RedrawBackground() {
    Bitmap16* frame = frames.empty() ? nullptr : frames[0].get();
    if (!frame) return;
    DrawGump(CopyPixels, gumpArt, frame->view(), {0, 0});
    // Height of the band painted with the second picture, counted from the first shown row to the
    // last. In the 8-bit form, 5 rows with firstShownIndex 2 give 3 * 17 + 9 = 60 pixels; the
    // clamp keeps a long list within the frame.
    const int64_t used = int64_t(rowCount - firstShownIndex) * RowStep() + UsedBandExtra();
    const int32_t bottom = int32_t(std::clamp<int64_t>(used, 0, height));
    DrawGump(CopyPixels, UsedPictureArt(), frame->view().clipped({0, 0, width, bottom}), {0, 0});
}

template <typename Row>
void BasicEditListGump<Row>::ShowIfInside(Row* row) {
    if (!row) return;
    // A row is shown whole or not at all. In a frame 100 high with a pitch of 17, a row at y 83
    // just fits and one at 84 is hidden.
    row->visible = row->y >= TopLimit() && int64_t(row->y) + RowStep() <= height ? 1 : 0;
}

template <typename Row>
void BasicEditListGump<Row>::ShiftRows(const EditListRow* from, int32_t dy) {
    // Hidden rows move too, so they are in the right place when a later scroll brings them into
    // the frame.
    for (const EditListRow* n = from; n; n = n->next) {
        Row* row = RowOf(n);
        if (!row) continue;
        row->y += dy;
        row->normalY = row->y;
        ShowIfInside(row);
    }
}

template <typename Row>
void BasicEditListGump<Row>::SetRowColour(Row* row, uint16_t colour) {
    if (!row || row->colour == colour) return;
    row->colour = colour;
    row->Redraw();
}

template <typename Row>
void BasicEditListGump<Row>::NotifyParent() {
    if (!IsClosed() && parent) parent->OnChildClicked(this);
}

template <typename Row>
void BasicEditListGump<Row>::AddLine(const CharT* text, int64_t value) {
    if (rowCount >= maxRows) return;
    // Must be read before rowCount grows, because NewRowY takes the old count as the index of the
    // new row.
    const int32_t rowY = NewRowY();
    ++rowCount;
    // Matches the limit in ScrollDown, which lets the last row become the first shown. The arrow
    // therefore appears from the second row on, even while all rows still fit.
    if (firstShownIndex + 1 < rowCount) downButton->visible = 1;
    Row* row = MakeRow(rowY);
    if (mobileList) {
        row->editable = 0;
        row->mobileTarget = 1;
    }
    // std::list keeps its elements in place on insertion and on erasing others, so next, prev,
    // ownerRow and selectedRow can hold plain node addresses. A container that moves its elements
    // would break them.
    nodes_.push_back(EditListRow{GumpHandle(row), nullptr, tailRow});
    EditListRow* node = &nodes_.back();
    row->ownerRow = node;
    row->visible = 1;
    ShowIfInside(row);
    CGumpManager::AddGump(row, this);
    row->SetText(text);
    row->number = value;
    row->Redraw();
    if (tailRow)
        tailRow->next = node;
    else
        headRow = firstShownRow = node;
    tailRow = node;
    RedrawBackground();
}

template <typename Row>
void BasicEditListGump<Row>::RemoveLine(EditListRow* node) {
    // Nodes are matched by address alone, so a pointer that is null or not in this list is refused
    // before it is dereferenced.
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [node](const EditListRow& n) { return &n == node; });
    if (!node || it == nodes_.end()) return;
    if (selectedRow == node) selectedRow = nullptr;
    // The first shown row passes to its successor. When there is none, the check after the
    // unlinking falls back to the new tail, or to null in an emptied list.
    if (firstShownRow == node && node->next) firstShownRow = node->next;
    if (Row* row = RowOf(node)) CGumpManager::DeleteGump(row);
    if (node->prev)
        node->prev->next = node->next;
    else
        headRow = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        tailRow = node->prev;
    if (firstShownRow == node) firstShownRow = tailRow;
    // Closes the gap by moving the following rows up one pitch. It has to come before the erase,
    // which destroys the node that next is read from.
    ShiftRows(node->next, -RowStep());
    nodes_.erase(it);
    --rowCount;
    if (firstShownIndex + 1 >= rowCount) downButton->visible = 0;
    RedrawBackground();
    NotifyParent();
}

template <typename Row>
void BasicEditListGump<Row>::LoseFocus() {
    if (Row* row = RowOf(selectedRow)) SetRowColour(row, savedColour);
    // With no selection left, a Delete key that still reaches OnKey removes nothing.
    selectedRow = nullptr;
}

template <typename Row>
void BasicEditListGump<Row>::ScrollUp() {
    if (firstShownIndex <= 0) return;
    --firstShownIndex;
    if (firstShownRow && firstShownRow->prev) firstShownRow = firstShownRow->prev;
    ShiftRows(headRow, RowStep());
    if (firstShownIndex == 0) upButton->visible = 0;
    downButton->visible = 1;
    RedrawBackground();
}

template <typename Row>
void BasicEditListGump<Row>::ScrollDown() {
    // Stops once the last row is the first shown: with 3 rows the index goes no further than 2.
    if (firstShownIndex + 1 >= rowCount) return;
    ++firstShownIndex;
    if (firstShownRow && firstShownRow->next) firstShownRow = firstShownRow->next;
    // The rows move against the scroll direction. In the 8-bit form the second row goes from y 20
    // to 3 and is the top one, while the first goes from 3 to -14 and is hidden.
    ShiftRows(headRow, -RowStep());
    if (firstShownIndex == rowCount - 1) downButton->visible = 0;
    upButton->visible = 1;
    RedrawBackground();
}

template <typename Row>
void BasicEditListGump<Row>::OnChildClicked(CGump* child) {
    EditListRow* node = NodeOf(child);
    Row* row = RowOf(node);
    if (!row) return;
    // Taken before AddLine, which makes another node the tail. A filled last row gets a new row
    // below it, an emptied row elsewhere is removed, and in the other cases only the colour is
    // reset.
    const bool last = node == tailRow;
    const bool empty = row->textLength() == 0;
    if (last && !empty) {
        if (mobileList) {
            String t;
            for (const char* c = kNewRowText; *c; ++c) t.push_back(CharT(uint8_t(*c)));
            // At maxRows this adds nothing, and the filled row simply stays the last one.
            AddLine(t.c_str(), 0);
        } else {
            AddLine(String().c_str(), 0);
        }
        SetRowColour(row, kRowHue);
    } else if (last || !empty) {
        SetRowColour(row, kRowHue);
    } else {
        // An emptied row that is not the last goes; the caret moves to the end of its neighbour.
        EditListRow* to = node->prev ? node->prev : node->next;
        if (Row* other = RowOf(to)) {
            // The focus moves while the emptied row still exists, since RemoveLine closes that
            // gump.
            CGumpManager::KillFocus();
            CGumpManager::SetFocus(other);
            other->OnKey(InputControl::kKeyEnd);
            other->Redraw();
            // With the list already at its top, ScrollUp returns at once, so a first row resting
            // at y 3 or 7 causes no movement.
            if (other->y < 8) ScrollUp();  // 7 or less: the row's top is under the frame's edge
        }
        RemoveLine(node);
        return;  // RemoveLine told the parent
    }
    NotifyParent();
}

template <typename Row>
void BasicEditListGump<Row>::OnControlClicked(CGump* control) {
    EditListRow* node = NodeOf(control);
    Row* row = RowOf(node);
    if (!row) return;
    // The old colour goes back before the new one is saved. When the selected row is clicked
    // again, the other order would save kSelectedHue as its normal colour.
    if (Row* old = RowOf(selectedRow)) SetRowColour(old, savedColour);
    selectedRow = node;
    savedColour = row->colour;
    SetRowColour(row, kSelectedHue);
    // The list takes the focus and not the row, so that Delete arrives in this class's OnKey and
    // losing the focus ends the selection.
    CGumpManager::SetFocus(this);
}

template <typename Row>
void BasicEditListGump<Row>::OnTab() {
    EditListRow* node = NodeOf(CGumpManager::GetFocus());
    Row* next = node ? RowOf(node->next) : nullptr;
    if (!next) return;
    CGumpManager::KillFocus();
    CGumpManager::SetFocus(next);
    next->Redraw();
    // Neighbouring rows lie about one pitch apart, so a single step is enough when the row being
    // left was itself inside the frame.
    if (int64_t(next->y) + RowStep() > height) ScrollDown();
}

template <typename Row>
void BasicEditListGump<Row>::OnKey(uint32_t key) {
    if (key != InputControl::kKeyDelete || !mobileList) return;
    // The last row is the one that new entries start from, so Delete leaves it alone.
    if (selectedRow && selectedRow != tailRow) RemoveLine(selectedRow);
}

template <typename Row>
void BasicEditListGump<Row>::Draw(const Rect& dirty) {
    if (!visible) return;
    CGump::Draw(dirty);
}

template <typename Row>
bool BasicEditListGump<Row>::HitTest(int32_t px, int32_t py) {
    const Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    // The whole rectangle counts whatever its pixels hold, and a list without a frame is never
    // hit.
    return f && px >= 0 && py >= 0 && px < f->width && py < f->height;
}

template <typename Row>
void BasicEditListGump<Row>::HandleLButtonDown(int32_t px, int32_t py) {
    grabX = px;
    grabY = py;
    pressed = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    BringToFront(this, CGumpManager::GetFocus() == this);
}

template <typename Row>
void BasicEditListGump<Row>::HandleMouseDrag(int32_t px, int32_t py) {
    // The point is relative to the list, which travels with its parent, so the grab point stays
    // fixed during a drag. Grabbed at 10 and dragged to 16, the parent moves by 6. Moves within
    // kDragSlop also shift the window but leave the click state alone.
    const int64_t dx = int64_t(px) - grabX, dy = int64_t(py) - grabY;
    if (std::abs(dx) > kDragSlop || std::abs(dy) > kDragSlop) {
        ignoreRelease = 1;
        clickState = 0;
    }
    if (pressed && parent && (dx || dy)) parent->Move(int32_t(dx), int32_t(dy));
}

template <typename Row>
void BasicEditListGump<Row>::HandleMouseIdle() {
    if (clickState != 1) return;
    // A press exactly as old as the double-click time still counts as within it.
    if (platform::GetClock().TickCount() - firstClickTime <= InputControl::DoubleClickTime()) return;
    clickState = 0;
    if (pressed) ignoreRelease = 1;
}

template <typename Row>
void BasicEditListGump<Row>::HandleLButtonUp(int32_t, int32_t) {
    // From here on HandleMouseDrag no longer moves the parent.
    pressed = 0;
    clickState = 0;
    ignoreRelease = 0;
    MouseManager::ReleaseCaptureOf(this);
}

template <typename Row>
void BasicEditListGump<Row>::HandleRButtonUp(int32_t, int32_t) {
    // The parent is given (0, 0) and not the real position, so its handler cannot tell from the
    // point where the click fell.
    if (parent) parent->HandleRButtonUp(0, 0);
}

// The template's bodies live in this source and the header declares these two instantiations
// extern, so a further row type needs its own line here.
template class BasicEditListGump<CInputControlGump>;
template class BasicEditListGump<CUnicodeInputControlGump>;

// ---- the 8-bit list ----

CEditListGump::CEditListGump(int32_t x_, int32_t y_, int32_t, int32_t, int32_t art, int32_t maxRows_)
    : BasicEditListGump(x_, y_, art, maxRows_, 1, kMaxLength8, &BtnEditListScrollUp, &BtnEditListScrollDown) {}

// Rows at 3, 20, 38, 55, 73, then 17 apart.
int32_t CEditListGump::NewRowY() const {
    // The corrections apply to the raw value and do not add up: the fifth row is moved from 71 to
    // 73, while the sixth is at 5 * 17 + 3 = 88.
    const int32_t yy = (rowCount - firstShownIndex) * kRowStep8 + 3;
    if (yy == 37) return 38;
    if (yy == 54) return 55;
    if (yy == 71) return 73;
    return yy;
}

CInputControlGump* CEditListGump::MakeRow(int32_t rowY) {
    return new CInputControlGump(rowX, rowY, 0, kRowWidth, kRowStep8, InputControl::kText, maxLength, 1, kRowHue, 1, 0,
                                 0);
}

// ---- the unicode list ----

CUnicodeEditListGump::CUnicodeEditListGump(int32_t x_, int32_t y_, int32_t, int32_t, int32_t art, int32_t maxRows_,
                                           int32_t maxLength_)
    : BasicEditListGump(x_, y_, art, maxRows_, 0, maxLength_, &BtnUnicodeEditListScrollUp,
                        &BtnUnicodeEditListScrollDown) {
    debugName = "unicode edit list gump";
}

// Without corrections the rows start at 7, 36 and 65. In a list scrolled by one, the fourth row
// also starts at 65, since (3 - 1) * 29 + 7 = 65.
int32_t CUnicodeEditListGump::NewRowY() const { return (rowCount - firstShownIndex) * kRowStepUnicode + 7; }

CUnicodeInputControlGump* CUnicodeEditListGump::MakeRow(int32_t rowY) {
    return new CUnicodeInputControlGump(rowX, rowY, 0, kRowWidth, kRowStepUnicode, InputControl::kText, maxLength, 1,
                                        kRowHue, 1, 0, 0);
}

void CUnicodeEditListGump::AddLineAscii(const char* text, int64_t value) {
    std::u16string wide;
    // Null text gives an empty row. The cast through uint8_t in the body keeps a byte such as 0xE9
    // at 0x00E9 where char is signed; sign extension would make it 0xFFE9.
    for (const char* c = text; c && *c && wide.size() < CUnicodeInputControlGump::kRoom - 1; ++c)
        wide.push_back(char16_t(uint8_t(*c)));
    AddLine(wide.c_str(), value);
}

// ---- the scroll buttons ----

void BtnEditListScrollUp(CGump* list) {
    // The button hands over a plain CGump, so the kind is checked before the cast and a gump of
    // another kind is ignored.
    if (list && list->IsEditListGump()) static_cast<CEditListGump*>(list)->ScrollUp();
}
void BtnEditListScrollDown(CGump* list) {
    if (list && list->IsEditListGump()) static_cast<CEditListGump*>(list)->ScrollDown();
}
void BtnUnicodeEditListScrollUp(CGump* list) {
    if (list && list->IsUnicodeEditListGump()) static_cast<CUnicodeEditListGump*>(list)->ScrollUp();
}
void BtnUnicodeEditListScrollDown(CGump* list) {
    if (list && list->IsUnicodeEditListGump()) static_cast<CUnicodeEditListGump*>(list)->ScrollDown();
}
