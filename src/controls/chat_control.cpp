/*
 * Gives chat windows their tiled strips and scroll bars and carries input from those pieces to the
 * gump that holds them. A piece paints itself once into frame 0, which NewFrame makes and the
 * tiling helpers fill. Mouse points travel through screen coordinates, up to the parent or down to
 * a scroll arrow. The scroll bar reports steps and thumb moves to its chat-control parent, and its
 * own step handler leaves the thumb alone: SetPosition is what places it. SetRect has to run
 * before the bar has its real height and its down arrow at the bottom.
 */
#include "controls/chat_control.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/opt_scroll_bar.h"
#include "controls/thumb_gump.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "input/mouse_manager.h"

namespace {

// The manager's KillFocus, for the chat family.
bool ChatFocusLost(CGump* gump) {
    // The focus hook is shared with other control families, so the kind is checked before anything
    // is called; false means the gump was not a chat control.
    ChatControl* c = ChatControl::AsChatControl(gump);
    if (!c) return false;
    c->OnFocusLost();
    return true;
}

// One strip: vertical chooses the axis. The pieces beyond the bitmap would draw nothing, so the
// walk stops at its edge (a huge length costs no more than the bitmap).
void TileGump(Bitmap16& bitmap, int32_t art, int32_t x, int32_t y, int32_t length, bool vertical) {
    const Size s = GetGumpSize(art);
    const int64_t step = vertical ? s.height : s.width;
    if (step <= 0 || s.empty() || length <= 0 || bitmap.pixels.empty()) return;
    const Size target{bitmap.width, bitmap.height};
    const int64_t start = vertical ? y : x;
    // Kept in 64 bits, because start + length can pass INT32_MAX, and so can the last step of the
    // loop.
    const int64_t end = start + length;
    const int64_t stop = std::min<int64_t>(end, vertical ? bitmap.height : bitmap.width);
    const Rect clip = vertical ? Rect{x, y, int32_t(bitmap.width), int32_t(std::min<int64_t>(end, INT32_MAX))}
                               : Rect{x, y, int32_t(std::min<int64_t>(end, INT32_MAX)), int32_t(bitmap.height)};
    for (int64_t at = start; at < stop; at += step) {
        const Point p = vertical ? Point{x, int32_t(at)} : Point{int32_t(at), y};
        // Only the copy that would overrun the end needs the clip. With art 10 wide, x 0 and
        // length 25, copies start at 0, 10 and 20; the third would end at 30 and is cut at 25.
        if (at + step > end)
            DrawGumpClipped(CopyPixels, art, clip, p, bitmap.pixels.data(), target);
        else
            DrawGumpToBuffer(CopyPixels, art, p, bitmap.pixels.data(), target);
    }
}

// The point of gump `from` in the coordinates of gump `to`.
void Convert(const CGump* from, const CGump* to, int32_t& px, int32_t& py) {
    // Both calls rewrite px and py in place, so a caller that still needs the original point
    // passes copies.
    CGump::GumpToScreenCoords(from, px, py);
    CGump::ScreenToGumpCoords(to, px, py);
}

}  // namespace

void TileGumpHorizontal(Bitmap16& bitmap, int32_t art, int32_t x, int32_t y, int32_t length) {
    TileGump(bitmap, art, x, y, length, false);
}

void TileGumpVertical(Bitmap16& bitmap, int32_t art, int32_t x, int32_t y, int32_t length) {
    TileGump(bitmap, art, x, y, length, true);
}

// ---- ChatControl ----

ChatControl::ChatControl(CGump* parent_, int32_t frameCount_) {
    debugName = "ChatControl";
    InputControl::AddFocusLostHandler(&ChatFocusLost);
    frameCount = std::max(frameCount_, 0);
    frames.resize(size_t(frameCount));
    // Skipped for a count of 0, since NewFrame adds a frame when there is none and would turn a
    // frameless container into a framed one.
    if (frameCount > 0) NewFrame(1, 1);
    CGumpManager::AddGump(this, parent_);
}

ChatControl::~ChatControl() = default;

ChatControl* ChatControl::AsChatControl(CGump* gump) {
    // The cast relies on IsChatControl being true only for classes derived from ChatControl; a
    // gump outside the family must not answer true.
    return gump && gump->IsChatControl() ? static_cast<ChatControl*>(gump) : nullptr;
}

ChatControl* ChatControl::ChatParent() const { return AsChatControl(parent); }

Bitmap16& ChatControl::NewFrame(int32_t w, int32_t h) {
    // The clamp comes before the uint16_t casts below; without it a width of 65537 would wrap to 1
    // while the gump still claimed the full size.
    w = std::clamp(w, 0, 0xFFFF);
    h = std::clamp(h, 0, 0xFFFF);
    if (frames.empty()) {
        frameCount = 1;
        frames.resize(1);
    }
    RemakeBitmap(frames[0], uint16_t(w), uint16_t(h));
    width = rowPitch = w;
    height = h;
    return *frames[0];
}

void ChatControl::OnChildNotify(const char16_t* text, CGump*) {
    // The text climbs one level per call until an override keeps it. It is dropped where the
    // parent is not a chat control.
    if (ChatControl* p = ChatParent()) p->OnChildNotify(text, this);
}

void ChatControl::ForwardPoint(void (CGump::*operation)(int32_t, int32_t), int32_t px, int32_t py) {
    if (!parent) return;
    Convert(this, parent, px, py);
    (parent->*operation)(px, py);
}

