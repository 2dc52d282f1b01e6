#include "messenger/html_gump.h"

#include <algorithm>

#include "audio/sound_manager.h"
#include "controls/button_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "html/html_box.h"
#include "html/html_frame.h"
#include "input/mouse_manager.h"
#include "messenger/message_list_box.h"
#include "messenger/messenger_store.h"
#include "platform/clock.h"

namespace {

struct ButtonArt {
    int32_t normal, hover, pressed;
};
constexpr ButtonArt kButtonArt[FrameButton::kCount] = {
    {2703, 0, 2703}, {2710, 0, 2711}, {2708, 0, 2709}, {4023, 4024, 4025}, {4020, 4021, 4022},
    {4014, 4015, 4016}, {4029, 4030, 4031}, {4014, 4015, 4016}, {4017, 4018, 4019}, {4002, 4003, 4004},
    {4005, 4006, 4007}, {4026, 4027, 4028}, {4011, 4012, 4013}, {4008, 4009, 4010}, {211, 0, 210}};

constexpr uint16_t kTextColour = 1;
constexpr uint32_t kTitleStyle = 20, kHeaderStyle = 0, kLabelStyle = 4;
constexpr int32_t kLabelRight = 120, kLineStep = 23;
constexpr const char16_t* kLabels[4] = {u"TO: ", u"FROM: ", u"DATE: ", u"SUBJECT: "};

// The screen rectangle of a gump and all it holds.
Rect SubtreeRect(CGump* g) {
    int32_t sx = 0, sy = 0;
    CGump::GumpToScreenCoords(g, sx, sy);
    Rect r{sx, sy, sx + g->width, sy + g->height};
    for (CGump* c = g->firstChild; c; c = c->nextSibling) {
        const Rect cr = SubtreeRect(c);
        if (cr.empty()) continue;
        r = r.empty() ? cr
                      : Rect{std::min(r.left, cr.left), std::min(r.top, cr.top), std::max(r.right, cr.right),
                             std::max(r.bottom, cr.bottom)};
    }
    return r;
}

void DrawText(Bitmap16& frame, const Rect& clip, uint32_t style, const std::u16string& text, Point at,
              uint16_t colour) {
    if (text.empty() || frame.pixels.empty()) return;
    UnicodeSetStyle(style);
    UnicodeRenderText(frame.view().clipped(clip), text.c_str(), at, colour);
    UnicodeRestoreStyle();
}

int32_t TextWidth(uint32_t style, const std::u16string& text) {
    UnicodeSetStyle(style);
    const int32_t w = UnicodeGetStringWidth(text.c_str());
    UnicodeRestoreStyle();
    return w;
}

HTMLGump* AsHTMLGump(CGump* g) { return g && g->IsHTMLGump() ? static_cast<HTMLGump*>(g) : nullptr; }

}  // namespace

namespace MessengerWindows {
LiveSlots& Live() {
    static LiveSlots slots;
    return slots;
}
HTMLGump* Compose() { return AsHTMLGump(Live().compose.get()); }
HTMLGump* Reader() { return AsHTMLGump(Live().reader.get()); }
HTMLGump* AddressBook() { return AsHTMLGump(Live().addressBook.get()); }
HTMLGump* Picker() { return AsHTMLGump(Live().picker.get()); }
HTMLGump* Mailbox() { return AsHTMLGump(CGumpManager::Singles().mailbox.get()); }
HTMLGump* WebPage() { return AsHTMLGump(CGumpManager::Singles().webPage.get()); }
}  // namespace MessengerWindows

HTMLGump::HTMLGump(CGump* parent_) : ChatControl(parent_, 2) {
    debugName = "HTMLGump";
    placements.fill(0);
}

HTMLGump::~HTMLGump() = default;

std::u16string HTMLGump::Cut(std::u16string_view text, size_t units) {
    return std::u16string(text.substr(0, std::min(text.size(), units)));
}

