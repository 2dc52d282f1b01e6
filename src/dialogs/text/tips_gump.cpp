/*
 * Shows a list of text lines in a window that scrolls, resizes and shrinks to a small picture. The
 * constructor copies the lines and adds the thumb, arrows and buttons as child gumps. Thumb,
 * arrows and a press held in the bar's column all change firstLine, from which RedrawText composes
 * frame 0; frame 1 holds the minimised picture. The mouse handlers share the press point, held,
 * moved and clickState to tell a drag, a held press and a double click apart.
 */
#include "dialogs/text/tips_gump.h"

#include <algorithm>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/config_keys.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/tiled_background.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"

namespace {
int32_t ArtHeight(int32_t art) { return GetGumpSize(art).height; }
int32_t GripHeight() { return ArtHeight(CTipsGump::kGripArt); }
void MinimiseWindow(CGump* parent) {
    if (parent) CGump::Minimize(parent);
}
// The window is recognised by its debugName, so this string and the one set in the constructor
// must stay equal; otherwise the arrows would do nothing.
CTipsGump* AsTips(CGump* g) {
    return g && std::string_view(g->debugName) == "tips gump" ? static_cast<CTipsGump*>(g) : nullptr;
}
void StepUp(CGump* parent) {
    if (CTipsGump* t = AsTips(parent)) t->StepLines(-1);
}
void StepDown(CGump* parent) {
    if (CTipsGump* t = AsTips(parent)) t->StepLines(1);
}
// Only the low 16 bits of LastTip go out, so 65537 would be sent as 1. Without a connection, or
// when the builder returns 0, nothing is sent.
void SendTipRequest(uint8_t direction) {
    if (!g_clientSock) return;
    uint8_t m[8];
    const size_t n = PacketManager::buildTipRequest(m, sizeof m, uint16_t(g_settings.LastTip), direction);
    if (n) g_clientSock->sendPacket(m, n);
}
}  // namespace

CTipsGump::CTipsGump(const std::vector<std::string>& in, bool isTip)
    : CGump(isTip ? 320 : 20, isTip ? 180 : 20, nullptr, nullptr, 2, 0, 0), tip(isTip) {
    debugName = "tips gump";
    // Lines are cut, not wrapped: the 101st line and the 80th byte of a line are dropped.
    for (const std::string& l : in) {
        if (lines.size() >= kMaxLines) break;
        lines.push_back(l.substr(0, kLineBytes - 1));
    }
    // Rounded up to a multiple of 8: art 293 wide gives 300 & ~7 = 296. The 64-bit sum keeps the +
    // 7 from overflowing.
    width = int32_t((int64_t(GetGumpSize(kBackgroundArt).width) + 7) & ~int64_t(7));
    height = kHeight;
    normalX = x;
    normalY = y;
    ComputeTextRect();
    MakeFrames();
    // The lower controls are placed from the bottom edge, less the grip's height. Resize keeps
    // these distances by moving them with the change in height.
    const int32_t a = GripHeight();
    auto* t = new CThumbGump(256, 72, 1, height - a - 56, 0, kThumbArt);
    CGumpManager::AddGump(t, this);
    thumb = t;
    CGumpManager::AddGump(
        new CButtonGump(137, 0, 0, CButtonGump::kPush, 0, MinimiseWindow, kMinimiseArt, kMinimiseArt, 0), this);
    auto* grip = new CButtonGump(137, height - a - 3, 0, CButtonGump::kPush, 0, BeginResizeTextGump, kGripArt, kGripArt, 0);
    grip->hoverArt = kGripHoverArt;
    CGumpManager::AddGump(grip, this);
    CGumpManager::AddGump(new CButtonGump(249, 56, 0, CButtonGump::kRepeat, 0, StepUp, kUpArt, kUpArt, 0), this);
    CGumpManager::AddGump(
        new CButtonGump(249, height - a - 52, 0, CButtonGump::kRepeat, 0, StepDown, kDownArt, kDownArt, 0), this);
    if (tip) {
        CGumpManager::AddGump(
            new CButtonGump(251, height - a - 24, 0, CButtonGump::kRepeat, 0, BtnTipsNext, kNextArt, kNextArt, 0), this);
        CGumpManager::AddGump(
            new CButtonGump(35, height - a - 24, 0, CButtonGump::kRepeat, 0, BtnTipsPrev, kPrevArt, kPrevArt, 0), this);
        dontShow = new CToggleControlGump(96, height - a - 27, 0, kBoxOff, kBoxOn, 9, 648, kDontShow,
                                          !g_settings.ShowTips, 0, 0);
        CGumpManager::AddGump(dontShow, this);
        shownChecked_ = dontShow->checked;
    }
    // The text is composed at the first draw: a tip the server replaces before it shows (a flood
    // of them) costs none of it.
    textPending_ = true;
    PlaceThumb();
}

CTipsGump::~CTipsGump() = default;