void ChatControl::ForwardLButtonDown(int32_t px, int32_t py) { ForwardPoint(&CGump::HandleLButtonDown, px, py); }
void ChatControl::ForwardLButtonUp(int32_t px, int32_t py) { ForwardPoint(&CGump::HandleLButtonUp, px, py); }
void ChatControl::ForwardRButtonUp(int32_t px, int32_t py) { ForwardPoint(&CGump::HandleRButtonUp, px, py); }
void ChatControl::ForwardMouseDrag(int32_t px, int32_t py) { ForwardPoint(&CGump::HandleMouseDrag, px, py); }

void ChatControl::ForwardMouseIdle() {
    if (parent) parent->HandleMouseIdle();
}

void ChatControl::DrawChildren(const Rect& dirty) {
    if (!visible) return;
    // Painting backwards leaves the first child on top, and HitTestChildren asks the first child
    // first, so the two orders agree on which child is in front.
    for (CGump* c = lastChild; c; c = c->prevSibling) c->Draw(dirty);
}

bool ChatControl::HitTestChildren(int32_t px, int32_t py) {
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        int32_t cx = px, cy = py;
        Convert(this, c, cx, cy);
        if (c->HitTest(cx, cy)) return true;
    }
    return false;
}

// ---- ChatBorder ----

ChatBorder::ChatBorder(CGump* parent_) : ChatControl(parent_) { debugName = "ChatBorder"; }

ChatBorder::~ChatBorder() = default;

void ChatBorder::SetPiece(int32_t vertical, int32_t art, int32_t px, int32_t py, int32_t length) {
    x = normalX = px;
    y = normalY = py;
    Size s = GetGumpSize(art);
    // Only the long side is replaced: art of 8 x 20 with a vertical length of 100 gives an 8 x 100
    // frame holding five copies. A negative length ends as an empty frame with nothing tiled.
    if (vertical)
        s.height = length;
    else
        s.width = length;
    Bitmap16& frame = NewFrame(s.width, s.height);
    if (vertical)
        TileGumpVertical(frame, art, 0, 0, length);
    else
        TileGumpHorizontal(frame, art, 0, 0, length);
}

// ---- ChatScrollBar ----

ChatScrollBar::ChatScrollBar(CGump* parent_) : ChatControl(parent_) {
    debugName = "ChatScrollBar";
    using namespace ChatArt;
    upButton = new CButtonGump(0, 0, 0, CButtonGump::kRepeat, 0, &BtnSendCommand, kScrollUp, kScrollUpPressed, 0);
    // OnCommand passes its value on unchanged as the direction of OnScrollStep, so the arrows'
    // command values must agree with 0 for up and 1 for down.
    upButton->passesValue = 1;
    upButton->parentValue = OptScroll::kUpCommand;
    downButton =
        new CButtonGump(0, 0, 0, CButtonGump::kRepeat, 0, &BtnSendCommand, kScrollDown, kScrollDownPressed, 0);
    downButton->passesValue = 1;
    downButton->parentValue = OptScroll::kDownCommand;
    thumb = new CThumbGump(0, 0, 1, 0, 0, kScrollThumb);
    CGumpManager::AddGump(upButton, this);
    CGumpManager::AddGump(downButton, this);
    CGumpManager::AddGump(thumb, this);
}

ChatScrollBar::~ChatScrollBar() = default;

void ChatScrollBar::SetRect(int32_t px, int32_t py, int32_t h) {
    x = normalX = px;
    y = normalY = py;
    Bitmap16& frame = NewFrame(GetGumpSize(ChatArt::kScrollTrack).width, h);
    // Uses the member height, already clamped by NewFrame, and not h, so track, arrow and thumb
    // share one size.
    TileGumpVertical(frame, ChatArt::kScrollTrack, 0, 0, height);
    downButton->y = downButton->normalY = height - downButton->height;
    // A thumb being dragged is closed with its bar's old layout; the new one starts at the top.
    if (thumb) CGumpManager::DeleteGump(thumb);
    // The up arrow stays at y 0, so its height is where the thumb's track begins. The arrows are
    // kept across layouts, which keeps pressedTarget valid.
    thumb = new CThumbGump(0, upButton->height, 1, height - downButton->height, 0, ChatArt::kScrollThumb);
    CGumpManager::AddGump(thumb, this);
}

void ChatScrollBar::SetPosition(int32_t position, int32_t range) {
    OptScrollBar::PlaceThumb(*this, upButton, downButton, thumb, position, range);
}

void ChatScrollBar::HandleLButtonDown(int32_t px, int32_t py) {
    // Both values are in the bar's coordinates. With the thumb at y 40, a press at 39 works the up
    // arrow and one at 40 or below works the down arrow.
    pressedTarget = thumb && py < thumb->y ? upButton : downButton;
    int32_t tx = px, ty = py;
    Convert(this, pressedTarget, tx, ty);
    trackPressed = 1;
    pressedTarget->HandleLButtonDown(tx, ty);
}

void ChatScrollBar::HandleMouseIdle() {
    // The bar took the press, so it has to pass idle calls on for the arrow to repeat.
    if (trackPressed && pressedTarget) pressedTarget->HandleMouseIdle();
}

void ChatScrollBar::HandleLButtonUp(int32_t px, int32_t py) {
    // Clearing this flag stops the repeat; pressedTarget itself stays set until the next press
    // replaces it.
    trackPressed = 0;
    MouseManager::ReleaseCapture();
    if (!pressedTarget) return;
    int32_t tx = px, ty = py;
    Convert(this, pressedTarget, tx, ty);
    pressedTarget->HandleLButtonUp(tx, ty);
}

void ChatScrollBar::OnCommand(int32_t value) {
    if (ChatControl* p = ChatParent()) p->OnScrollStep(value, this);
}

void ChatScrollBar::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    if (ChatControl* p = ChatParent()) p->OnScrollTo(position, range, this);
}
