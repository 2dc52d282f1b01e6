/*
 * Runs a scrolling profile window with editable text, and a simpler sign window. Changes to the
 * profile's text, caret, scroll offset, height or editing state end in Layout, which repaints the
 * whole frame; Draw hands on the finished result. The copy of the second text taken at
 * construction is what BuildUpdate compares with at close to decide whether to send. The sign is
 * painted once in its constructor and afterwards only moved or closed.
 */
#include "charwin/profile_gump.h"

#include <algorithm>
#include <memory>

#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "controls/thumb_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/presentation.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/minimised_frame.h"
#include "gumps/tiled_background.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "world/obj.h"

namespace {
constexpr int32_t kBackgroundArt = 2080, kMinimisedArt = 2516, kMinimiseArt = 2093, kGripArt = 2094,
                  kGripHoverArt = 2095, kThumbArt = 31;
constexpr int32_t kUnicodeFont = 1;
constexpr int32_t kMinHeight = 220;
constexpr uint8_t kProfileId = 0xB8;

std::u16string Cut(const std::u16string& s) { return s.substr(0, std::min(s.size(), kProfileTextRoom - 1)); }

void MinimiseProfile(CGump* parent) {
    if (parent) CGump::Minimize(parent);
}

// Sets the profile's font for one scope and puts the former one back on every way out, so that
// other text drawing keeps its own font.
class FontScope {
  public:
    FontScope() : old_(UnicodeGetFont()) { UnicodeSetFont(kUnicodeFont); }
    ~FontScope() { UnicodeSetFont(old_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

  private:
    int32_t old_;
};

// Empty text and a failed measurement both count as 0. It measures in the current font, so the
// caller must hold a FontScope.
int32_t TextHeight(const std::u16string& text, int32_t width) {
    if (text.empty()) return 0;
    UnicodeTextInfo info;
    return UnicodeCalcInfoWrap(text.c_str(), width, &info) ? info.height : 0;
}

// A divider: the left piece, the middle piece repeated, the right piece ending at `end`.
void Divider(Bitmap16& frame, int32_t first, Point at, int32_t middleDrop, int32_t end, const Rect& clip) {
    const Surface16 view = frame.view().clipped(clip);
    const Size left = GetGumpSize(first), middle = GetGumpSize(first + 1), right = GetGumpSize(first + 2);
    DrawGump(CopyPixels, first, view, at);
    const int32_t rightX = end - right.width;
    // A middle piece of width 0 would never advance x, and the loop would not end.
    if (middle.width > 0) {
        // This clip cuts the last middle piece at the right piece's edge. Between 50 and 100,
        // pieces 20 wide go at 50, 70 and 90, and the last shows only 10 pixels.
        const Surface16 mid = view.clipped({at.x + left.width, clip.top, std::max(rightX, at.x + left.width), clip.bottom});
        for (int32_t x = at.x + left.width; x < rightX; x += middle.width)
            DrawGump(CopyPixels, first + 1, mid, {x, at.y + middleDrop});
    }
    DrawGump(CopyPixels, first + 2, view, {rightX, at.y});
}
}  // namespace

CProfileGump::CProfileGump(const std::u16string& title_, const std::u16string& first, const std::u16string& second,
                           bool own_, uint32_t serial_)
    : CGump(kProfileX, kProfileY, nullptr, nullptr, 2, 0, 0), own(own_ ? 1 : 0), serial(serial_) {
    debugName = "profile gump";
    gumpArt = kBackgroundArt;
    title = Cut(title_);
    firstText = firstCopy = Cut(first);
    secondText = secondCopy = Cut(second);
    caret = int32_t(EditText().size());
    width = GetGumpSize(kBackgroundArt).width;
    height = kProfileHeight;
    const int32_t h = GetGumpSize(kGripArt).height;
    auto* t = new CThumbGump(256, 72, 1, kProfileHeight - h - 56, 0, kThumbArt);
    CGumpManager::AddGump(t, this);
    thumb = t->handle();
    CGumpManager::AddGump(new CButtonGump(137, 0, 0, CButtonGump::kPush, 0, MinimiseProfile, kMinimiseArt, kMinimiseArt, 0),
                          this);
    auto* grip = new CButtonGump(137, kProfileHeight - h - 3, 0, CButtonGump::kPush, 0, BeginResizeTextGump, kGripArt,
                                 kGripArt, 0);
    grip->hoverArt = kGripHoverArt;
    CGumpManager::AddGump(grip, this);
    // Layout paints into the frame and returns early without one, so MakeFrame comes first; the
    // window is linked last, when it is complete.
    MakeFrame();
    Layout();
    CGumpManager::AddGump(this);
}

CProfileGump::~CProfileGump() = default;

// Walks the top-level gumps. The type test must stand before the cast, and a closed window does
// not count as found.
CProfileGump* CProfileGump::Find(uint32_t serial) {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsProfileGump() && !g->IsClosed() && static_cast<CProfileGump*>(g)->serial == serial)
            return static_cast<CProfileGump*>(g);
    return nullptr;
}

// Resize calls this again for a new height: the main frame is rebuilt, while the minimised picture
// does not depend on the height and is kept. A side outside 1..65535 leaves frames[0] null, which
// Layout accepts.
void CProfileGump::MakeFrame() {
    rowPitch = width;
    frames.resize(2);
    frames[0] = width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF
                    ? std::make_unique<Bitmap16>(uint16_t(width), uint16_t(height))
                    : nullptr;
    const Size m = GetGumpSize(kMinimisedArt);
    minimisedWidth = m.width;
    minimisedHeight = m.height;
    if (!m.empty() && !frames[1]) {
        RemakeBitmap(frames[1], uint16_t(m.width), uint16_t(m.height));
        DrawGump(CopyPixels, kMinimisedArt, frames[1]->view(), {0, 0});
    }
}

// Inside a pass, y is the end of the content laid out so far, already shifted up by the scroll
// offset, so each part is placed under the one before. A change of the offset restarts the pass,
// since what is painted by then stands at the old place.
void CProfileGump::Layout() {
    ++layouts;
    if (!frames[0]) return;
    Bitmap16& frame = *frames[0];
    const int32_t t = GetGumpSize(kMinimiseArt).height, h = GetGumpSize(kGripArt).height;
    const int32_t W = width, H = height;
    FontScope font;
    // Each pass may move the offset once (the caret's text into view, then the range); a third
    // pass lays out what the second settled.
    for (int pass = 0; pass < 3; ++pass) {
        FillPixels(frame.pixels.data(), frame.pixels.size(), uint16_t(0));
        DrawTiledVertical(kBackgroundArt, 2, frame, t - 1, h);
        const int32_t s = scrollOffset;
        const Surface16 view = frame.view();
        const Rect clip{90, 60, W - 70, H - 70};
        UnicodeDrawStringBuf(view.clipped(clip), W - 160, title.c_str(), {90, 56 - s}, kProfileTitleColour, false);
        int32_t y = 30 - s + TextHeight(title, W - 160);
        const Rect dividerClip{40, 60, W, H - 70};
        Divider(frame, 92, {40, y}, 0, 40 + W - 85, dividerClip);
        const Rect textClip{40, 60, W - 50, H - 70};
        const Surface16 text = view.clipped(textClip);
        const uint16_t colour2 = uint16_t(g_settings.ProfileColor2), colour1 = uint16_t(g_settings.ProfileColor1);
        // Draws one text and, when it is being edited, its caret. True means that the offset has
        // moved to bring the text's end into view and the pass must be redone: with H 300 the clip
        // ends at 230, so a bottom at 250 adds 20.
        auto drawEdited = [&](const std::u16string& s16, Point at, uint16_t colour, bool edited) -> bool {
            UnicodeDrawStringBuf(text, W - 90, s16.c_str(), at, colour, false);
            if (!edited) return false;
            const Point c = UnicodeGetStringWrapEndXY(caret, s16.c_str(), W - 90);
            // At the caret's pen position on its line, as a typed "_" would stand.
            UnicodeRenderText(text, u"_", {at.x + c.x, at.y + c.y}, colour);
            const int32_t bottom = at.y + std::max(TextHeight(s16, W - 90), 18);
            if (bottom > textClip.bottom) {
                scrollOffset += bottom - textClip.bottom;
                return true;
            }
            return false;
        };
        if (drawEdited(secondText, {40, y + 44}, colour2, editing && own)) continue;
        y += 44 + TextHeight(secondText, W - 90);
        if (!firstText.empty()) {
            Divider(frame, 95, {40, y}, 9, 40 + W - 85, dividerClip);
            if (drawEdited(firstText, {40, y + 26}, colour1, editing && !own)) continue;
            y += 26 + TextHeight(firstText, W - 90);
        }
        // y + s is the content's end without scrolling. For an end at 400 and H 300 the range is
        // 180; at full scroll the content then ends at 220, ten pixels above the clip's bottom.
        scrollRange = std::max(0, y + s - H + 80);
        // The text may have become shorter, or the window taller, since the offset was set.
        if (scrollOffset > scrollRange) {
            scrollOffset = scrollRange;
            continue;
        }
        break;
    }
}

void CProfileGump::OnKillFocus() {
    editing = 0;
    Layout();
}

void CProfileGump::Draw(const Rect& dirty) { DrawMinimisableWindow(*this, dirty); }

bool CProfileGump::HitTest(int32_t px, int32_t py) {
    const int32_t w = minimised ? minimisedWidth : width, h = minimised ? minimisedHeight : height;
    return px >= 0 && py >= 0 && px < w && py < h;
}

void CProfileGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressX = px;
    pressY = py;
    pressed = 1;
    BringToFront(this, 1);
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
}

