/*
 * Runs two kinds of clickable text list on a shared base that stores the entries, finds the entry
 * under a point and times the mouse press. A press only records its point; the idle calls that
 * follow decide through IdleStep when ChooseAt runs, and that writes to the linked field or turns
 * to the owner or the login hooks. Each RedrawList repaints the whole bitmap from the current
 * fields, so code that adds or changes entries must call it afterwards. For a login list, the
 * cancelled flag at closing time selects what OnClose does next.
 */
#include "controls/scroll_choice_gump.h"

#include <algorithm>
#include <cstring>

#include "core/app/app.h"
#include "core/files/login_servers.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_compose.h"
#include "input/mouse_manager.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "platform/clock.h"

using namespace ScrollChoice;

namespace ScrollChoice {
namespace {
LoginHooks g_defaultHooks;
// Never null, because SetLoginHooks puts the defaults in place of a null pointer; Hooks() relies
// on that. The installed object is only borrowed and must stay alive until another one is set.
LoginHooks* g_hooks = &g_defaultHooks;
GumpHandle g_connecting;
}  // namespace

void LoginHooks::OnListChoice(CScrollChoiceGump* list, CGump*, int32_t, const char*) { CGumpManager::DeleteGump(list); }
void SetLoginHooks(LoginHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }
LoginHooks& Hooks() { return *g_hooks; }
GumpHandle& ConnectingMessage() { return g_connecting; }
}  // namespace ScrollChoice

namespace {

// Stops at N - 1 characters so that slot[n] is still inside the array: with N = 80, a text of 100
// characters copies 79 and puts the terminator at index 79. A null text leaves an empty string.
template <typename CharT, size_t N>
void CopyCut(std::array<CharT, N>& slot, const CharT* text) {
    size_t n = 0;
    if (text)
        while (n + 1 < N && text[n]) ++n;
    if (n) std::copy_n(text, n, slot.data());
    slot[n] = 0;
}

// Distance from the top of a line to its baseline, which DrawEntryText adds because it is given
// line tops. Without font information it is 0.
int32_t BaseLine(int32_t font) {
    const auto info = FontManager::CalcInfo(font, "Aq");
    return info ? info->baseLine : 0;
}

// The buttons of the login form's sort bar, one per sort of the login flow.
void BtnSortColumn1(CGump* list) {
    if (list) Hooks().SortByColumn1(static_cast<CScrollChoiceGump*>(list));
}
void BtnSortColumn2(CGump* list) {
    if (list) Hooks().SortByColumn2(static_cast<CScrollChoiceGump*>(list));
}
void BtnSortPing(CGump* list) {
    if (list) Hooks().SortByPing(static_cast<CScrollChoiceGump*>(list));
}

}  // namespace

// ---- what both lists share ----

void ChoiceListBase::AddEntry(int32_t id, const char* text, int32_t hue) {
    // count is a public field that owners reset, so both ends are checked before it serves as an
    // index.
    if (count < 0 || count >= kMaxEntries) return;
    const size_t i = size_t(count);
    ids[i] = id;
    // Only the low 16 bits are kept. A stored 0 means the entry has no hue of its own, and the
    // drawing then uses kDefaultHue.
    hues[i] = uint16_t(hue);
    CopyCut(texts[i], text);
    ++count;
}

void ChoiceListBase::SetWideText(int32_t index, const char16_t* text) {
    // The check is against the array size and not count, so a wide text may be set before or after
    // its entry is added.
    if (index < 0 || index >= kMaxEntries) return;
    CopyCut(wideTexts[size_t(index)], text);
}

void ChoiceListBase::SetTitle(const char* text) { CopyCut(title, text); }

// The ids and hues stay as they were. Until count is reset as well, the blank rows can still be
// picked.
void ChoiceListBase::ClearEntries() {
    for (auto& t : texts) t[0] = 0;
    for (auto& t : wideTexts) t[0] = 0;
}

