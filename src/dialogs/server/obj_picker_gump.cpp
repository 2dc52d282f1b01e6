/*
 * Shows a menu as a strip of item pictures that scrolls sideways and answers with the entry that
 * was double-clicked. Layout turns firstShown and scrollOffset into picture positions, and both
 * drawing and mouse lookup go through it. The two buttons start a scroll, which each Update call
 * moves one step and redraws. Nothing is drawn until Compose has made the frame, on the first Draw
 * or HitTest. OnClose sends the answer.
 */
#include "dialogs/server/obj_picker_gump.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "dialogs/server/generic_gump.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "gumps/window_art.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "platform/double_click.h"

namespace {
int32_t ItemArtOf(uint16_t model) { return int32_t(model) + kFirstItemArt; }
Size ItemSize(int32_t art) { return SkipDrawHandler::size(GetArt(art)); }
}  // namespace

CObjPickerGump::CObjPickerGump(int32_t px, int32_t py, const std::string& t, uint32_t s, uint16_t id,
                               const std::vector<uint16_t>& m, const std::vector<uint16_t>& h,
                               const std::vector<std::string>& n)
    : CGump(px, py, nullptr, nullptr, 1, 1, 1), serial(s), menuId(id), models(m), hues(h), names(n) {
    debugName = "objpicker gump";
    // The lists are cut to the shortest, so an index below count is valid in each: 5 models, 4
    // hues and 5 names leave 4 entries.
    count = int32_t(std::min({models.size(), hues.size(), names.size()}));
    models.resize(size_t(count));
    hues.resize(size_t(count));
    names.resize(size_t(count));
    title = t.substr(0, kMaxTitle);
    {
        // The window is as large as its art (a missing art: the picture area and a margin).
        const Size art = WindowArt::ArtSize(kArt);
        width = art.empty() ? 300 : art.width;
        height = art.empty() ? 130 : art.height;
    }
    // The art, the title and the strip are composed at the first draw: a menu the server replaces
    // before it shows (a flood of them) costs none of it.
    nameField = new CInputControlGump(39, 103, 0, 218, 16, InputControl::kText, 0, kFont, kHue, 0, 0, 0);
    CGumpManager::AddGump(nameField, this);
    prevButton = CButtonGump::FromRect(22, 61, 35, 79, 0, CButtonGump::kRepeat, 0, BtnObjPickerPrev, 0);
    prevButton->pixelHitTest = 0;
    CGumpManager::AddGump(prevButton, this);
    nextButton = CButtonGump::FromRect(261, 61, 274, 79, 0, CButtonGump::kRepeat, 0, BtnObjPickerNext, 0);
    nextButton->pixelHitTest = 0;
    CGumpManager::AddGump(nextButton, this);
}

CObjPickerGump::~CObjPickerGump() = default;

void CObjPickerGump::Compose() {
    if (composed_) return;
    // Set before DrawItems is called, which returns at once while the flag is false.
    composed_ = true;
    WindowArt::MakeFrame(*this, kArt);
    if (Bitmap16* f = currentBitmap()) {
        const auto info = FontManager::CalcInfo(kFont, title.c_str());
        FontManager::DrawString({39, (info ? info->baseLine : 0) + 18}, kFont, kHue, title.c_str(), f->view());
    }
    DrawItems();
}

void CObjPickerGump::Draw(const Rect& dirty) {
    Compose();
    CGump::Draw(dirty);
}

bool CObjPickerGump::HitTest(int32_t px, int32_t py) {
    Compose();  // the window's shape is its art's: a click before the first frame finds it too
    return CGump::HitTest(px, py);
}

// Measures an empty art as kFirstItemArt, as Layout does, so a scroll covers the width drawn. 0
// means the entry gets no slot.
int32_t CObjPickerGump::EntryWidth(int32_t index) const {
    if (index < 0 || index >= count || models[size_t(index)] > 0x4000) return 0;
    Size s = ItemSize(ItemArtOf(models[size_t(index)]));
    if (s.empty()) s = ItemSize(kFirstItemArt);
    return s.empty() ? 0 : s.width;
}

