/*
 * Shows a framed message box with one button, small or large, and gives back what it took when it
 * closes. The constructor copies the text, takes the focus, centres the box and draws the empty
 * frame, over which Render puts the text. The button and the Enter key both end in PressButton,
 * which leaves the outcome to the installed hooks. OnClose ends the wait cursor, clears the modal
 * window if it is this box and passes the focus back.
 */
#include "dialogs/text/waiting_gump.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_compose.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"

namespace {

WaitingGumpHooks g_defaultHooks;
WaitingGumpHooks* g_hooks = &g_defaultHooks;

// The button's callback gets the box as its parent.
void OnBoxButton(CGump* parent) {
    if (auto* box = dynamic_cast<CWaitingGump*>(parent)) box->PressButton();
}

// The unicode engine's font, space width and compact spacing are module-wide: put back after use.
class UnicodeStyleScope {
  public:
    // All three settings are read before the body changes any of them, so the destructor can put
    // back exactly what was there.
    UnicodeStyleScope() : font_(UnicodeGetFont()), space_(UnicodeGetSpaceWidth()), compact_(UnicodeGetCompact()) {
        UnicodeSetFont(0);
        UnicodeSetSpaceWidth(6);
        UnicodeSetCompact(false);
    }
    ~UnicodeStyleScope() {
        UnicodeSetFont(font_);
        UnicodeSetSpaceWidth(space_);
        UnicodeSetCompact(compact_);
    }
    UnicodeStyleScope(const UnicodeStyleScope&) = delete;
    UnicodeStyleScope& operator=(const UnicodeStyleScope&) = delete;

  private:
    int32_t font_, space_;
    bool compact_;
};

constexpr uint16_t kUnicodeTextColour = 1;  // near black: 0 would be transparent

}  // namespace

void WaitingGumpHooks::OnButton(CWaitingGump* box) {
    if (!box) return;
    // The covered window is held by handle, so one that has gone in the meantime is skipped. It is
    // made visible before the box, and the handle with it, is deleted.
    if (CGump* c = box->covered.get()) c->visible = 1;
    CGumpManager::DeleteGump(box);
}

// Null brings the default hooks back, so g_hooks is never null and WaitingHooks can dereference it
// unchecked.
void SetWaitingGumpHooks(WaitingGumpHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }
WaitingGumpHooks& WaitingHooks() { return *g_hooks; }

CWaitingGump::CWaitingGump(int32_t x_, int32_t y_, const char* text_, CGump* covered_, int32_t busy_, int32_t large_,
                           int32_t logOutOnClose_, const char16_t* wideText_)
    : large(large_ ? 1 : 0), logOutOnClose(logOutOnClose_), covered(covered_), busy(busy_) {
    (void)x_, (void)y_;
    debugName = "waiting gump";
    gumpArt = kArt;
    // The text fits the 512-byte buffer: longer ones are cut (a UTF-16 text never ends inside a
    // surrogate pair).
    if (wideText_) {
        // The wide text wins when both texts are given.
        unicode = 1;
        size_t n = 0;
        while (n < kMaxWideText && wideText_[n]) ++n;
        // Example: if the last unit that fits is 0xD83D and the text goes on, that unit is dropped
        // too, because its other half would be cut off.
        if (n == kMaxWideText && n > 0 && wideText_[n] && wideText_[n - 1] >= 0xD800 && wideText_[n - 1] < 0xDC00) --n;
        wideText.assign(wideText_, n);
    } else if (text_) {
        size_t n = 0;
        while (n < kMaxText && text_[n]) ++n;
        text.assign(text_, n);
    }

    CGump* focus = CGumpManager::GetFocus();
    // Remembered before KillFocus, which would lose it; OnClose gives the focus back to this
    // window.
    previousFocus_ = GumpHandle(focus);
    if (focus != this) {
        CGumpManager::KillFocus();
        CGumpManager::SetFocus(this);  // the speech line is redrawn by the manager
    }

    const Size corner = WindowArt::ArtSize(kArt);  // bounded: a huge art counts as missing
    width = 2 * corner.width + (large ? kLargeExtraWidth : kSmallExtraWidth);
    height = 2 * corner.height + (large ? kLargeExtraHeight : kSmallExtraHeight);
    rowPitch = width;
    // In game the box is centred on the game view: an offset of 100, a view 640 wide and a box 200
    // wide give x = 100 + 320 - 100 = 320. Elsewhere it is centred on the point 320, 240, the
    // middle of a 640 by 480 screen.
    if (GetPresentationHost().isInGame()) {
        const Size view = GetGameViewSize();
        x = g_gameAreaOffset.x + view.width / 2 - width / 2;
        y = g_gameAreaOffset.y + view.height / 2 - height / 2;
    } else {
        x = 320 - width / 2;
        y = 240 - height / 2;
    }
    normalX = minimisedX = x;
    normalY = minimisedY = y;

    frameCount = 2;
    frames.resize(2);
    RemakeBitmap(frames[1], uint16_t(width), uint16_t(height));
    // Frame 1 keeps the box without text, so Render can start from a clean copy each time.
    DrawGumpFrame(kArt, *frames[1], false);
    RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    currentFrame = 0;
    Render();

    // The button's other pictures are counted from this number, so each of the two arts needs its
    // variants in the numbers that follow it.
    const int32_t up = busy ? kButtonArt : kIdleButtonArt;
    const Size b = WindowArt::ArtSize(kButtonArt);
    button = new CButtonGump((width - b.width) / 2, height - 2 * b.height, 0, CButtonGump::kPush, 0, &OnBoxButton, up,
                             up + 2, 0);
    button->hoverArt = up + 1;
    CGumpManager::AddGump(button, this);

    if (large && busy) {
        // Paired with EndWait through waitCursor: only a box that began the wait ends it in
        // OnClose.
        MouseManager::BeginWait();
        uint32_t& inWorld = CApp::state().inWorld;
        const uint32_t was = inWorld;
        // The flag is raised just for the cursor call and then restored, so the rest of the
        // program does not see the change.
        inWorld = 1;
        MouseManager::SetCursorKind(kWaitCursor);
        inWorld = was;
        waitCursor = 1;
    }
    CGumpManager::AddGump(this);
}