CInputControlGump* ChoiceListBase::Linked() const {
    CGump* g = linkedControl.get();
    return g && g->IsInputControlGump() ? static_cast<CInputControlGump*>(g) : nullptr;
}

int32_t ChoiceListBase::LineHeight() const {
    const auto info = FontManager::CalcInfo(EntryFont(), "Aq");
    return info ? info->size.height : 0;
}

int32_t ChoiceListBase::EntryAt(int32_t px, int32_t py) const {
    if (!listRect.contains({px, py})) return -1;
    const int32_t h = LineHeight();
    if (h <= 0) return -1;
    const int64_t e = int64_t(firstEntry) + (int64_t(py) - listRect.top) / h;
    return e >= 0 && e < std::min(count, kMaxEntries) ? int32_t(e) : -1;
}

// Tests the bitmap's rectangle and not its pixels, so empty areas of a list take the mouse too.
bool ChoiceListBase::HitTest(int32_t px, int32_t py) {
    const Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    return f && px >= 0 && py >= 0 && px < f->width && py < f->height;
}

void ChoiceListBase::MakeFrame() {
    frameCount = 1;
    frames.resize(1);
    rowPitch = width;
    // With a zero width or height no bitmap is made here, which is why HitTest, Draw and
    // RedrawList check for a null frame.
    if (width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF)
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
}

void ChoiceListBase::Press(int32_t px, int32_t py) {
    grabX = px;
    grabY = py;
    pressed = 1;
    // Starting at 1 lets the first idle call count to 2 and choose at once. IdleStep then resets
    // the counter to 0, so each later choice takes two calls.
    pressTicks = 1;
    BringToFront(this, CGumpManager::GetFocus() == this);
    // A press that finds the first click still open counts as the second. The click state does not
    // affect choosing, which depends on pressed and pressTicks alone.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
}

bool ChoiceListBase::IdleStep() {
    // Checked before pressed, so that the first click also expires when the button is already up.
    // If it is still held, the coming release is marked to be ignored as part of a click.
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTime > InputControl::DoubleClickTime()) {
        clickState = 0;
        if (pressed) ignoreRelease = 1;
    }
    if (!pressed) return false;
    if (++pressTicks < 2) return false;
    pressTicks = 0;
    return true;
}

void ChoiceListBase::Release() {
    pressed = 0;
    if (ignoreRelease) {
        ignoreRelease = 0;
        clickState = 0;
    }
    // A state of 1 survives a quick release, so that the next press can become the second click.
    if (clickState == 2) clickState = 0;
    MouseManager::ReleaseCaptureOf(this);
}

// The caller must pass a valid entry index, as it is not checked here. The field is filled before
// the owner is told, so the owner reads the new value; it may also close this list during that
// call.
bool ChoiceListBase::WriteToLinked(int32_t e) {
    CInputControlGump* field = Linked();
    if (!field) return false;
    field->number = ids[size_t(e)];
    // The field gets the narrow text even when unicodeTexts makes the list draw the wide one, so
    // such owners need to fill both.
    field->SetText(texts[size_t(e)].data());
    field->Redraw();
    if (CGump* o = Owner()) o->OnChildClicked(field);
    return true;
}

void ChoiceListBase::DrawEntryText(Bitmap16& frame, int32_t e, Point at, int32_t entryFont, int32_t hue) {
    // Clipping to the text area lets the last row show in part without running over what lies
    // below it.
    const Surface16 s = frame.view().clipped(listRect);
    const Point p{at.x, at.y + BaseLine(entryFont)};
    if (unicodeTexts)
        FontManager::DrawUnicodeStringBufEllips(p, entryFont, hue, wideTexts[size_t(e)].data(), s);
    else
        FontManager::DrawStringBufEllips(p, entryFont, hue, texts[size_t(e)].data(), s);
}

void ChoiceListBase::DrawTitle(Bitmap16& frame) {
    if (!title[0]) return;
    FontManager::DrawstringBuf({28, height - 88}, kTitleFont, 0, title.data(), width - 40, frame.view(), 0, 0, false);
}