void CTipsGump::ComputeTextRect() {
    textLeft = 38;
    textTop = 68;
    // Both edges are inclusive, so an odd right edge gives an even text width: a window 296 wide
    // has text from 38 to 247, which is 210 pixels.
    textRight = width - 49;
    if (textRight % 2 == 0) textRight = width - 50;
    textBottom = height - 78;
}

void CTipsGump::MakeFrames() {
    rowPitch = width;
    frames.resize(2);
    // Bitmap sides are 16-bit. A size outside 1..0xFFFF gets no bitmap instead of a truncated one,
    // and RedrawText then draws nothing.
    frames[0] = width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF
                    ? std::make_unique<Bitmap16>(uint16_t(width), uint16_t(height))
                    : nullptr;
    const int32_t art = tip ? kTipMinimisedArt : kNoticeMinimisedArt;
    const Size m = GetGumpSize(art);
    minimisedWidth = m.width;
    minimisedHeight = m.height;
    frames[1] = !m.empty() ? std::make_unique<Bitmap16>(uint16_t(m.width), uint16_t(m.height)) : nullptr;
    if (frames[1]) DrawGump(CopyPixels, art, frames[1]->view(), {0, 0});
}

// The handle is resolved again and the type checked before the cast, so callers must be ready for
// null.
CThumbGump* CTipsGump::Thumb() const {
    CGump* g = thumb.get();
    return g && g->IsThumbGump() ? static_cast<CThumbGump*>(g) : nullptr;
}

void CTipsGump::RedrawText() {
    textPending_ = false;
    if (!frames[0]) return;
    Bitmap16& frame = *frames[0];
    // Clearing first keeps old text out of whatever the background pieces leave uncovered.
    FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
    const int32_t a = GripHeight(), b = ArtHeight(kMinimiseArt);
    DrawTiledVertical(kBackgroundArt, kMiddlePieces, frame, b, a);
    const Surface16 view = frame.view();
    if (tip)
        DrawGump(CopyPixels, kTipTitleArt, view, {127, b + 9});
    else
        DrawGump(CopyPixels, kNoticeTitleArt, view, {112, b + 11});
    DrawGump(CopyPixels, kRuleArt, view, {30, b + 34});
    DrawGump(CopyPixels, kRuleArt, view, {31, height - a - 48});
    // The text edges are inclusive and the clip's right and bottom are not, hence the + 1. The
    // loop goes by where a line starts: at height 300 the rows begin at 68, 82 and so on to 222,
    // and the clip cuts what hangs over.
    const Surface16 text = view.clipped({textLeft, textTop, textRight + 1, textBottom + 1});
    const int32_t w = textRight - textLeft + 1;
    for (int32_t i = std::max(firstLine, 0), y = textTop; i < int32_t(lines.size()) && y <= textBottom;
         ++i, y += kLineStep)
        FontManager::DrawstringBuf({textLeft, y}, kTextFont, 0, lines[size_t(i)].c_str(), w, text, 2, 0, false);
}

void CTipsGump::PlaceThumb() {
    if (CThumbGump* t = Thumb()) t->SetPosition(firstLine, int32_t(lines.size()));
}

void CTipsGump::Draw(const Rect& dirty) {
    if (!visible) return;
    if (minimised) {
        // The base class draws from the current frame, size and child list, so these are swapped
        // for one call and then put back. Emptying the child list hides the buttons without
        // touching their own state; returning before the restore would lose them.
        const int32_t oldFrame = currentFrame, oldW = width, oldH = height;
        CGump* children = firstChild;
        CGump* last = lastChild;
        currentFrame = 1;
        width = minimisedWidth;
        height = minimisedHeight;
        firstChild = lastChild = nullptr;
        CGump::Draw(dirty);
        firstChild = children;
        lastChild = last;
        currentFrame = oldFrame;
        width = oldW;
        height = oldH;
        return;
    }
    currentFrame = 0;
    if (textPending_) RedrawText();
    CGump::Draw(dirty);
}

bool CTipsGump::HitTest(int32_t px, int32_t py) {
    const int32_t w = minimised ? minimisedWidth : width, h = minimised ? minimisedHeight : height;
    return px >= 0 && py >= 0 && px < w && py < h;
}

// Turns a thumb position into a line: position 50 of 200 with 40 lines gives 50 * 40 / 200 = 10.
// The ends are pinned so that the first and last line can be reached. The thumb is not placed
// again here, as that would pull it from where it was just put.
void CTipsGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    const int32_t count = int32_t(lines.size());
    if (range <= 0 || position <= 1 || count == 0)
        firstLine = 0;
    else if (position >= range)
        firstLine = count - 1;
    else
        firstLine = int32_t(int64_t(position) * count / range);
    RedrawText();
}

void CTipsGump::StepLines(int32_t n) {
    // With no lines the upper bound is 0, not -1, which keeps the clamp's bounds in order.
    const int32_t last = std::max(int32_t(lines.size()) - 1, 0);
    firstLine = std::clamp(firstLine + n, 0, last);
    PlaceThumb();
    RedrawText();
}