// During a scroll the first entry starts scrollOffset pixels left of the strip: with widths 44 and
// 30 and an offset of 10, the slots begin at left - 10 and left + 34. Entries without a picture
// are skipped, so each slot carries its own index.
std::vector<CObjPickerGump::Slot> CObjPickerGump::Layout() const {
    std::vector<Slot> slots;
    int32_t x = kPictureArea.left - (scrolling ? scrollOffset : 0);
    for (int32_t i = std::max(firstShown, 0); i < count && x < kPictureArea.right; ++i) {
        if (models[size_t(i)] > 0x4000) continue;
        int32_t art = ItemArtOf(models[size_t(i)]);
        Size s = ItemSize(art);
        if (s.empty()) art = kFirstItemArt, s = ItemSize(art);
        if (s.empty()) continue;
        slots.push_back({i, art, x, s.width});
        x += s.width;
    }
    return slots;
}

int32_t CObjPickerGump::EntryAt(int32_t px) const {
    for (const Slot& s : Layout())
        if (px >= s.left && px < s.left + s.width) return s.index;
    return -1;
}

void CObjPickerGump::DrawItems() {
    Bitmap16* f = composed_ ? currentBitmap() : nullptr;  // before the first draw: drawn with the rest
    if (!f) return;
    // The fill and the conversion below write rows directly, so the area must not reach past the
    // frame.
    const Rect area = ClipScreenRect(kPictureArea, {0, 0, f->width, f->height});
    if (area.right <= area.left || area.bottom <= area.top) return;
    const uint16_t back = GraphicManager::makePixel(8, 8, 8);
    for (int32_t row = area.top; row < area.bottom; ++row)
        std::fill(f->row(row) + area.left, f->row(row) + area.right, back);
    const Surface16 clip = f->view().clipped(area);
    for (const Slot& s : Layout()) {
        const Size size = ItemSize(s.art);
        // Centres the picture: in a strip 40 tall, one 20 tall starts (39 - 20) / 2 = 9 rows down.
        // One that fills the strip or is taller starts at the top and is clipped.
        const int32_t top = size.height < area.bottom - area.top ? area.top + (area.bottom - 1 - area.top - size.height) / 2
                                                                   : area.top;
        const uint16_t hue = hues[size_t(s.index)];
        if (hue) {
            SetSpanHue(hue & 0x3FFF);
            SkipDrawHandler::draw(SpanHue, GetArt(s.art), clip, {s.left, top});
        } else {
            SkipDrawHandler::draw(CopyPixels, GetArt(s.art), clip, {s.left, top});
        }
    }
    // Kept outside the picture loop because To565 shifts the upper bits on every pass: 0x7FFF
    // becomes 0xFFDF and must not be converted again.
    if (GraphicManager::uses565())
        for (int32_t row = area.top; row < area.bottom; ++row)
            for (int32_t col = area.left; col < area.right; ++col) f->row(row)[col] = To565(f->row(row)[col]);
}

// Steps firstShown back at once, then lets the entry slide in from the left as the offset falls to
// 0. For a width of 44 the offset starts at 43 with speed 38 / -4 = -9, giving 34, 25, 16, 7 and
// 0.
void CObjPickerGump::ScrollPrev() {
    if (scrolling || firstShown <= 0) return;
    --firstShown;
    const int32_t w = EntryWidth(firstShown);
    scrollOffset = (w ? w : kNoArtWidth) - 1;
    // The step is at least one pixel: art 8 or 9 wide would otherwise never move.
    scrollSpeed = w ? std::min(-1, (w - 6) / -4) : -9;
    scrolling = 1;
    DrawItems();
}

// Here firstShown stays until the entry has slid out, and Update then raises it. The scroll is
// refused at the last entry, so firstShown never moves past it.
void CObjPickerGump::ScrollNext() {
    if (scrolling || firstShown + 1 >= count) return;
    const int32_t w = EntryWidth(firstShown);
    scrollOffset = 1;
    scrollSpeed = w ? std::max(1, (w - 6) / 4) : 9;
    scrolling = 1;
    DrawItems();
}