// ---- the scroll list ----

CScrollChoiceGump::CScrollChoiceGump() { debugName = "scrollchoice gump"; }

CScrollChoiceGump::CScrollChoiceGump(CGump* owner_, int32_t art, int32_t x_, int32_t y_, int32_t width_,
                                     int32_t height_, CInputControlGump* linked, int32_t loginList_,
                                     int32_t unicodeTexts_) {
    debugName = "scrollchoice gump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    width = std::clamp(width_, 0, 0xFFFF);
    height = std::clamp(height_, 0, 0xFFFF);
    gumpArt = art;
    MakeFrame();
    owner = GumpHandle(owner_);
    linkedControl = GumpHandle(linked);
    loginList = loginList_ != 0;
    unicodeTexts = unicodeTexts_ != 0;
    scrollX = width - 19;
    scrollTop = 1;
    // The login form ends its scroll bar 48 pixels higher, which leaves room for the sort buttons
    // at height - 40. Its text starts at x 74, to the right of the three marker columns at 26, 40
    // and 54.
    scrollBottom = loginList ? height - 68 : height - 20;
    listRect = loginList ? Rect{74, 10, width - 30, height - 67} : Rect{20, 10, width - 20, height - 30};

    thumb = new CThumbGump(scrollX - 1, scrollTop + 21, 1, scrollBottom, 0, kThumbArt);
    upButton =
        new CButtonGump(scrollX - 1, scrollTop, 0, CButtonGump::kRepeat, 0, &BtnScrollChoiceUp, ScrollChoice::kUpArt, ScrollChoice::kUpArt + 1, 0);
    upButton->hoverArt = ScrollChoice::kUpArt;
    downButton = new CButtonGump(scrollX - 1, scrollBottom, 0, CButtonGump::kRepeat, 0, &BtnScrollChoiceDown, ScrollChoice::kDownArt,
                                 ScrollChoice::kDownArt + 1, 0);
    downButton->hoverArt = ScrollChoice::kDownArt;
    CGumpManager::AddGump(thumb, this);
    CGumpManager::AddGump(upButton, this);
    CGumpManager::AddGump(downButton, this);
    if (loginList) {
        auto* label =
            new CInputControlGump(0, height - 40, 0, 160, 30, InputControl::kChoice, 79, 9, kSortLabelHue, 0, 0, 0);
        label->SetText("Sort by:");
        label->Redraw();
        CGumpManager::AddGump(label, this);
        const ButtonCallback sorts[3] = {&BtnSortColumn1, &BtnSortColumn2, &BtnSortPing};
        for (int i = 0; i < 3; ++i) {
            // Each button owns three consecutive pictures: normal, pressed and hover. For i = 1
            // these are 2366, 2367 and 2368.
            const int32_t a = kSortArtFirst + 3 * i;
            // Push buttons: a sort (and the round-trip measurement behind the third) runs once per
            // press, not again at every idle call while the button is held.
            auto* b = new CButtonGump(kSortX[i], height - 40, 0, CButtonGump::kPush, 0, sorts[i], a, a + 1, 0);
            b->hoverArt = a + 2;
            b->tooltipNumber = kSortTooltip[i];
            CGumpManager::AddGump(b, this);
        }
    }
    // There are no entries yet, so this paints just the background and the track. Being called
    // from the constructor, it runs this class's RedrawList even when a derived class overrides
    // it.
    RedrawList();
}

CScrollChoiceGump::~CScrollChoiceGump() = default;