// The release after a second press restores a minimised window; otherwise a click on the player's
// own open profile begins the editing.
void CProfileGump::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    if (clickState == 2) {
        clickState = 0;
        if (minimised) Restore(this);
    } else if (!minimised && own && !editing) {
        // Focus is dropped before editing is set, because dropping it can run OnKillFocus, which
        // would clear the flag again.
        CGumpManager::KillFocus();
        CGumpManager::SetFocus(this);
        editing = 1;
        Layout();
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CProfileGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CProfileGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (pressed) Move(px - pressX, py - pressY);
}

// Maps the thumb's travel onto the scroll range: position 50 of 200 with a scroll range of 180
// gives offset 45. The product is taken in 64 bits so that it cannot overflow, and an unchanged
// offset skips the repaint.
void CProfileGump::OnThumbMoved(int32_t position, int32_t range, CThumbGump*) {
    const int32_t offset = range > 0 ? int32_t(int64_t(position) * scrollRange / range) : 0;
    if (offset == scrollOffset) return;
    scrollOffset = offset;
    Layout();
}

// Only the height changes. From 300, a request for 100 becomes 220 and dh is -80. Children below
// the middle of the old height follow the bottom edge, while the thumb stays and only the end of
// its travel shifts. Both dh and the middle must be taken before height is overwritten.
void CProfileGump::Resize(int32_t, int32_t newHeight, int32_t) {
    const int32_t maxHeight = std::max(g_frame.size.height, kProfileHeight);
    newHeight = std::clamp(newHeight, kMinHeight, maxHeight);
    const int32_t dh = newHeight - height, halfH = height / 2;
    for (CGump* c = firstChild; c; c = c->nextSibling) {
        if (c == thumb.get()) {
            static_cast<CThumbGump*>(c)->maxY += dh;
        } else if (c->y > halfH) {
            c->y += dh;
        }
    }
    height = newHeight;
    MakeFrame();
    Layout();
}