void CTipsGump::PageAt(int32_t py) {
    CThumbGump* t = Thumb();
    if (!t || lines.empty()) return;
    const int32_t p = py - 8;
    const bool up = p < t->y;
    const int32_t last = int32_t(lines.size()) - 1;
    firstLine = up ? std::max(firstLine - kPageLines, 0) : std::min(firstLine + kPageLines, last);
    PlaceThumb();
    // Once the thumb would pass the press it stands there and the thumb's own rule takes over.
    if ((up && t->y < p) || (!up && t->y > p)) {
        t->y = std::clamp(p, t->minY, t->maxY);
        // This call redraws the text itself, so the return saves a second redraw.
        OnThumbMoved(t->Position(), t->Range(), t);
        return;
    }
    RedrawText();
}

void CTipsGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressX_ = px;
    pressY_ = py;
    held = 1;
    moved = 0;
    repeatCounter = 1;
    BringToFront(this, 0);
    // State 1 is a first press whose time is running; a press arriving in that state makes it 2,
    // which the release takes as a double click.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        clickTick = platform::GetClock().TickCount();
    }
}

void CTipsGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!held) return;
    const int32_t dx = px - pressX_, dy = py - pressY_;
    // Any movement turns the press into a drag, which stops the paging and keeps the release from
    // restoring the window.
    if (dx || dy) moved = 1, clickState = 0;
    Move(dx, dy);
}

void CTipsGump::HandleMouseIdle() {
    const bool inColumn = pressX_ >= width - 48 && pressX_ <= width - 25 && pressY_ >= textTop && pressY_ <= textBottom;
    if (held && !minimised && inColumn && !moved) {
        // Odd counts page and the count starts at 1, so the first idle call pages at once and then
        // every second one does.
        if (repeatCounter == 1 || repeatCounter % 2 == 1) PageAt(pressY_);
        ++repeatCounter;
    }
    // A first press that has outlived the double-click time no longer counts as half of one; if
    // still held, it is treated as a drag from here on.
    if (clickState == 1 && platform::GetClock().TickCount() - clickTick > MouseManager::DoubleClickTime()) {
        clickState = 0;
        if (held) moved = 1;
    }
}

void CTipsGump::HandleLButtonUp(int32_t, int32_t) {
    held = 0;
    if (moved) {
        moved = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        // Restoring waits for the second release, and happens only if the window has not moved.
        if (minimised) Restore(this);
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CTipsGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CTipsGump::Resize(int32_t newWidth, int32_t newHeight, int32_t) {
    const Size screen = g_frame.size;
    // The limit is itself a multiple of 8, so rounding up below cannot pass it; the inner max with
    // 8 keeps the clamp's bounds in order.
    const int32_t maxWidth = std::max(screen.width, width) & ~7, maxHeight = std::max(screen.height, kHeight);
    newWidth = int32_t((int64_t(std::clamp(newWidth, 8, std::max(maxWidth, 8))) + 7) & ~int64_t(7));
    newHeight = std::clamp(newHeight, 1, maxHeight);
    // Differences and middles come from the old size, so they are taken before width and height
    // change. Children beyond the old middle follow the right or bottom edge and the others stay.
    // The thumb shifts sideways, but downwards only its travel limit grows.
    const int32_t dw = newWidth - width, dh = newHeight - height, halfW = width / 2, halfH = height / 2;
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (c == thumb.get()) {
            auto* t = static_cast<CThumbGump*>(c);
            t->x += dw;
            t->minX += dw;
            t->maxX += dw;
            t->maxY += dh;
        } else {
            if (c->x > halfW) c->x += dw;
            if (c->y > halfH) c->y += dh;
        }
    }
    width = newWidth;
    height = newHeight;
    MakeFrames();
    ComputeTextRect();
    PlaceThumb();
    RedrawText();
}

void CTipsGump::OnClose() {
    // Written only when the player changed the box: closing an untouched tip (each of a burst the
    // server replaces) reads and writes no settings file.
    if (!tip || !dontShow || dontShow->checked == shownChecked_) return;
    // The box asks not to show tips, so checked means ShowTips off.
    g_settings.ShowTips = !dontShow->checked;
    saveConfigDirective(ConfigKey::ShowTips, g_settings.ShowTips ? "yes" : "no");
}

void BtnTipsNext(CGump* parent) {
    // The button is of the repeating kind; the closed check keeps a further repeat from sending
    // another request for a window already deleted.
    if (!parent || parent->IsClosed()) return;
    SendTipRequest(1);
    CGumpManager::DeleteGump(parent);
}

void BtnTipsPrev(CGump* parent) {
    if (!parent || parent->IsClosed()) return;
    SendTipRequest(0);
    CGumpManager::DeleteGump(parent);
}