void CScrollChoiceGump::RedrawList() {
    Bitmap16* frame = frames.empty() ? nullptr : frames[0].get();
    if (!frame) return;
    ClearPixels(*frame);
    GumpFrameRecord background;
    // The rightmost 20 pixels are left to the scroll bar, and in the login form the lowest 45 rows
    // to the sort bar.
    background.width = width - 20;
    background.height = loginList ? height - 45 : height;
    background.baseArt = gumpArt;
    background.target = frame;
    background.noOrnaments = true;  // the list is redrawn at every scroll: ornaments would jump about
    DrawGumpFrameRecord(background);

    // The scroll bar's track from under the up button to the bottom button's top row.
    const Surface16 all = frame->view();
    const int32_t trackX = scrollX - 1;
    const int32_t top = scrollTop + GetGumpSize(ScrollChoice::kUpArt).height;
    const int32_t bottomHeight = GetGumpSize(kTrackBottomArt).height;
    // The + 1 counts the row scrollBottom itself: with scrollBottom 180 and a bottom piece 10
    // high, the piece starts at 171 and ends on row 180.
    const int32_t bottom = scrollBottom + 1 - bottomHeight;
    const Surface16 track = all.clipped({trackX, top, width, scrollBottom + 1});
    DrawGump(CopyPixels, kTrackTopArt, track, {trackX, top});
    const int32_t middleHeight = GetGumpSize(kTrackMiddleArt).height;
    // A height of 0 would never move the loop on.
    if (middleHeight > 0) {
        const Surface16 middle = track.clipped({trackX, top + GetGumpSize(kTrackTopArt).height, width, bottom});
        for (int32_t yy = top + GetGumpSize(kTrackTopArt).height; yy < bottom; yy += middleHeight)
            DrawGump(CopyPixels, kTrackMiddleArt, middle, {trackX, yy});
    }
    DrawGump(CopyPixels, kTrackBottomArt, track, {trackX, bottom});

    DrawTitle(*frame);

    const int32_t h = LineHeight();
    if (h <= 0) return;
    const int32_t n = std::min(count, kMaxEntries);
    for (int32_t e = std::max(firstEntry, 0), lineTop = listRect.top; e < n && lineTop < listRect.bottom;
         ++e, lineTop += h) {
        // An id of -1 in markerIds means no marker. The three slots are compared separately, so
        // one entry can show several markers side by side. They are drawn unclipped by listRect
        // because they stand to its left.
        if (loginList)
            for (int m = 0; m < 3; ++m)
                if (markerIds[size_t(m)] != -1 && ids[size_t(e)] == markerIds[size_t(m)])
                    DrawGump(CopyPixels, kMarkerArtFirst + m, all, {kMarkerX[m], lineTop + 10});
        const int32_t hue = e == hoverEntry ? kHoverHue : hues[size_t(e)] ? hues[size_t(e)] : kDefaultHue;
        DrawEntryText(*frame, e, {listRect.left, lineTop}, font, hue);
    }
}

void CScrollChoiceGump::Draw(const Rect& dirty) {
    if (!visible || frames.empty() || !frames[0]) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    // Skips the drawing when the list's rectangle on the screen does not touch the area to be
    // repainted.
    if (Rect::FromPointSize({sx, sy}, {frames[0]->width, frames[0]->height}).intersect(dirty).empty()) return;
    CGump::Draw(dirty);
}

void CScrollChoiceGump::HandleLButtonDown(int32_t px, int32_t py) { Press(px, py); }

void CScrollChoiceGump::HandleLButtonUp(int32_t, int32_t) { Release(); }

void CScrollChoiceGump::HandleRButtonUp(int32_t, int32_t) {
    if (!closesOnRightClick) return;
    MouseManager::ReleaseCaptureOf(this);
    // Set before the deletion because OnClose reads it to tell a cancelled list from a chosen one.
    cancelled = 1;
    CGumpManager::DeleteGump(this);
}

void CScrollChoiceGump::HandleMouseMove(int32_t px, int32_t py) {
    ResetCursor(0);
    const int32_t e = EntryAt(px, py);
    // A redraw repaints everything, so it is done only when the pointer reaches another row.
    if (e == hoverEntry) return;
    hoverEntry = e;
    RedrawList();
}