void CObjPickerGump::Update() {
    if (!scrolling) return;
    const int32_t w = EntryWidth(firstShown);
    const int32_t wide = w ? w : kNoArtWidth;
    int32_t step = scrollSpeed;
    if (scrollSpeed < 0) {
        if (scrollOffset <= 6) step = -3;
        scrollOffset += step;
        if (scrollOffset <= 0) scrollOffset = 0, scrolling = 0;
    } else {
        if (scrollOffset >= wide - 6) step = 3;
        scrollOffset += step;
        // A width of 44 runs through 1, 10, 19, 28, 37 and 46, which passes 43 and ends the
        // scroll. The offset must return to 0 together with the raised firstShown, so that the
        // next entry rests at the left edge.
        if (scrollOffset >= wide - 1) {
            scrollOffset = 0;
            scrolling = 0;
            ++firstShown;
        }
    }
    DrawItems();
}

void CObjPickerGump::HandleMouseMove(int32_t px, int32_t py) {
    CGumpManager::Mouse().ResetCursor(0);
    if (scrolling) return;
    int32_t now = -1;
    if (px >= kPictureArea.left && px < kPictureArea.right && py >= kPictureArea.top && py < kPictureArea.bottom)
        now = EntryAt(px);
    // The name field is redrawn only when the entry under the mouse changes; -1 empties it.
    if (now == hovered) return;
    hovered = now;
    if (nameField) nameField->SetText(now >= 0 ? names[size_t(now)].c_str() : "");
    if (nameField) nameField->Redraw();
}

void CObjPickerGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(this, 1);
    pressX_ = px;
    pressY_ = py;
    held = 1;
    moved = 0;
    const uint32_t now = platform::GetClock().TickCount();
    pressTick = now;
    // A press too late for a double click counts as a new first press. The choice itself waits for
    // the release.
    if (clickState == 1 && now - clickTick <= platform::GetDoubleClickTime()) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = now;
    }
}

void CObjPickerGump::HandleLButtonUp(int32_t px, int32_t py) {
    held = 0;
    // A press held past the double-click time, the first or the second, only ends the click.
    const bool longPress = platform::GetClock().TickCount() - pressTick > platform::GetDoubleClickTime();
    if (moved || longPress) {
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        const int32_t i = py >= kPictureArea.top && py < kPictureArea.bottom ? EntryAt(px) : -1;
        if (i >= 0) {
            // One-based, as 0 means no choice. It must be set before the window is deleted,
            // because OnClose reads it.
            chosen = i + 1;
            CGumpManager::Mouse().ReleaseCapture();
            CGumpManager::DeleteGump(this);
            return;
        }
    }
    CGumpManager::Mouse().ReleaseCapture();
}

void CObjPickerGump::HandleRButtonUp(int32_t, int32_t) {
    CGumpManager::Mouse().ReleaseCapture();
    CGumpManager::DeleteGump(this);
}

void CObjPickerGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!held) return;
    if (px == pressX_ && py == pressY_) return;
    // From here on the release no longer counts as a click, even if the mouse returns to the press
    // point.
    moved = 1;
    Move(px - pressX_, py - pressY_);
}

void CObjPickerGump::OnClose() {
    if (answered_) return;
    // Set before the connection test, so a close without a connection is not answered by a later
    // call either.
    answered_ = true;
    if (!g_clientSock) return;
    uint16_t model = 0, hue = 0;
    // A chosen of 3 sends 3 with models[2] and hues[2]; 0 sends zeros for all three.
    if (chosen > 0 && chosen <= count) model = models[size_t(chosen - 1)], hue = hues[size_t(chosen - 1)];
    uint8_t message[16];
    const size_t n =
        PacketManager::buildMenuChoice(message, sizeof message, serial, menuId, uint16_t(chosen), model, hue);
    if (n) g_clientSock->sendPacket(message, n);
}

// The cast relies on the button's parent being a CObjPickerGump, as the constructor sets it up.
void BtnObjPickerPrev(CGump* parent) {
    if (parent && !parent->IsClosed()) static_cast<CObjPickerGump*>(parent)->ScrollPrev();
}
void BtnObjPickerNext(CGump* parent) {
    if (parent && !parent->IsClosed()) static_cast<CObjPickerGump*>(parent)->ScrollNext();
}
