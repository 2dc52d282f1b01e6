/*
 * Implements editable text and number fields as one template engine, with an 8-bit and a UTF-16
 * class supplying the glyph tests, measuring and drawing. A click takes the focus and places the
 * caret; OnKey then edits the value, scrolls the caret into view, redraws the bitmap and tells the
 * parent, in that order. Caret and scroll position are shared by these steps and are brought back
 * into range by ClampPositions. A hook put in front of the gump manager's own redraws a field that
 * loses the focus, and a double click can start picking a mobile whose serial becomes the field's
 * number.
 */
#include "controls/input_control_gump.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <vector>

#include "core/app/name_rules.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "gumps/gump_compose.h"
#include "input/mouse_manager.h"
#include "input/screen_messages.h"
#include "input/window_routing.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "world/obj.h"
#include "world/targeting.h"

namespace InputControl {
uint32_t DoubleClickTime() { return platform::GetDoubleClickTime(); }
void SetDoubleClickTime(uint32_t ms) { platform::SetDoubleClickTime(ms); }

namespace {
// Sits in front of the hooks that were installed before it. The other calls pass straight on to
// next, so next must be set before this object is installed; FocusLost alone is handled here
// first.
class FocusHooks final : public GumpManagerHooks {
  public:
    GumpManagerHooks* next = nullptr;
    std::vector<FocusLostHandler> handlers;

    void RedrawSpeechLine() override { next->RedrawSpeechLine(); }
    void RedrawStatusGump(CGump* status) override { next->RedrawStatusGump(status); }
    void RadarTick(CGump* radar) override { next->RadarTick(radar); }
    void InvalidateArea(const Rect& r) override { next->InvalidateArea(r); }
    Point MouseHotSpot() override { return next->MouseHotSpot(); }
    Size CursorSize() override { return next->CursorSize(); }
    FocusKind FocusKindOf(CGump* gump) override { return next->FocusKindOf(gump); }
    void KeyCaptured(CGump* gump, uint32_t virtualKey, uint32_t keyData) override {
        next->KeyCaptured(gump, virtualKey, keyData);
    }
    void FocusLost(CGump* gump) override {
        // Input fields end the chain here: the art goes back to its unfocused form and the redraw
        // drops the caret mark, without asking the handlers or next.
        if (gump && gump->IsInputControlGump()) {
            auto* c = static_cast<CInputControlGump*>(gump);
            if (c->gumpArt == kFocusArt) c->gumpArt = kUnfocusedArt;
            c->Redraw();
            return;
        }
        if (gump && gump->IsUnicodeInputControlGump()) {
            auto* c = static_cast<CUnicodeInputControlGump*>(gump);
            if (c->gumpArt == kFocusArt) c->gumpArt = kUnfocusedArt;
            c->Redraw();
            return;
        }
        // Handlers run in the order they were added, and the first to return true stops the
        // search. With no taker, the earlier hooks get the event.
        for (FocusLostHandler h : handlers)
            if (h(gump)) return;
        next->FocusLost(gump);
    }
};
FocusHooks g_focusHooks;
bool g_focusHooksInstalled = false;
}  // namespace

// Once only: a hook installed later chains to this one, so installing again would make a loop.
void InstallFocusHooks() {
    if (g_focusHooksInstalled) return;
    g_focusHooksInstalled = true;
    // Must be read before SetHooks, or next would point at this same object and each forwarded
    // call would recurse.
    g_focusHooks.next = &CGumpManager::Hooks();
    CGumpManager::SetHooks(&g_focusHooks);
}

// Also installs the hooks, so a handler works even before the first field exists. A null or
// already registered handler is ignored.
void AddFocusLostHandler(FocusLostHandler handler) {
    InstallFocusHooks();
    auto& hs = g_focusHooks.handlers;
    if (handler && std::find(hs.begin(), hs.end(), handler) == hs.end()) hs.push_back(handler);
}

uint16_t UnicodeHueColour(int32_t hue) {
    const HueManager::HueEntry* h = HueManager::Hue(hue);
    return h ? h->colours[1] : uint16_t(0x7FFF);
}
}  // namespace InputControl

using namespace InputControl;