void CScrollChoiceGump::HandleMouseMoveAway() {
    if (hoverEntry == -1) return;
    hoverEntry = -1;
    RedrawList();
}

void CScrollChoiceGump::HandleMouseDrag(int32_t, int32_t) { ResetCursor(MouseManager::kCursorPointer); }

void CScrollChoiceGump::HandleMouseIdle() {
    // Repeats at the point of the press, not at the pointer's present place; dragging away does
    // not change the entry chosen. Scrolling in between can, since EntryAt counts from firstEntry.
    if (IdleStep()) ChooseAt(grabX, grabY);
}

void CScrollChoiceGump::ChooseAt(int32_t px, int32_t py) {
    const int32_t e = EntryAt(px, py);
    // When the linked field has gone, the choice is dropped here; otherwise WriteToLinked would
    // return false and the code below would treat it as a list without a field.
    if (e < 0 || LinkedGone()) return;
    if (WriteToLinked(e)) {
        CGumpManager::DeleteGump(this);
        return;
    }
    // Must come before the hook: the hook may close the list, and OnClose would take a flag still
    // at 1 for a cancel. The text handed over lies in the list's own array, so a hook must use or
    // copy it while the list exists.
    cancelled = 0;
    g_login.serverName = texts[size_t(e)].data();
    Hooks().OnListChoice(this, Owner(), ids[size_t(e)], texts[size_t(e)].data());
}

// Position 0..range maps onto the entries; a thumb at the bottom shows the last entry at the top.
void CScrollChoiceGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    int64_t e = 0;
    // Multiplied in 64 bits before dividing. With 40 entries, position 50 of 100 gives entry 20,
    // and 100 of 100 gives 40, which the clamp holds to 39. A range of 0 shows the first entry.
    if (range > 0) e = int64_t(position) * count / range;
    firstEntry = int32_t(std::clamp<int64_t>(e, 0, std::max(0, count - 1)));
    RedrawList();
}

void CScrollChoiceGump::ScrollUp() {
    if (firstEntry <= 0) return;
    --firstEntry;
    RedrawList();
    // Moves the thumb along with the list; OnThumbMoved has no need to, as there the thumb moved
    // first.
    if (thumb) thumb->SetPosition(firstEntry, count);
}

void CScrollChoiceGump::ScrollDown() {
    // For an empty list the limit is -1, so nothing scrolls.
    if (firstEntry >= count - 1) return;
    ++firstEntry;
    RedrawList();
    if (thumb) thumb->SetPosition(firstEntry, count);
}

void CScrollChoiceGump::OnClose() {
    // Gives up the modal state only if this list holds it, so another window's stays in place.
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
    CGump* o = Owner();
    // The owner hears of the closing only while the linked field still exists.
    if (o && linkedControl.get()) o->OnChoiceListClosed();
    if (!loginList) return;
    // While the program shuts down every window goes: none is made and nothing is closed here.
    if (IsShutdownSequenceStarted()) return;
    // The flag starts at 1, so a login list closed without a choice also takes this path and drops
    // the connection.
    if (cancelled) {
        Hooks().BackToMainMenu();
        if (g_clientSock) g_clientSock->close();
        SetMainWindowTitle("");
        return;
    }
    Hooks().ShowConnecting();
}

void BtnScrollChoiceUp(CGump* list) {
    // The checked cast ignores null and gumps of other types.
    if (auto* l = dynamic_cast<CScrollChoiceGump*>(list)) l->ScrollUp();
}
void BtnScrollChoiceDown(CGump* list) {
    if (auto* l = dynamic_cast<CScrollChoiceGump*>(list)) l->ScrollDown();
}

// ---- the panel ----