CWaitingGump::~CWaitingGump() = default;

void CWaitingGump::Render() {
    Bitmap16* box = frames.size() > 1 ? frames[1].get() : nullptr;
    Bitmap16* shown = frames.empty() ? nullptr : frames[0].get();
    if (!box || !shown) return;
    // Copying the clean box wipes the old text, which makes Render repeatable. Both frames are
    // made in the same size, so the pixels line up.
    shown->pixels = box->pixels;
    Surface16 s = shown->view();
    if (s.pixels == nullptr) return;
    const Rect area = large ? kLargeTextRect : kSmallTextRect;
    const Surface16 clip = s.clipped(area);
    if (unicode) {
        UnicodeStyleScope style;
        UnicodeDrawStringBuf(clip, area.width(), wideText.c_str(), {area.left, area.top}, kUnicodeTextColour, true);
    } else {
        FontManager::DrawstringBuf({area.left, area.top}, large ? kLargeFont : kSmallFont, kTextHue, text.c_str(),
                                   area.width(), clip, 0, 0, true);
    }
}

void CWaitingGump::Draw(const Rect& dirty) { CGump::Draw(dirty); }

bool CWaitingGump::HitTest(int32_t px, int32_t py) {
    // A large box claims every point, even those outside its frame, so a press cannot reach what
    // lies below. A small box takes only pixels that are not 0 and lets the mouse through its
    // transparent parts.
    if (large) return true;
    if (px < 0 || py < 0 || px >= width || py >= height) return false;
    const Bitmap16* bmp = currentBitmap();
    if (!bmp || px >= bmp->width || py >= bmp->height) return false;
    return bmp->row(py)[px] != 0;
}

void CWaitingGump::HandleLButtonDown(int32_t px, int32_t py) {
    if (CGumpManager::GetModal() != this) CGump::BringToFront(this, 1);
    dragging_ = 1;
    grab_ = {px, py};
}

void CWaitingGump::HandleLButtonUp(int32_t px, int32_t py) {
    (void)px, (void)py;
    dragging_ = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CWaitingGump::HandleMouseDrag(int32_t px, int32_t py) {
    // A large box stays where it is; only a small one follows the mouse.
    if (!dragging_ || large) return;
    Move(px - grab_.x, py - grab_.y);
}

void CWaitingGump::OnKey(uint32_t key) {
    // Hiding the button also turns the Enter key off, so a box without its button cannot be
    // dismissed from the keyboard.
    if (key == kEnter && button && button->visible) PressButton();
}

void CWaitingGump::PressButton() {
    // The default hook deletes the box, so a second press must stop here, and nothing may touch
    // the box after the hook returns.
    if (IsClosed()) return;
    WaitingHooks().OnButton(this);
}

Rect CWaitingGump::buttonRect() const {
    if (!button || !button->visible) return {};
    return Rect::FromPointSize({button->x, button->y}, {button->width, button->height});
}

void CWaitingGump::HideButton() {
    if (button) button->visible = 0;
}

void CWaitingGump::OnClose() {
    if (waitCursor) {
        waitCursor = 0;
        MouseManager::EndWait();
        MouseManager::SetCursorKind(kWaitCursor);
    }
    if (CGumpManager::GetModal() == this) CGumpManager::SetModal(nullptr);
    // Only a box that still holds the focus (or whose focus was just taken from it) hands it on;
    // a box that lost the focus to another window leaves that window alone.
    CGump* focus = CGumpManager::GetFocus();
    if (focus != this && focus != nullptr) return;
    CGump* previous = previousFocus_.get();
    // The previous window may have gone or closed while the box was up; then the focus is dropped
    // instead of handed to it.
    if (previous && previous != this && !previous->IsClosed()) {
        CGumpManager::SetFocus(previous);
        // An input field is redrawn at once, so that its look matches the focus it has just got
        // back.
        if (auto* field = dynamic_cast<CInputControlGump*>(previous))
            field->Redraw();
        else if (auto* wide = dynamic_cast<CUnicodeInputControlGump*>(previous))
            wide->Redraw();
    } else {
        CGumpManager::KillFocus();
    }
}