// Edits at the caret, an index from 0 to the text's size, then repaints. Keys do nothing until a
// click has begun the editing.
void CProfileGump::OnKey(uint32_t key) {
    if (!editing) return;
    std::u16string& text = EditText();
    caret = std::clamp(caret, 0, int32_t(text.size()));
    switch (key) {
        case InputControl::kBackspace:
            if (caret > 0) text.erase(size_t(--caret), 1);
            break;
        case InputControl::kTab:
            break;
        case InputControl::kEscape:
            CGumpManager::KillFocus();  // ends the editing through OnKillFocus
            return;
        case InputControl::kKeyEnd:
        case InputControl::kKeyDown:
            caret = int32_t(text.size());
            break;
        case InputControl::kKeyHome:
        case InputControl::kKeyUp:
            caret = 0;
            break;
        case InputControl::kKeyLeft:
            if (caret > 0) --caret;
            break;
        case InputControl::kKeyRight:
            if (caret < int32_t(text.size())) ++caret;
            break;
        case InputControl::kKeyDelete:
            if (caret < int32_t(text.size())) text.erase(size_t(caret), 1);
            break;
        default: {
            // Enter goes in as a unit of its own, past the test that shuts out values below 32.
            // Other units need a glyph in the current font.
            const bool insert = key == InputControl::kEnter || (key < 0xE000 && key >= 32 && UnicodeHasGlyph(char16_t(key)));
            // A received text may hold up to 1023 units; such a text can be shortened, but takes
            // no typing until it is below 511.
            if (insert && int32_t(text.size()) < kMaxTypedProfileUnits) {
                text.insert(size_t(caret), 1, char16_t(key));
                ++caret;
            }
            break;
        }
    }
    Layout();
}