void HTMLGump::Place(int32_t px, int32_t py) {
    x = normalX = px;
    y = normalY = py;
    const Size mini = GetGumpSize(MessengerArt::kIcon);
    RemakeBitmap(frames[1], uint16_t(std::clamp(mini.width, 0, 0xFFFF)),
                                           uint16_t(std::clamp(mini.height, 0, 0xFFFF)));
    if (!frames[1]->pixels.empty())
        DrawGumpToBuffer(CopyPixels, MessengerArt::kIcon, Point{0, 0}, frames[1]->pixels.data(),
                         Size{frames[1]->width, frames[1]->height});
    minimisedWidth = mini.width;
    minimisedHeight = mini.height;
}

void HTMLGump::Finish(int32_t w, int32_t h) {
    width = w > 0 ? std::max(w, minWidth) : minWidth;
    height = h > 0 ? std::max(h, minHeight) : minHeight;
    DrawHeader();
    LayoutContent();
}

void HTMLGump::AddFrameButton(int32_t kind, int32_t placement) {
    if (kind < 0 || kind >= FrameButton::kCount || buttons[size_t(kind)]) return;
    const ButtonArt& art = kButtonArt[kind];
    ButtonCallback callback = &BtnSendCommand;
    if (kind == FrameButton::kGrip) callback = &BeginResizeHTMLGump;
    if (kind == FrameButton::kMinimise) callback = &CGump::Minimize;
    if (kind == FrameButton::kClose) callback = &BtnCloseGump;
    const int32_t type = kind == FrameButton::kQuoteToggle ? CButtonGump::kToggle : CButtonGump::kPush;
    auto* b = new CButtonGump(0, 0, 0, type, 0, callback, art.normal, art.pressed, 0);
    b->hoverArt = art.hover;
    if (callback == &BtnSendCommand) {
        b->passesValue = 1;
        b->parentValue = kind;
    }
    CGumpManager::AddGump(b, this);
    buttons[size_t(kind)] = b;
    placements[size_t(kind)] = placement;
}

CButtonGump* HTMLGump::Button(int32_t kind) const {
    return kind >= 0 && kind < FrameButton::kCount ? buttons[size_t(kind)] : nullptr;
}

void HTMLGump::EnableButton(int32_t kind, bool enabled) {
    if (CButtonGump* b = Button(kind)) b->disabled = enabled ? 0 : 1;
}

void HTMLGump::Resize(int32_t w, int32_t h) {
    if (w <= 0) w = width;
    if (h <= 0) h = height;
    width = std::max(w, minWidth);
    height = std::max(h, minHeight);
    DrawHeader();
    LayoutContent();
}

void HTMLGump::DrawHeader() {
    Bitmap16& frame = NewFrame(width, height);
    currentFrame = 0;
    FrameArts arts;
    for (size_t i = 0; i < arts.size(); ++i) arts[i] = MessengerArt::kFrame + int32_t(i);
    PaintClearedShared(frame, arts, width, height);
    const Size corner = GetGumpSize(MessengerArt::kFrame + 2);
    const int32_t c = corner.width, h = corner.height, W = width;
    if (!title.empty()) {
        const int32_t tx = centreTitle ? (W - TextWidth(kTitleStyle, title)) / 2 : c + 2;
        DrawText(frame, Rect{c, 0, W - c, h}, kTitleStyle, title, Point{tx, 16}, kTextColour);
    }
    if (!headerText.empty() && W - c > 0) {
        const Rect r{c / 2, 0, W - c / 2, height - h};
        if (r.width() > 0 && !frame.pixels.empty()) {
            UnicodeSetStyle(kHeaderStyle);
            UnicodeDrawStringBuf(frame.view().clipped(r), r.width(), headerText.c_str(), Point{c / 2, h + 2},
                                 kTextColour, false);
            UnicodeRestoreStyle();
        }
    }
    const Rect lines{c / 2, h, W - c / 2, height};
    const uint8_t shown[4] = {showTo, showFrom, showDate, showSubject};
    const std::u16string* values[4] = {&toText, &fromText, &dateText, &subjectText};
    int32_t ly = h + 5;
    for (int i = 0; i < 4; ++i) {
        if (!shown[i]) continue;
        const std::u16string label = kLabels[i];
        DrawText(frame, lines, kLabelStyle, label, Point{kLabelRight - TextWidth(kLabelStyle, label), ly}, kTextColour);
        DrawText(frame, lines, kLabelStyle, *values[i], Point{kLabelRight, ly}, kTextColour);
        ly += kLineStep;
    }
}

