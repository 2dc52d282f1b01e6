/*
 * Runs the window in which a share of a pile is chosen, holding the amount as a number, as text
 * and as the slider's position. A slider move arrives in OnThumbMoved and a key in OnKey; both set
 * the number and the text and repaint, and OnKey also moves the slider to match. OnOK copies the
 * choice, closes the window and then asks for the lift by serial. Redraw paints into the window's
 * own bitmap, and showing it is left to the base class.
 */
#include "charwin/stack_gump.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "world/obj.h"
#include "world/object_manager.h"

namespace {

// The window's size: art 2140's, the width rounded up to a multiple of 8; the fixed size when
// the art is missing, so that the window can still be seen, hit and closed.
Size StackSize() {
    const Size s = WindowArt::ArtSize(CStackGump::kArt);
    if (s.empty()) return {CStackGump::kWidth, CStackGump::kHeight};
    // A width of 100 becomes 107 / 8 * 8 = 104; a multiple of 8 stays as it is.
    return {(s.width + 7) / 8 * 8, s.height};
}

// The sum is held at INT32_MAX after each digit, so a long run of digits cannot overflow it. Empty
// text gives 0.
int32_t TextValue(const char* text) {
    int64_t v = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), INT32_MAX);
    return int32_t(v);
}

CItemObj* StackItem(CGump* window) {
    CObj* o = window ? window->owner() : nullptr;
    return o && o->IsDynamic() ? static_cast<CItemObj*>(o) : nullptr;
}

}  // namespace

CStackGump::CStackGump(int32_t x_, int32_t y_, CObj* item) : CGump(x_, y_, nullptr, item, 1, 0, 0) {
    debugName = "stack gump";
    minimised = 0;
    gumpArt = kArt;
    const Size s = StackSize();
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, -1);
    if (CItemObj* i = StackItem(this)) i->stackWindow = handle();
    edited = 0;
    amount = fullAmount = item ? item->amount : 0;
    std::snprintf(amountText, sizeof amountText, "%d", amount);
    // Focus is taken before the first Redraw, which paints the caret for the focused window alone.
    CGumpManager::SetFocus(this);
    Redraw(this, 0);
    auto* thumb = new CThumbGump(kThumbX, kThumbY, 0, kThumbTrackEnd, 0, kThumbArt);
    thumb->hoverArt = kThumbHoverArt;
    thumb->SetPosition(amount, fullAmount);
    CGumpManager::AddGump(thumb, this);
    slider = thumb->handle();
    auto* ok = new CButtonGump(kOkX, kOkY, 0, CButtonGump::kPush, 0, BtnStackOK, kOkUpArt, kOkDownArt, 0);
    ok->hoverArt = kOkHoverArt;
    CGumpManager::AddGump(ok, this);
}

CStackGump::~CStackGump() = default;

void CStackGump::OnClose() {
    MouseManager::ReleaseCaptureOf(this);
    CItemObj* i = StackItem(this);
    // The link is cleared while it still names this window; one that has since been set to another
    // window stays.
    if (i && i->stackWindow == handle()) i->stackWindow.reset();
}

void CStackGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }

bool CStackGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CStackGump::HandleLButtonDown(int32_t px, int32_t py) {
    moving = 1;
    grabX = px;
    grabY = py;
    BringToFront(this, 1);
    CGumpManager::SetFocus(this);
    Redraw(this, 0);
}

void CStackGump::HandleLButtonUp(int32_t, int32_t) {
    moving = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CStackGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CStackGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (moving) Move(px - grabX, py - grabY);
}

void CStackGump::BeginMove() {
    moving = 1;
    grabX = width / 2;
    grabY = height / 2;
    MouseManager::SetCapture(this);
}

void CStackGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    // A track without length cannot choose a share: the amount stays.
    if (range <= 0) return;
    // Position 34 on a range of 136 with a pile of 50 gives 34 * 50 / 136 = 12, rounded down; the
    // end of the range gives the whole pile. The product is taken in 64 bits so that large piles
    // do not overflow.
    amount = int32_t(int64_t(position) * fullAmount / range);
    std::snprintf(amountText, sizeof amountText, "%d", amount);
    Redraw(this, 0);
}

void CStackGump::OnKey(uint32_t key) {
    if (key == 13) {
        // OK closes the window, so nothing here may touch it afterwards.
        BtnStackOK(this);
        return;
    }
    if (key != 8 && (key < '0' || key > '9')) return;
    // The first digit or Backspace replaces the amount shown at opening instead of editing it, so
    // a first Backspace leaves the text empty.
    if (!edited) {
        edited = 1;
        amountText[0] = 0;
    }
    size_t n = std::strlen(amountText);
    if (key == 8) {
        if (n) amountText[n - 1] = 0;
    } else if (!(key == '0' && n == 0) && n + 1 < sizeof amountText) {
        amountText[n] = char(key);
        amountText[n + 1] = 0;
        // With a pile of 50, "5" followed by 1 makes 51, which is too many: the digit is taken
        // back and "5" stays.
        if (TextValue(amountText) > fullAmount) amountText[n] = 0;
    }
    amount = TextValue(amountText);
    Redraw(this, 0);
    if (CThumbGump* t = Slider()) t->SetPosition(amount, fullAmount);
}

void CStackGump::Redraw(CStackGump* window, int32_t) {
    if (!window) return;
    Bitmap16* bmp = window->currentBitmap();
    if (!bmp) return;
    FillPixels(bmp->pixels.data(), bmp->pixels.size(), uint16_t(0));
    DrawGumpToBuffer(SpanCopy, kArt, {0, 0}, bmp->pixels.data(), {int32_t(bmp->width), int32_t(bmp->height)});
    const Surface16 s = bmp->view();
    const char* text = window->amountText;
    int32_t textWidth = 0;
    // Empty text is measured as "Aq", so the caret still gets a baseline to stand on.
    const auto info = FontManager::CalcInfo(kFont, text[0] ? text : "Aq");
    const int32_t a = info ? info->baseLine : 0;
    if (text[0]) {
        FontManager::DrawString({kTextX, a + kTextY}, kFont, kTextHue, text, s);
        textWidth = info ? info->size.width : 0;
    }
    if (CGumpManager::GetFocus() == window)
        FontManager::DrawString({textWidth + 30, a + kTextY}, kFont, kTextHue, "_", s);
}

void CStackGump::OnOK() {
    // The amount and the serial are copied first, because the window's members must not be read
    // once it is closed.
    const int32_t chosen = amount;
    CItemObj* item = StackItem(this);
    const uint32_t serial = item ? item->serial : 0;
    HandleRButtonUp(0, 0);
    // Looked up again after the close, by serial.
    if (CObj* o = serial ? CObjectManager::FindObject(serial) : nullptr; o && chosen > 0)
        CObjectManager::GetObject(o, chosen);
}

CThumbGump* CStackGump::Slider() const {
    CGump* g = slider.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}