// Returns 0, for nothing to send, unless the own text differs from its first state; a letter typed
// and erased again sends nothing. The text goes out as a count and its 16-bit units, without a
// terminator.
size_t CProfileGump::BuildUpdate(uint8_t* buffer, size_t capacity) const {
    if (!own || secondText == secondCopy) return 0;
    const std::u16string& text = secondText;
    PacketManager::MessageBuffer m(buffer, capacity);
    PacketManager::beginMessage(m, kProfileId);
    PacketManager::putByte(m, 1);
    PacketManager::putLong(m, serial);
    PacketManager::putShort(m, 1);
    PacketManager::putShort(m, uint16_t(text.size()));
    for (char16_t u : text) PacketManager::putShort(m, uint16_t(u));
    return PacketManager::messageLength(m);
}

void CProfileGump::OnClose() {
    if (!g_clientSock) return;
    // The text takes at most 1023 units, or 2046 bytes, which leaves 18 of the 2064 for the fields
    // before it.
    uint8_t message[16 + 2 * kProfileTextRoom];
    const size_t n = BuildUpdate(message, sizeof message);
    if (n) g_clientSock->sendPacket(message, n);
}

// ---- the sign ----

CSignGump::CSignGump(int32_t x_, int32_t y_, int32_t art, const std::string&, const std::string& secondText,
                     CObj* owner_)
    : CGump(x_, y_, nullptr, owner_, 1, 0, 0), text(secondText) {
    debugName = "sign gump";
    gumpArt = art;
    const Size s = GetGumpSize(art);
    width = rowPitch = s.width;
    height = s.height;
    // An art without a usable size ends the construction with no frame, and HitTest then misses
    // everywhere.
    if (s.empty() || s.width > 0xFFFF || s.height > 0xFFFF) return;
    RemakeBitmap(frames[0], uint16_t(s.width), uint16_t(s.height));
    DrawGump(CopyPixels, art, frames[0]->view(), {0, 0});
    const Rect r = GetGumpTextRect(art);
    // The text area's right edge is inclusive, hence the + 1: 20 to 119 is 100 pixels wide.
    FontManager::DrawstringBuf({r.left, r.top}, 1, 902, text.c_str(), r.right - r.left + 1, frames[0]->view(), 0, 0,
                               false);
}

// A pixel of 0 does not count, so only the painted shape of the art takes the mouse.
bool CSignGump::HitTest(int32_t px, int32_t py) {
    const Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    return f && px >= 0 && py >= 0 && px < f->width && py < f->height && f->row(py)[px] != 0;
}

void CSignGump::HandleLButtonDown(int32_t px, int32_t py) {
    BringToFront(this, 0);
    dragged = 1;
    grabX = px;
    grabY = py;
}

void CSignGump::HandleLButtonUp(int32_t, int32_t) {
    dragged = 0;
    MouseManager::ReleaseCaptureOf(this);
}

void CSignGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

// Moving by the distance from the grab point keeps that point of the window under the cursor.
void CSignGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (dragged) Move(px - grabX, py - grabY);
}