CPanelChoiceGump::CPanelChoiceGump(int32_t x_, int32_t y_, int32_t width_, int32_t height_, CGump* owner_,
                                   CInputControlGump* linked, int32_t art, int32_t unicodeTexts_) {
    debugName = "CPanelChoiceGump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    width = std::clamp(width_, 0, 0xFFFF);
    height = std::clamp(height_, 0, 0xFFFF);
    gumpArt = art;
    MakeFrame();
    owner = GumpHandle(owner_);
    linkedControl = GumpHandle(linked);
    unicodeTexts = unicodeTexts_ != 0;
    // Without a scroll bar or frame, the whole panel is text area.
    listRect = {0, 0, width, height};
    RedrawList();
}

void CPanelChoiceGump::RedrawList() {
    Bitmap16* frame = frames.empty() ? nullptr : frames[0].get();
    if (!frame) return;
    // The panel has no background of its own: its entries stand on the cleared bitmap.
    ClearPixels(*frame);
    DrawTitle(*frame);
    const int32_t h = LineHeight();
    if (h <= 0) return;
    const int32_t n = std::min(count, kMaxEntries);
    for (int32_t e = std::max(firstEntry, 0), lineTop = listRect.top; e < n && lineTop < listRect.bottom;
         ++e, lineTop += h) {
        for (int m = 0; m < 3; ++m)
            if (markerIds[size_t(m)] != -1 && ids[size_t(e)] == markerIds[size_t(m)])
                DrawGump(CopyPixels, kMarkerArtFirst + m, frame->view(), {kMarkerX[m], lineTop + 10});
        int32_t hue = hues[size_t(e)] ? hues[size_t(e)] : kDefaultHue;
        // While the pointer is anywhere on the panel every row takes the hover hue, not just the
        // one beneath it, so the panel lights up as one field.
        if (hovered || e == hoverEntry) hue = kPanelHoverHue;
        DrawEntryText(*frame, e, {listRect.left, lineTop}, kPanelFont, hue);
    }
}

void CPanelChoiceGump::Draw(const Rect& dirty) {
    if (!visible || frames.empty() || !frames[0]) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    if (Rect::FromPointSize({sx, sy}, {frames[0]->width, frames[0]->height}).intersect(dirty).empty()) return;
    CGump::Draw(dirty);
}

void CPanelChoiceGump::HandleLButtonDown(int32_t px, int32_t py) {
    Press(px, py);
    // The owner is told at the press already, and again from ChooseAt when the entry is chosen, so
    // its handler must cope with both calls.
    if (CGump* o = Owner()) o->OnChildClicked(this);
}

void CPanelChoiceGump::HandleLButtonUp(int32_t, int32_t) { Release(); }

void CPanelChoiceGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    // Only marks the panel as cancelled; unlike the scroll list, it stays open.
    cancelled = 1;
}

void CPanelChoiceGump::HandleMouseMove(int32_t px, int32_t py) {
    ResetCursor(0);
    const int32_t e = EntryAt(px, py);
    // Both parts are needed: over a blank part e is -1, which equals the starting hoverEntry, yet
    // the first move must still set hovered and recolour the rows.
    if (e == hoverEntry && hovered) return;
    hoverEntry = e;
    hovered = 1;
    RedrawList();
}

void CPanelChoiceGump::HandleMouseMoveAway() {
    if (!hovered && hoverEntry == -1) return;
    hovered = 0;
    hoverEntry = -1;
    RedrawList();
}

void CPanelChoiceGump::HandleMouseDrag(int32_t, int32_t) { ResetCursor(MouseManager::kCursorPointer); }

void CPanelChoiceGump::HandleMouseIdle() {
    if (IdleStep()) ChooseAt(grabX, grabY);
}

void CPanelChoiceGump::ChooseAt(int32_t px, int32_t py) {
    const int32_t e = EntryAt(px, py);
    if (e < 0 || LinkedGone()) return;
    // The result is not needed, since the panel stays open and tells its owner with or without a
    // linked field.
    WriteToLinked(e);
    // The owner may have closed the panel while WriteToLinked was telling it about the field; it
    // then gets no second call.
    if (IsClosed()) return;
    if (CGump* o = Owner()) o->OnChildClicked(this);
}

void CPanelChoiceGump::OnClose() {
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
}