void HTMLGump::PlaceButton(int32_t kind) {
    CButtonGump* b = buttons[size_t(kind)];
    if (!b) return;
    const int32_t W = width, bw = b->width, c = GetGumpSize(MessengerArt::kFrame + 2).width;
    int32_t bx = 0, by = height - GetGumpSize(MessengerArt::kFrame + 2).height;
    const int32_t g4 = (W - 2 * c - 4 * bw - 10) / 3;
    const int32_t s6 = W - 2 * c - 6 * bw - 10;
    switch (placements[size_t(kind)]) {
    case 1: bx = c + 5; break;
    case 2: bx = (W - bw) / 2; break;
    case 3: bx = c + 5 + bw + g4; break;
    case 4: bx = W - 2 * bw - g4 - c - 5; break;
    case 5: bx = W - bw - c - 5; break;
    case 6: bx = c + 5 + bw + s6 / 5; break;
    case 7: bx = c + 5 + 2 * bw + (2 * s6) / 5; break;
    case 8: bx = c + 5 + 3 * bw + (3 * s6) / 5; break;
    case 9: bx = c + 5 + 4 * bw + (4 * s6) / 5; break;
    default:
        if (kind == FrameButton::kGrip) {
            bx = W - bw;
            by = height - b->height;
        } else if (kind == FrameButton::kMinimise) {
            bx = W - bw - c;
            if (CButtonGump* close = buttons[FrameButton::kClose]) bx -= close->width;
            by = 12;
        } else if (kind == FrameButton::kClose) {
            bx = W - bw - c;
            by = 12;
        } else {
            bx = (W - bw) / 2;
        }
        break;
    }
    b->x = b->normalX = std::max(bx, 0);
    b->y = b->normalY = std::max(by, 0);
}

void HTMLGump::LayoutContent() {
    for (int32_t k = 0; k < FrameButton::kCount; ++k) PlaceButton(k);
    const Size corner = GetGumpSize(MessengerArt::kFrame + 2);
    const int32_t c = corner.width, h = corner.height, W = width;
    const int32_t lineW = W - c / 2 - kLabelRight;
    const int32_t lineH = 2 * GetGumpSize(MessengerArt::kEditLineArt).height + 18;
    const bool lines = lineW > 0 && lineH > 0;
    if (toBox && lines) toBox->SetRect(kLabelRight, h + 5, lineW, lineH);
    int32_t ry = showTo ? h + 28 : h + 5;
    if (showFrom) ry += kLineStep;
    if (showDate) ry += kLineStep;
    if (subjectBox && lines) subjectBox->SetRect(kLabelRight, ry, lineW, lineH);
    if (showSubject) ry += kLineStep;
    const Rect area{c / 2, ry, c / 2 + (W - c), height - h - 5};
    if (area.width() > 0 && area.height() > 0) {
        if (addressList) {
            addressList->SetRect(area);
        } else if (messageList) {
            messageList->SetRect(area, -1, -1, -1);
        } else if (contentBox) {
            if (singleLineContent) {
                if (lines) contentBox->SetRect(area.left, area.top + 31, area.width(), lineH);
            } else {
                contentBox->SetRect(area.left, area.top + 4, area.width(), area.height());
            }
        }
    }
    if (!toggleLabel.empty()) {
        if (CButtonGump* t = buttons[FrameButton::kQuoteToggle]; t && !frames.empty() && frames[0]) {
            DrawText(*frames[0], Rect{0, 0, width, height}, kLabelStyle, toggleLabel,
                     Point{t->x + t->width + 5, t->y}, uint16_t(g_settings.ChatColorInput));
        }
    }
}

// ---- drawing ----

void HTMLGump::SaveUnder(const Rect& dirty) {
    if (!visible) return;
    const CGumpManager::DrawTarget& t = CGumpManager::CurrentDrawTarget();
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    const Rect whole = minimised ? Rect{sx, sy, sx + minimisedWidth, sy + minimisedHeight} : SubtreeRect(this);
    const Rect r = whole.intersect(dirty).intersect(Rect{0, 0, t.screen.width, t.screen.height});
    if (r.empty()) return;
    if (CGumpManager::AddSaveUnder(r)) savedUnder = 1;
}