namespace {

// The one field waiting for the player to pick a mobile.
GumpHandle g_pendingTarget;

bool IsAsciiAlnum(uint32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

template <typename CharT>
std::basic_string<CharT> Decimal(int64_t v) {
    // The longest value, INT64_MIN, takes 20 characters, so the conversion cannot run out of room.
    // to_chars writes no terminator, which is why the string is built from the two pointers.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::basic_string<CharT>(buf, r.ptr);
}

// Keeps a size within 16 bits, so the later casts to uint16_t for the bitmap lose nothing.
int32_t Clamp16(int32_t v) { return std::clamp(v, 0, 0xFFFF); }

}  // namespace

// ---- the shared engine ----

template <typename CharT, size_t Room>
BasicInputControl<CharT, Room>::BasicInputControl(int32_t x_, int32_t y_, int32_t width_, int32_t height_,
                                                  int32_t kind_, int32_t maxLength_, int32_t font_, int32_t colour_,
                                                  int32_t editable_, int32_t centred_) {
    debugName = "InputControl gump";
    x = normalX = minimisedX = x_;
    y = normalY = minimisedY = y_;
    width = rowPitch = Clamp16(width_);
    height = Clamp16(height_);
    frameCount = 1;
    frames.resize(1);
    if (width > 0 && height > 0) RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
    kind = uint8_t(kind_);
    maxLength = maxLength_;
    font = uint16_t(font_);
    colour = uint16_t(colour_);
    editable = editable_;
    centred = centred_;
    plainBackground = 1;
    // No Redraw in this constructor: drawing needs the font functions of the derived class, which
    // cannot be reached until its own constructor runs. The derived constructors therefore draw
    // the first picture.
    InstallFocusHooks();
    // The number 0 shows one digit, and the caret stands after it.
    caret_ = kind == kNumber ? 1 : 0;
}

template <typename CharT, size_t Room>
BasicInputControl<CharT, Room>::~BasicInputControl() = default;

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::OnClose() {
    // Releases the pending pick only if this field owns it, so closing one field does not cancel
    // another's.
    if (g_pendingTarget.get() == this) g_pendingTarget.reset();
}

// Copies at most kMaxChars characters and cuts the rest; null empties the text. The caret keeps
// its place unless the new text is too short for it. There is no redraw and no notification, so
// the caller does both where needed.
template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::SetText(const CharT* t) {
    int32_t n = 0;
    if (t)
        while (n < kMaxChars && t[n]) ++n;
    std::copy_n(t ? t : text_.data(), size_t(n), text_.data());
    text_[size_t(n)] = 0;
    length_ = n;
    ClampPositions();
}

// Gives the real value, even for a masked field; DisplayText is the one that puts asterisks in its
// place.
template <typename CharT, size_t Room>
typename BasicInputControl<CharT, Room>::String BasicInputControl<CharT, Room>::ShownValue() const {
    if (kind == kNumber) return Decimal<CharT>(number);
    return String(text_.data(), size_t(length_));
}

template <typename CharT, size_t Room>
typename BasicInputControl<CharT, Room>::String BasicInputControl<CharT, Room>::DisplayText() const {
    if (kind == kNumber) return Decimal<CharT>(number);
    // One asterisk per character keeps caret and scroll indexes valid for the masked text too.
    if (masked) return String(size_t(length_), CharT('*'));
    return String(text_.data(), size_t(length_));
}

// Keeps the caret within 0 to n, the first shown character before the end of the text, and the
// scroll start no later than the caret. If a text shrinks to 3 characters with the caret at 9 and
// the scroll start at 6, they become 3 and 2.
template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::ClampPositions() {
    const int32_t n = kind == kNumber ? int32_t(Decimal<CharT>(number).size()) : length_;
    caret_ = std::clamp(caret_, 0, n);
    scrollStart_ = std::clamp(scrollStart_, 0, std::max(0, n - 1));
    if (scrollStart_ > caret_) scrollStart_ = caret_;
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::SetCaret(int64_t c) {
    // Limited in 64 bits first, so that a huge argument cannot wrap when it is narrowed;
    // ClampPositions then applies the real length.
    caret_ = int32_t(std::clamp<int64_t>(c, 0, kMaxChars + 1));
    ClampPositions();
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::SetScrollStart(int64_t s) {
    scrollStart_ = int32_t(std::clamp<int64_t>(s, 0, kMaxChars));
    const int32_t n = kind == kNumber ? int32_t(Decimal<CharT>(number).size()) : length_;
    // The caret is not consulted here. A start beyond it lasts until the next ClampPositions,
    // which pulls it back to the caret.
    scrollStart_ = std::clamp(scrollStart_, 0, std::max(0, n - 1));
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::Notify() {
    if (!IsClosed() && parent) parent->OnChildClicked(this);
}

template <typename CharT, size_t Room>
bool BasicInputControl<CharT, Room>::HitTest(int32_t px, int32_t py) {
    const Bitmap16* f = frames.empty() ? nullptr : frames[0].get();
    return f && px >= 0 && py >= 0 && px < f->width && py < f->height;
}

// Advances the first shown character until the caret is in view (width - 12 of room).
template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::ScrollToCaret() {
    if (noScroll) return;
    ClampPositions();
    const String shown = DisplayText();
    const int32_t len = int32_t(shown.size());
    // Say 10 characters of 6 pixels fit and the caret is at 12 in a text of 12: characters 10 and
    // 11 give an excess of 12 pixels, and dropping two characters from the front uses it up. The
    // loop stops at len - 2, so the last two characters stay shown however wide they are.
    const int32_t n = CharsThatFit(shown.c_str() + scrollStart_, width - 12);
    if (caret_ < scrollStart_ + n) return;
    int64_t excess = 0;
    for (int32_t i = scrollStart_ + n; i < caret_ && i < len; ++i) excess += CharWidth(shown[size_t(i)]);
    while (excess > 0 && scrollStart_ < len - 2) excess -= CharWidth(shown[size_t(scrollStart_++)]);
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::PlaceCaretAt(int32_t px, int32_t py) {
    // Digits are added and removed at the end of a number, so a click cannot put the caret between
    // them.
    if (kind == kNumber) {
        caret_ = int32_t(Decimal<CharT>(number).size());
        return;
    }
    ClampPositions();
    const String shown = DisplayText();
    if (wrapping) {
        caret_ = CharsThatFitInBox(shown.c_str(), width - 6, {px - 1, py});
    } else {
        // The count starts at the first shown character, so the scroll start is added to get an
        // index into the whole text.
        caret_ = scrollStart_ + CharsThatFit(shown.c_str() + scrollStart_, px - 1);
    }
    ClampPositions();
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::HandleLButtonDown(int32_t px, int32_t py) {
    // The field's own state first: the parent's notifications may close the window.
    pressed = 1;
    // clickState is 0 when idle, 1 after a first press and 2 after a second one; the double click
    // itself is reported when the second press is released.
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
    grabX = px;
    grabY = py;
    if (CGump* p = parent) {
        BringToFront(p, CGumpManager::GetFocus() == p);
        p->OnControlClicked(this);
        // The parent may have closed this field in OnControlClicked; taking the focus or drawing
        // after that would act on a closed gump.
        if (IsClosed()) return;
    }
    if (editable && !disabled) {
        // The old focus is given up before this field takes it, and the redraw comes last so that
        // it shows the caret in its new place.
        CGumpManager::KillFocus();
        CGumpManager::SetFocus(this);
        PlaceCaretAt(px, py);
        Redraw();
    } else if (kind == kChoice && !disabled && parent) {
        parent->OnChoiceFieldClicked(this);
    }
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::HandleMouseIdle() {
    if (clickState != 1) return;
    // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
    // present count of 0x10 give 32.
    const uint32_t elapsed = platform::GetClock().TickCount() - firstClickTime;
    if (elapsed <= DoubleClickTime()) return;
    clickState = 0;
    // The button is still down after the double-click time, so its coming release must not count
    // as part of a click.
    if (pressed) ignoreRelease = 1;
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::HandleLButtonUp(int32_t, int32_t) {
    pressed = 0;
    MouseManager::ReleaseCaptureOf(this);
    if (ignoreRelease) {
        ignoreRelease = 0;
        clickState = 0;
        return;
    }
    // After a single click the state stays 1, waiting for a second press or for HandleMouseIdle to
    // let it expire.
    if (clickState != 2) return;
    clickState = 0;
    if (mobileTarget && !IsTargeting()) StartMobileTarget();
    // Starting the pick runs code outside this class, so the field and its parent are tested again
    // before the call.
    if (!IsClosed() && parent) parent->OnControlDoubleClicked(this);
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::HandleRButtonUp(int32_t px, int32_t py) {
    MouseManager::ReleaseCaptureOf(this);
    // The parent expects coordinates relative to itself, so the field's own position is added.
    if (parent) parent->HandleRButtonUp(px + x, py + y);
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::HandleMouseMove(int32_t, int32_t) {
    ResetCursor(0);
    // The flag limits the redraw to the moment the mouse enters, rather than one for each move.
    if (hovered) return;
    hovered = 1;
    if (hoverArt) Redraw();
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::HandleMouseMoveAway() {
    if (!hovered) return;
    hovered = 0;
    if (hoverArt) Redraw();
}

template <typename CharT, size_t Room>
bool BasicInputControl<CharT, Room>::Accepts(uint32_t ch) const {
    // Navigation keys arrive through the same number as characters; their range is refused before
    // the glyph test can take one for a letter.
    if (ch >= kNavBase && ch <= kNavBase + 0xFF) return false;
    if (!HasGlyph(ch)) return false;
    // A name takes what the name rules take: letters and the four marks, no digit.
    if (nameCharsOnly && (ch > 0xFF || IsInvalidNameChar(int(ch)))) return false;
    if (alphanumericOnly && !IsAsciiAlnum(ch)) return false;
    // Besides the field's own limit this keeps the buffer's: InsertChar does not check for room
    // and relies on this test.
    return length_ < std::min(maxLength, kMaxChars);
}

// Backspace as the table has it, without the redraw and the notification.
template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::Backspace() {
    if (kind == kNumber) {
        // Dividing drops the last digit, wherever the caret is: 45 becomes 4, and 7 becomes 0. The
        // caret does not go below 1 because 0 still shows one digit.
        if (number != 0) number /= 10;
        if (caret_ > 1) --caret_;
    } else {
        if (caret_ > 0) {
            const int32_t at = std::min(caret_, length_) - 1;
            // Moves the tail down together with its terminator. With "abcd" and the caret at 2,
            // the b goes, leaving "acd" and the caret at 1.
            std::copy(text_.begin() + at + 1, text_.begin() + length_ + 1, text_.begin() + at);
            --length_;
            --caret_;
        }
    }
    // Scrolls back by a block rather than one character, so some text before the caret comes into
    // view.
    if (caret_ < scrollStart_) scrollStart_ = std::max(0, scrollStart_ - kScrollBack);
    ClampPositions();
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::InsertChar(CharT ch) {
    ClampPositions();
    // Copied from the back because source and target overlap. The terminator moves too, so the
    // buffer needs length_ + 2 places before the call.
    std::copy_backward(text_.begin() + caret_, text_.begin() + length_ + 1, text_.begin() + length_ + 2);
    text_[size_t(caret_)] = ch;
    ++length_;
    ++caret_;
}

// Handles navigation and editing keys first and takes what remains as a digit or character. A
// change is redrawn before Notify, which comes last because the parent may react by closing the
// field.
template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::OnKey(uint32_t key) {
    if (disabled) return;
    const bool textKind = kind == kText;
    const int32_t valueLength = kind == kNumber ? int32_t(Decimal<CharT>(number).size()) : length_;
    switch (key) {
        case kBackspace:
        case kKeyDelete:
            if (kind != kNumber) {
                if (length_ == 0) return;
                if (key == kKeyDelete) {
                    if (caret_ >= length_) return;
                    // Delete is a step right followed by a backspace: in "abc" with the caret at 1
                    // it steps to 2, removes the b and ends at 1 again. A number skips this, so
                    // there both keys drop the last digit.
                    ++caret_;
                }
            }
            Backspace();
            Redraw();
            Notify();
            return;
        case kTab:
            // The parent's answer to Tab, Enter or Escape may close the window, so these cases
            // return without touching the field again.
            if (parent) parent->OnTab();
            return;
        case kEnter:
            if (parent) parent->OnOK();
            return;
        case kEscape:
            if (parent) parent->OnCancel();
            return;
        case kKeyEnd:
            // End works for numbers as well, which is why valueLength counts the digits there;
            // Home, Left and Right are for text fields alone.
            caret_ = valueLength;
            ScrollToCaret();
            Redraw();
            return;
        case kKeyHome:
            if (!textKind) return;
            caret_ = scrollStart_ = 0;
            Redraw();
            return;
        case kKeyLeft:
            if (!textKind) return;
            if (caret_ > 0) --caret_;
            if (caret_ < scrollStart_) scrollStart_ = std::max(0, scrollStart_ - kScrollBack);
            Redraw();
            return;
        case kKeyRight:
            if (!textKind) return;
            if (caret_ < length_) ++caret_;
            ScrollToCaret();
            Redraw();
            return;
        default:
            break;
    }
    if (key >= kNavBase && key <= kNavBase + 0xFF) return;  // Up, Down and the rest do nothing
    if (kind == kNumber) {
        if (key < '0' || key > '9') return;
        // The owner may have written any value: refuse the digit before number x 10 could overflow.
        const int64_t digit = int64_t(key - '0');
        if (number > (INT64_MAX - digit) / 10 || number < INT64_MIN / 10) return;
        const int64_t next = number * 10 + digit;
        // For a number maxLength is the greatest value, not a count of digits: with a limit of
        // 500, typing 1 after 50 would make 501 and is refused.
        if (next > maxLength) return;
        number = next;
        // A digit typed over 0 replaces it, so the caret goes from 1 to 2 and ClampPositions
        // brings it back to 1.
        ++caret_;
        ClampPositions();
        Redraw();
        Notify();
        return;
    }
    if (!Accepts(key)) return;
    InsertChar(CharT(key));
    if (wrapping || noScroll) {
        // The caret mark must still fit: measure the text with it, and take the character out
        // again when the field would overflow.
        const String probe = DisplayText() + CharT('_');
        const bool over =
            wrapping ? WrappedHeight(probe.c_str(), width - 6) >= height : LineWidth(probe.c_str()) >= width - 6;
        if (over) {
            // The caret stands just after the new character, so a backspace removes exactly that
            // one. It also redraws and notifies, so the parent hears from the field even though
            // the text is unchanged.
            OnKey(kBackspace);
            return;
        }
    }
    ScrollToCaret();
    Redraw();
    Notify();
}

// Picks one art by rank: selected, hovered, empty, disabled, then the normal one. A state whose
// art is 0 falls through to the next, except disabled, which is used as it is. A plain background
// stops after the clearing.
template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::DrawBackground(Bitmap16& frame) {
    int32_t art = gumpArt;
    if (selected && selectedArt)
        art = selectedArt;
    else if (hovered && hoverArt)
        art = hoverArt;
    else if (length_ == 0 && emptyArt)
        art = emptyArt;
    else if (disabled)
        art = disabledArt;
    ClearPixels(frame);
    if (plainBackground) return;
    if (stretchBackground)
        DrawGumpBar(art, frame);
    else
        DrawGump(CopyPixels, art, frame.view(), {0, 0});
}

template <typename CharT, size_t Room>
void BasicInputControl<CharT, Room>::Redraw() {
    Bitmap16* frame = frames.empty() ? nullptr : frames[0].get();
    if (!frame) return;
    // The owner may have changed the number directly since the last call, so the positions are
    // checked before they are used as indexes.
    ClampPositions();
    DrawBackground(*frame);
    const int32_t hue = TextHue();
    // Text goes through this clipped surface and cannot run into the margins; the drop arrows and
    // extras use the full frame.
    Surface16 s = frame->view().clipped({marginX, marginY, width - marginX, height - marginY});
    const bool focus = HasFocus();
    const String shown = DisplayText();
    // Points into shown, which must therefore live until the drawing is done.
    const CharT* from = shown.c_str() + std::min<size_t>(size_t(scrollStart_), shown.size());
    const Point left{marginX, marginY};
    const String caretMark(1, CharT('_'));
    auto drawCaret = [&](Point at) { DrawLine(s, {at.x, at.y + 2}, caretMark.c_str(), kCaretHue); };

    if (kind == kNumber) {
        if (focus) {
            DrawLine(s, left, from, hue);
            // The width of the text between the scroll start and the caret gives the caret's x
            // position.
            const String before(from, size_t(std::max(0, caret_ - scrollStart_)));
            drawCaret({marginX + LineWidth(before.c_str()), marginY});
        } else if (centred) {
            // Centring applies only without the focus. While the number is edited it is drawn from
            // the left, where the caret's position is measured.
            DrawLine(s, {(width - LineWidth(shown.c_str())) / 2, marginY}, shown.c_str(), hue);
        } else {
            DrawLine(s, left, shown.c_str(), hue);
        }
    } else if (focus) {
        if (wrapping && !masked) {
            DrawWrapped(s, left, width - 2 * marginX, shown.c_str(), hue);
            // In wrapped text the caret can be on a later row, so its place comes from the
            // wrapping itself, with the same width as the drawing above.
            const Point end = WrapEnd(shown.c_str(), caret_, width - 2 * marginX);
            drawCaret({marginX + end.x, marginY + end.y});
        } else {
            DrawLine(s, left, from, hue);
            const String before(from, size_t(std::max(0, caret_ - scrollStart_)));
            drawCaret({marginX + LineWidth(before.c_str()), marginY});
        }
    } else if (masked) {
        DrawLine(s, left, from, hue);
    } else if (centred) {
        // With a width of 100 and margins of 4, a text 60 wide fits and starts at 20; one 95 wide
        // needs 103 and is drawn from the left with an ellipsis.
        const int32_t w = LineWidth(shown.c_str());
        if (w + 2 * marginX < width)
            DrawLine(s, {(width - w) / 2, marginY}, shown.c_str(), hue);
        else
            DrawEllipsis(s, left, shown.c_str(), hue);
        // Centred fields carry a drop arrow at the right edge unless disabled; its art and offset
        // follow the field's art.
        if (!disabled) {
            const Surface16 all = frame->view();
            if (gumpArt == kDropFieldArt)
                DrawGump(CopyPixels, kDropArrowArt, all, {width - marginX - 11, marginY + 2});
            else if (gumpArt == kWideDropFieldArt)
                DrawGump(CopyPixels, kDropArrowArt, all, {width - marginX - 15, marginY + 2});
            else
                DrawGump(CopyPixels, kSmallDropArrowArt, all, {width - marginX - 9, 1});
        }
    } else if (wrapping) {
        DrawWrapped(s, left, width - 2 * marginX, shown.c_str(), hue);
    } else {
        DrawLine(s, left, from, hue);
    }
    // Comes after background and text, so what a derived class adds lies on top.
    DrawExtras(*frame);
}

// The member definitions are in this source file, so the two forms in use are instantiated here
// for other files to link to.
template class BasicInputControl<char, kTextRoom8>;
template class BasicInputControl<char16_t, kTextRoom16>;

// ---- the 8-bit field ----

namespace {
// Rows from a line's top to the 8-bit font's base row, from "Aq".
int32_t BaseLineOf(int64_t font) {
    // DrawLine and DrawEllipsis get the top of a line while the font library wants its base row;
    // this is the distance between them, or 0 if the font cannot be measured.
    const auto info = FontManager::CalcInfo(font, "Aq");
    return info ? info->baseLine : 0;
}
}  // namespace

CInputControlGump::CInputControlGump(int32_t x_, int32_t y_, int32_t, int32_t width_, int32_t height_, int32_t kind_,
                                     int32_t maxLength_, int32_t font_, int32_t colour_, int32_t editable_,
                                     int32_t centred_, int32_t stretch)
    : BasicInputControl(x_, y_, width_, height_, kind_, maxLength_, font_, colour_, editable_, centred_) {
    stretchBackground = stretch != 0;
    // By now the 8-bit font functions are in place, so this draws the first picture.
    Redraw();
}

// Builds a field sized by its art, one row taller. A width of 0 takes the art's own width; any
// other width also turns on stretching. The caller receives a newly allocated gump.
CInputControlGump* CInputControlGump::FromArt(int32_t x_, int32_t y_, int32_t, int32_t art, int32_t disabledArt_,
                                              int32_t kind_, int32_t maxLength_, int32_t font_, int32_t colour_,
                                              int32_t editable_, int32_t centred_, int32_t width_) {
    const Size s = GetGumpSize(art);
    const int32_t w = width_ != 0 ? width_ : s.width;
    auto* c = new CInputControlGump(x_, y_, 0, w, s.height + 1, kind_, maxLength_, font_, colour_, editable_, centred_,
                                    width_ != 0);
    c->gumpArt = art;
    c->disabledArt = disabledArt_;
    c->plainBackground = 0;
    // The constructor drew a plain background, since the art was not yet set; this second redraw
    // shows it.
    c->Redraw();
    return c;
}

bool CInputControlGump::HasGlyph(uint32_t ch) const { return ch <= 255 && FontManager::HasGlyph(font, int32_t(ch)); }
// The cast keeps characters above 127 from becoming negative glyph numbers where char is signed.
int32_t CInputControlGump::CharWidth(char ch) const { return FontManager::GetCharWidth(font, uint8_t(ch)); }
int32_t CInputControlGump::CharsThatFit(const char* t, int32_t w) const {
    return FontManager::CharsThatFit(font, t, w);
}
int32_t CInputControlGump::CharsThatFitInBox(const char* t, int32_t w, Size box) const {
    return FontManager::CharsThatFitInBox(font, t, w, box);
}
int32_t CInputControlGump::WrappedHeight(const char* t, int32_t w) const {
    const auto info = FontManager::CalcInfoWrap(font, t, w, 0);
    return info ? info->totalHeight : 0;
}
int32_t CInputControlGump::LineWidth(const char* t) const {
    const auto info = FontManager::CalcInfo(font, t);
    return info ? info->size.width : 0;
}
void CInputControlGump::DrawLine(Surface16& s, Point p, const char* t, int32_t hue) const {
    FontManager::DrawString({p.x, p.y + BaseLineOf(font)}, font, hue, t, s);
}
void CInputControlGump::DrawWrapped(Surface16& s, Point p, int32_t w, const char* t, int32_t hue) const {
    FontManager::DrawstringBuf(p, font, hue, t, w, s, 0, 0, false);
}
void CInputControlGump::DrawEllipsis(Surface16& s, Point p, const char* t, int32_t hue) const {
    FontManager::DrawStringBufEllips({p.x, p.y + BaseLineOf(font)}, font, hue, t, s);
}
Point CInputControlGump::WrapEnd(const char* t, int32_t count, int32_t w) const {
    return FontManager::GetStringWrapEndXY(font, count, t, w);
}

// Null when no field is waiting, when the waiting one is gone, or when it is a UTF-16 field, which
// has another type.
CInputControlGump* CInputControlGump::PendingTarget() {
    CGump* g = g_pendingTarget.get();
    return g && g->IsInputControlGump() ? static_cast<CInputControlGump*>(g) : nullptr;
}

CInputControlGump* CInputControlGump::WaitingForName() {
    CGump* g = NameWaitingField();
    return g && g->IsInputControlGump() ? static_cast<CInputControlGump*>(g) : nullptr;
}
void CInputControlGump::ClearWaitingForName() { SetNameWaitingField(nullptr); }

void CInputControlGump::StartMobileTarget() {
    ShowSystemLine("Select a player.");
    // Stored before target mode begins so that the reply can find its field. A handle is used
    // because the field may close while the player is still choosing.
    g_pendingTarget = GumpHandle(this);
    CurrentTargetRequest().type = 2;
    SetTargetReply(&CInputControlGump::OnTargetPicked);
    EnterTargetMode();
}

void CInputControlGump::OnTargetPicked(CDrawItem* picked) {
    CInputControlGump* field = PendingTarget();
    // Cleared at once, whatever was picked, so one pick serves one field.
    g_pendingTarget.reset();
    // Every mobile is a dynamic object (CMobile derives from the item class).
    CItemObj* mobile = picked && picked->IsMobile() && picked->IsObj() ? static_cast<CItemObj*>(picked) : nullptr;
    if (mobile && field) {
        const uint32_t serial = mobile->serial;
        // The serial is kept as the number while the text holds a placeholder, so the field has
        // both a value to use and something to show.
        field->number = serial;
        field->SetText("(mobile)");
        field->Redraw();
        field->Notify();
        if (g_clientSock) {
            uint8_t message[16];
            // The name is asked for only with a connection and a message of non-zero length; the
            // field is then recorded as the one waiting for it.
            const size_t n = PacketManager::buildMobileName(message, sizeof message, serial);
            if (n) g_clientSock->sendPacket(message, n);
        }
        SetNameWaitingField(field);
    } else {
        ShowSystemLine("Not a mobile.");
    }
    // Both outcomes end here, so a wrong pick also leaves target mode and the player must
    // double-click again to retry.
    SetTargetReply(nullptr);
    LeaveTargetMode();
}

// ---- the hover variant ----

CHoverInputControlGump::CHoverInputControlGump(int32_t x_, int32_t y_, int32_t u, int32_t width_, int32_t height_,
                                               int32_t kind_, int32_t maxLength_, int32_t font_, int32_t colour_,
                                               int32_t editable_, int32_t centred_, int32_t stretch)
    : CInputControlGump(x_, y_, u, width_, height_, kind_, maxLength_, font_, colour_, editable_, centred_, stretch) {
    iconArt = -1;
    // The base constructor has already drawn, but with the base versions of the drawing functions;
    // this redraw is the first to use the frame, hues and icon of this class.
    Redraw();
}

void CHoverInputControlGump::HandleMouseMove(int32_t, int32_t) {
    ResetCursor(0);
    if (hovered) return;
    hovered = 1;
    // Unlike the shared version, a hover colour alone is enough reason to redraw.
    if (hoverArt || hoverColour) Redraw();
}

void CHoverInputControlGump::HandleMouseMoveAway() {
    if (!hovered) return;
    hovered = 0;
    if (hoverArt || hoverColour) Redraw();
}

void CHoverInputControlGump::DrawBackground(Bitmap16& frame) {
    // The frame is composed once and its pixels are kept; later redraws copy them as long as the
    // bitmap's size is the same. The cache does not depend on selection or hover, so those states
    // show through the text hue instead.
    if (frame.width == backgroundWidth_ && frame.height == backgroundHeight_ &&
        background_.size() == frame.pixels.size() && !background_.empty()) {
        std::copy(background_.begin(), background_.end(), frame.pixels.begin());
        return;
    }
    ClearPixels(frame);
    DrawGumpFrame(kHoverFrameArt, frame, true);
    background_ = frame.pixels;
    backgroundWidth_ = frame.width;
    backgroundHeight_ = frame.height;
}

// Selection outranks hover, and a colour of 0 means none is set, so the next one applies.
int32_t CHoverInputControlGump::TextHue() const {
    if (selected && selectedColour) return selectedColour;
    if (hovered && hoverColour) return hoverColour;
    return colour;
}

void CHoverInputControlGump::DrawExtras(Bitmap16& frame) {
    if (iconArt < 0) return;
    const Size s = GetGumpSize(iconArt);
    // The icon keeps 3 pixels from the right edge: in a field 120 wide, an icon 16 wide starts at
    // 101.
    DrawGump(CopyPixels, iconArt, frame.view(), {width - s.width - 3, 2});
}

// ---- the UTF-16 field ----

CUnicodeInputControlGump::CUnicodeInputControlGump(int32_t x_, int32_t y_, int32_t, int32_t width_, int32_t height_,
                                                   int32_t kind_, int32_t maxLength_, int32_t font_, int32_t colour_,
                                                   int32_t editable_, int32_t centred_, int32_t stretch)
    : BasicInputControl(x_, y_, width_, height_, kind_, maxLength_, font_, colour_, editable_, centred_) {
    stretchBackground = stretch != 0;
    Redraw();
}

// The unicode engine's font is global state: each call sets the field's own first.
void CUnicodeInputControlGump::SelectFont() const { UnicodeSetFont(font); }

bool CUnicodeInputControlGump::HasGlyph(uint32_t ch) const {
    SelectFont();
    // A character must fit in one UTF-16 unit, so the cast loses nothing; 0 is refused because it
    // would end the text.
    return ch <= 0xFFFF && ch != 0 && UnicodeHasGlyph(char16_t(ch));
}
int32_t CUnicodeInputControlGump::CharWidth(char16_t ch) const {
    SelectFont();
    return UnicodeGetCharWidth(ch);
}
int32_t CUnicodeInputControlGump::CharsThatFit(const char16_t* t, int32_t w) const {
    SelectFont();
    return UnicodeCharsThatFit(t, w);
}
int32_t CUnicodeInputControlGump::CharsThatFitInBox(const char16_t* t, int32_t w, Size box) const {
    SelectFont();
    // The box carries the clicked point, x as its width and y as its height, as PlaceCaretAt
    // passes it.
    return UnicodeCharsThatFitInBox(t, w, box.width, box.height);
}
int32_t CUnicodeInputControlGump::WrappedHeight(const char16_t* t, int32_t w) const {
    SelectFont();
    UnicodeTextInfo info;
    return UnicodeCalcInfoWrap(t, w, &info) ? info.height : 0;
}
int32_t CUnicodeInputControlGump::LineWidth(const char16_t* t) const {
    SelectFont();
    return UnicodeCalcInfo(t).width;
}
void CUnicodeInputControlGump::DrawLine(Surface16& s, Point p, const char16_t* t, int32_t hue) const {
    SelectFont();
    // This renderer takes a pixel colour rather than a hue number, hence the conversion; the
    // position goes in without the base-row shift of the 8-bit field.
    UnicodeRenderText(s, t, p, UnicodeHueColour(hue));
}
void CUnicodeInputControlGump::DrawWrapped(Surface16& s, Point p, int32_t w, const char16_t* t, int32_t hue) const {
    SelectFont();
    UnicodeDrawStringBuf(s, w, t, p, UnicodeHueColour(hue), false);
}
void CUnicodeInputControlGump::DrawEllipsis(Surface16& s, Point p, const char16_t* t, int32_t hue) const {
    // The cut line goes through the 8-bit font of the same number, as the text library offers it.
    FontManager::DrawUnicodeStringBufEllips({p.x, p.y + BaseLineOf(font)}, font, hue, t, s);
}
Point CUnicodeInputControlGump::WrapEnd(const char16_t* t, int32_t count, int32_t w) const {
    SelectFont();
    return UnicodeGetStringWrapEndXY(count, t, w);
}