void HTMLGump::Draw(const Rect& dirty) {
    if (!visible) return;
    UpdateFrameButtons();
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    if (minimised) {
        Bitmap16* mini = frames.size() > 1 ? frames[1].get() : nullptr;
        if (!mini || mini->pixels.empty()) return;
        const int32_t art = MessengerStore::CountUnread() > 0 ? MessengerArt::kUnreadIcon : MessengerArt::kIcon;
        FillPixels(mini->pixels.data(), mini->pixels.size(), uint16_t(0));
        DrawGumpToBuffer(CopyPixels, art, Point{0, 0}, mini->pixels.data(), Size{mini->width, mini->height});
        CGumpManager::DrawBitmapToScreen(*mini, Point{sx, sy}, Size{mini->width, mini->height}, dirty, SpanCopy);
        return;
    }
    if (!frames.empty() && frames[0])
        CGumpManager::DrawBitmapToScreen(*frames[0], Point{sx, sy}, Size{width, height}, dirty, CopyPixels);
    for (CGump* c = lastChild; c; c = c->prevSibling) c->Draw(dirty);
}

bool HTMLGump::HitTest(int32_t px, int32_t py) {
    if (minimised) {
        const Bitmap16* mini = frames.size() > 1 ? frames[1].get() : nullptr;
        if (!mini || px < 0 || py < 0 || px >= mini->width || py >= mini->height) return false;
        return mini->row(py)[px] != 0;
    }
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (!c->visible) continue;
        if (c->IsButtonGump() && c->GetButtonValue() != minimised) continue;
        if (c->HitTest(px - c->x, py - c->y)) return true;
    }
    const Bitmap16* frame = frames.empty() ? nullptr : frames[0].get();
    if (!frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height) return false;
    return frame->row(py)[px] != 0;
}

CGump* HTMLGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
    if (!HitTest(px, py)) return nullptr;
    if (minimised) return this;
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (!c->visible || c == excluded) continue;
        if (c->IsButtonGump() && c->GetButtonValue() != minimised) continue;
        const int32_t cx = px - c->x, cy = py - c->y;
        if (c->HitTest(cx, cy)) return c->GetGumpAt(cx, cy, nullptr);
    }
    return this;
}

// ---- mouse and keys ----

void HTMLGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, CGumpManager::GetFocus() == this);
    pressX_ = px;
    pressY_ = py;
    mouseDown = 1;
    if (minimised) {
        if (clickState == 1) {
            clickState = 2;
        } else {
            clickState = 1;
            pressTick = platform::GetClock().TickCount();
        }
    }
    if (this == MessengerWindows::Compose())
        if (HTMLGump* picker = MessengerWindows::Picker()) BringToFront(picker, 0);
}

void HTMLGump::HandleMouseIdle() {
    if (clickState != 1) return;
    if (platform::GetClock().TickCount() - pressTick <= MouseManager::DoubleClickTime()) return;
    clickState = 0;
    if (mouseDown) dragged = 1;
}

void HTMLGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!mouseDown || !buttons[FrameButton::kGrip]) return;
    Move(px - pressX_, py - pressY_);
}

void HTMLGump::HandleLButtonUp(int32_t, int32_t) {
    mouseDown = 0;
    if (dragged) {
        dragged = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (minimised) {
            Restore(this);
            SoundManager::Play(MessengerArt::kRestoreSound, 0, 0, 0, 0, 0);
            spare = 0;
        }
    }
    MouseManager::ReleaseCapture();
}

void HTMLGump::HandleRButtonUp(int32_t, int32_t) {
    // A compose window holds typed mail: a right-click asks as Cancel does instead of dropping it.
    if (this == MessengerWindows::Compose()) {
        OnCommand(FrameButton::kCancel);
        return;
    }
    CGumpManager::DeleteGump(this);
}

void HTMLGump::OnKey(uint32_t key) {
    if (contentBox) contentBox->OnKey(key);
}
