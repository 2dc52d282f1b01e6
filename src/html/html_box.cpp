/*
 * Shows an HTMLDocument in a framed, scrollable box and edits the text of its first run. SetRect
 * makes the frame and SetHTML the document, in either order, since Redraw does nothing without a
 * frame and skips the text without a document. Mouse and key handlers change caret, selectionEnd
 * or scrollY and then call Redraw, which repaints the picture and works out contentHeight again.
 * ScrollToCaret comes after that, because it clamps to the new contentHeight. Caret and
 * selectionEnd are indexes into the first run, with -1 for none.
 */
#include "html/html_box.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "core/app/no_coverage.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/main_window.h"
#include "core/gfx/unicode_font.h"
#include "controls/input_control_gump.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "html/web_browser.h"

namespace {

using namespace InputControl;
constexpr uint32_t kKeyEscape = 27, kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyInsert = 0xE02D;

HTMLBox::BrowserOpener g_opener = nullptr;

int OpenBrowser(const std::string& url) { return g_opener ? g_opener(url) : OpenWebBrowser(url); }

// The address in 8 bits, or false when a unit would not survive the narrowing (at or above 0x80:
// U+012F would become "/") or is a control unit.
bool NarrowAddress(const std::u16string& url, std::string& out) {
    out.clear();
    for (char16_t u : url) {
        if (u >= 0x80 || u < 0x20 || u == 0x7f) return false;
        out.push_back(static_cast<char>(u));
    }
    return true;
}

}  // namespace

std::u16string& HTMLBox::Clipboard() {
    static std::u16string clipboard;
    return clipboard;
}

void HTMLBox::SetBrowserOpener(BrowserOpener opener) { g_opener = opener; }

// The flags pick the first frame art and the others follow it by number. scrollBar is a plain
// pointer made with this box as its parent; nothing in this class deletes it.
HTMLBox::HTMLBox(CGump* parent_, int32_t value_, int32_t flags_, int32_t tabToParent_)
    : ChatControl(parent_), value(value_), tabToParent(tabToParent_), flags(flags_) {
    debugName = "HTMLBox";
    const int32_t base =
        (flags & (HTMLBoxFlag::kOneLine | HTMLBoxFlag::kFrame3000)) ? HTMLBoxArt::kFrameA : HTMLBoxArt::kFrameB;
    for (size_t i = 0; i < frameArt.size(); ++i) frameArt[i] = base + int32_t(i);
    if (!(flags & HTMLBoxFlag::kNoScrollBar)) scrollBar = new ChatScrollBar(this);
}

HTMLBox::~HTMLBox() = default;

// The view points into the document's own string, so it must not be kept across ReplaceFirstRun or
// SetHTML.
std::u16string_view HTMLBox::EditedText() const {
    if (!document || document->runs().empty()) return {};
    return document->runs().front()->text;
}

void HTMLBox::SetRect(int32_t px, int32_t py, int32_t w, int32_t h) {
    x = normalX = px;
    y = normalY = py;
    NewFrame(w, h);
    if (flags & HTMLBoxFlag::kNoFrame) {
        textRect = {0, 0, width, height};
    } else {
        const int32_t side = GetGumpSize(frameArt[3]).width, top = GetGumpSize(frameArt[1]).height;
        // A framed 200 x 100 box with side 10 and top 8 gets the text area 10, 8 to 190, 92. A
        // scroll bar 15 wide then moves the right edge to 175 and stands at x 185, y 0, over the
        // full height of 100.
        textRect = {side, top, width - side, height - top};
    }
    if (scrollBar) {
        textRect.right -= GetGumpSize(HTMLBoxArt::kScrollBarWidth).width;
        if (textRect.height() > 0)
            scrollBar->SetRect(textRect.right + GetGumpSize(frameArt[3]).width,
                               textRect.top - GetGumpSize(frameArt[1]).height, height);
    }
    Redraw();
}

void HTMLBox::SetRectFrom(const HTMLBox& drawn, int32_t px, int32_t py) {
    const Bitmap16* picture = drawn.frames.empty() ? nullptr : drawn.frames[0].get();
    // The text itself is not compared, so the caller must know that it is the same. The picture's
    // size is checked against drawn's fields, which makes the pixel copy below fit the new frame.
    const bool same = picture && !picture->pixels.empty() && picture->width == drawn.width &&
                      picture->height == drawn.height && document && drawn.document &&
                      document->links().empty() && drawn.document->links().empty() && flags == drawn.flags &&
                      highlighted == drawn.highlighted && scrollY == drawn.scrollY && caret == drawn.caret &&
                      selectionEnd == drawn.selectionEnd && !scrollBar && !drawn.scrollBar;
    if (!same) return SetRect(px, py, drawn.width, drawn.height);
    x = normalX = px;
    y = normalY = py;
    Bitmap16& frame = NewFrame(drawn.width, drawn.height);
    std::copy(picture->pixels.begin(), picture->pixels.end(), frame.pixels.begin());
    // Redraw is skipped on this path, so the two values that layout would have set are taken over
    // as well.
    textRect = drawn.textRect;
    contentHeight = drawn.contentHeight;
}

// Caret and selectionEnd keep their values over a new document, so after a shorter text they can
// lie past its end; InsertText and DeleteSelection test for that.
void HTMLBox::SetHTML(std::u16string_view text) {
    document = std::make_unique<HTMLDocument>(text, static_cast<uint32_t>(flags));
    contentHeight = 100;
    scrollY = 0;
    if (scrollBar) scrollBar->SetPosition(0, 100);
    Redraw();
}

void HTMLBox::SetThumb() {
    if (scrollBar) scrollBar->SetPosition(scrollY, contentHeight);
}

// The order matters: the frame is painted first, the text goes over it, and the highlight inverts
// the finished pixels.
void HTMLBox::Redraw() {
    if (frames.empty() || !frames[0] || frames[0]->pixels.empty()) return;
    Bitmap16& frame = *frames[0];
    if (!(flags & HTMLBoxFlag::kNoFrame)) {
        const int32_t bar = scrollBar ? GetGumpSize(HTMLBoxArt::kScrollBarWidth).width : 0;
        PaintClearedShared(frame, frameArt, width - bar, height);
    }
    if (document) {
        const int32_t laidOut = document->Render(frame.view(), &textRect, scrollY, caret, selectionEnd,
                                                 (flags & HTMLBoxFlag::kNoFrame) != 0);
        // Despite its name this is the furthest scroll position, not a height: 300 laid out in a
        // text area from 8 to 92 gives 216. It is at least 1, so the scroll bar never gets a range
        // of 0.
        contentHeight = std::max(1, laidOut + textRect.top - textRect.bottom);
    }
    SetThumb();
    if (highlighted) InvertRect(textRect);
}

namespace {

// r lies inside the frame.
MV_NO_COVERAGE void InvertPixels(Bitmap16& frame, const Rect& r, uint16_t mask) {
    for (int32_t py = r.top; py < r.bottom; ++py) {
        uint16_t* row = frame.row(py);
        // Pixel 0 is left out when the box is drawn, so it turns into 1 and stays visible. With
        // the mask 0x7fff, 0x001f becomes 0x7fe0. A second pass does not restore the picture,
        // since 0 goes to 1 and then to 0x7ffe; only a Redraw does.
        for (int32_t px = r.left; px < r.right; ++px) row[px] = row[px] == 0 ? 1 : uint16_t(~row[px] & mask);
    }
}

}  // namespace

void HTMLBox::InvertRect(const Rect& rect) {
    if (frames.empty() || !frames[0]) return;
    Bitmap16& frame = *frames[0];
    InvertPixels(frame, rect.intersect({0, 0, frame.width, frame.height}), GraphicManager::uses565() ? 0xffff : 0x7fff);
}

void HTMLBox::Draw(const Rect& dirty) {
    // The buffer goes on screen with pixel 0 left out; hit tests still count it as solid.
    seeThroughBlit_ = true;
    CGump::Draw(dirty);
    seeThroughBlit_ = false;
}

// ---- mouse --------------------------------------------------------------------------------------

void HTMLBox::ClearPlaceholder() {
    // Works once: the flag starts at 1, and the first press or drag in the text of an editable box
    // empties the first run. Keys do not come through here, and SetHTML leaves the flag alone, so
    // a text meant to survive the first click needs placeholderShown set to 0.
    if (!placeholderShown) return;
    placeholderShown = 0;
    if (document) document->ReplaceFirstRun(std::u16string());
}

void HTMLBox::TakeFocus() {
    // A drag calls this on each move; without the test the box would kill and retake its own focus
    // every time.
    if (CGumpManager::GetFocus() == this) return;
    CGumpManager::KillFocus();
    CGumpManager::SetFocus(this);
}

void HTMLBox::HandleLButtonDown(int32_t px, int32_t py) {
    // The press keeps the capture it took, so that its release comes back to this box (a link is
    // followed on the release, a selection dragged while the button is held); the release lets
    // it go.
    const bool inText = textRect.contains({px, py});
    if (Editable() && inText) {
        ClearPlaceholder();
        const int32_t index = document ? document->CharIndexAt(px, py, &textRect, scrollY) : -1;
        // A press that hits no character leaves the old caret where it was.
        if (index >= 0) caret = selectionEnd = index;
        Redraw();
        TakeFocus();
    }
    if ((flags & HTMLBoxFlag::kClickCommand) && inText && parent) {
        // The value is stored before the command is sent, so that the parent's handler can tell
        // which box was clicked.
        parent->buttonValue = value;
        BtnSendCommand(parent);
    }
    if (ChatParent()) ForwardLButtonDown(px, py);
}

void HTMLBox::HandleMouseDrag(int32_t px, int32_t py) {
    if (!Editable() || !textRect.contains({px, py})) return;
    ClearPlaceholder();
    const int32_t index = document ? document->CharIndexAt(px, py, &textRect, scrollY) : -1;
    // The caret stays as the anchor and only selectionEnd follows the mouse, so selectionEnd may
    // be the smaller one. No selection starts without a caret.
    if (index >= 0 && caret >= 0) selectionEnd = index;
    Redraw();
    TakeFocus();
}

// A result of 1 hands the address to the messenger unchanged. Any other result needs an address
// that passes both NarrowAddress and IsSafeWebAddress; otherwise only a warning is logged.
void HTMLBox::FollowLink(const std::u16string& url, int32_t result) {
    caret = selectionEnd = -1;
    if (result == 1) {
        CGumpManager::MessengerSendCommand(kHTMLBoxLinkCommand, url);
        return;
    }
    std::string narrow;
    if (!NarrowAddress(url, narrow) || !IsSafeWebAddress(narrow)) {
        MVReport::warning("HTMLBox: a link to an address that is not a plain web address was not opened");
        return;
    }
    EnsureWindowed();
    OpenBrowser(narrow);
}

void HTMLBox::HandleLButtonUp(int32_t px, int32_t py) {
    if (document && !(flags & (HTMLBoxFlag::kPlainText | HTMLBoxFlag::kLinksOff))) {
        std::u16string url;
        const int32_t result = document->LinkAt(px, py, url);
        // A negative result means no link at this point. With an address the result is the kind of
        // link; with an empty address it is the scroll position of a name on the page, cut to
        // contentHeight.
        if (result >= 0) {
            if (!url.empty()) {
                FollowLink(url, result);
            } else {
                scrollY = std::min(result, contentHeight);
            }
            Redraw();
        }
    }
    CGumpManager::Mouse().ReleaseCaptureOf(this);
    if (ChatParent()) ForwardLButtonUp(px, py);
}

// ---- scrolling ----------------------------------------------------------------------------------

void HTMLBox::OnScrollTo(int32_t position, int32_t range, ChatScrollBar*) {
    if (contentHeight > 0 && range > 0) {
        // Scales the thumb to the text: position 50 of range 100 with contentHeight 216 gives 108.
        // The product is formed in 64 bits because two 32-bit values can overflow.
        const int64_t to = int64_t(position) * contentHeight / range;
        scrollY = static_cast<int32_t>(std::clamp<int64_t>(to, 0, contentHeight));
    }
    SetThumb();
    Redraw();
}

void HTMLBox::OnScrollStep(int32_t down, ChatScrollBar*) {
    // Near an end the step is cut short: 210 + 18 becomes 216 when contentHeight is 216. At the
    // end itself nothing changes and the redraw is saved.
    const int32_t to = std::clamp(scrollY + (down ? kHTMLBoxScrollStep : -kHTMLBoxScrollStep), 0, contentHeight);
    if (to == scrollY) return;
    scrollY = to;
    SetThumb();
    Redraw();
}

// Follows selectionEnd, the end that moves while a selection grows. The view shifts by just the
// part that sticks out: a line ending 12 below the text area adds 12 to scrollY.
void HTMLBox::ScrollToCaret() {
    Point at;
    if (!document || !document->CaretPosition(selectionEnd, at, &textRect, scrollY)) return;
    int32_t to = scrollY;
    const int32_t top = textRect.top + document->topMargin;
    const int32_t bottom = at.y + kHtmlLineHeight + document->bottomMargin;
    if (at.y < top)
        to -= top - at.y;
    else if (bottom > textRect.bottom)
        to += bottom - textRect.bottom;
    to = std::clamp(to, 0, contentHeight);
    if (to == scrollY) return;
    scrollY = to;
    SetThumb();
    Redraw();
}

// ---- editing ------------------------------------------------------------------------------------

void HTMLBox::InsertText(std::u16string_view text) {
    if (!Editable() || !document || !document->firstRun() || caret < 0) return;
    const std::u16string& old = document->firstRun()->text;
    const int64_t length = static_cast<int64_t>(old.size());
    // The limits test the length before the insertion, not the result.
    if ((flags & HTMLBoxFlag::kOneLine) && length > kHTMLBoxOneLineLimit) return;
    if (length > kHTMLBoxTextLimit) return;
    // Pulls a caret left over from a longer text back to the end, so that substr below cannot
    // throw.
    if (caret >= length) caret = selectionEnd = static_cast<int32_t>(length);
    // The new text is put together in full before the replacement, because old refers to the run
    // being replaced. With "abcd", caret 2 and "xy" the result is "abxycd" and the caret moves to
    // 4.
    std::u16string next = old.substr(0, size_t(caret));
    next += text;
    next += old.substr(size_t(caret));
    document->ReplaceFirstRun(std::move(next));
    caret += static_cast<int32_t>(text.size());
    selectionEnd += static_cast<int32_t>(text.size());
    Redraw();
    ScrollToCaret();
}

void HTMLBox::DeleteSelection(bool copyToClipboard) {
    if (!HasSelection() || !document || !document->firstRun()) return;
    const std::u16string& old = document->firstRun()->text;
    const int32_t length = static_cast<int32_t>(std::min<size_t>(old.size(), INT32_MAX));
    // Indexes past the end would make substr and erase throw or take the wrong part.
    if (caret > length || selectionEnd > length) return;
    // The selection may have been dragged backwards: caret 5 and selectionEnd 2 remove units 2 to
    // 4 and leave both at 2.
    const int32_t lo = std::min(caret, selectionEnd), hi = std::max(caret, selectionEnd);
    caret = selectionEnd = lo;
    if (copyToClipboard) Clipboard() = old.substr(size_t(lo), size_t(hi - lo));
    std::u16string next = old;
    next.erase(size_t(lo), size_t(hi - lo));
    document->ReplaceFirstRun(std::move(next));
    Redraw();
    ScrollToCaret();
}

void HTMLBox::DeleteAtCaret() {
    if (!Editable() || !document || !document->firstRun() || caret < 0) return;
    const std::u16string& old = document->firstRun()->text;
    if (size_t(caret) >= old.size()) return;
    std::u16string next = old;
    next.erase(size_t(caret), 1);
    document->ReplaceFirstRun(std::move(next));
    Redraw();
    ScrollToCaret();
}

// ---- keys ---------------------------------------------------------------------------------------

void HTMLBox::MoveVertically(int32_t dy, bool shift) {
    Point at;
    if (!document || !document->CaretPosition(shift ? selectionEnd : caret, at, &textRect, scrollY)) return;
    // Looks for the character one line above or below, at the same x. If none is found before the
    // end of the text, the selection collapses onto the caret instead.
    const int32_t index = document->CharIndexAt(at.x, at.y + dy, &textRect, scrollY);
    const int32_t length = static_cast<int32_t>(EditedText().size());
    if (index >= 0 && index < length) {
        if (shift)
            selectionEnd = index;
        else
            caret = selectionEnd = index;
    } else {
        selectionEnd = caret;
    }
}

void HTMLBox::OnKey(uint32_t key) {
    const KeyModifiers held = CGumpManager::Mouse().HeldModifiers();
    // Shift counts only when held alone; with Ctrl or Alt down as well, the key acts as if
    // unshifted.
    const bool shift = held.shift && !held.ctrl && !held.alt;
    const bool readOnly = !Editable(), oneLine = (flags & HTMLBoxFlag::kOneLine) != 0;
    const int32_t length = static_cast<int32_t>(std::min<size_t>(EditedText().size(), INT32_MAX));
    // Navigation: every key ends with a redraw and the caret brought into view.
    auto navigated = [this] {
        Redraw();
        ScrollToCaret();
    };
    switch (key) {
    case kKeyHome:
        if (readOnly) return;
        if (shift) {
            if (selectionEnd >= 0) selectionEnd = 0;
        } else if (caret >= 0) {
            caret = selectionEnd = 0;
        }
        return navigated();
    case kKeyEnd:
        if (readOnly || !document) return;
        if (shift) {
            if (selectionEnd >= 0) selectionEnd = length;
        } else if (caret >= 0) {
            caret = selectionEnd = length;
        }
        return navigated();
    case kKeyLeft:
        if (readOnly) return;
        if (shift) {
            // With shift only selectionEnd moves, which grows or shrinks the selection; without it
            // both ends go to the caret's new place and the selection is gone.
            if (selectionEnd > 0) --selectionEnd;
        } else if (caret > 0) {
            selectionEnd = --caret;
        } else if (caret == 0) {
            selectionEnd = 0;
        }
        return navigated();
    case kKeyRight:
        if (readOnly || !document) return;
        if (shift) {
            if (selectionEnd >= 0 && selectionEnd < length) ++selectionEnd;
        } else if (caret >= 0 && caret < length) {
            selectionEnd = ++caret;
        } else {
            selectionEnd = caret;
        }
        return navigated();
    case kKeyUp:
    case kKeyDown:
        if (readOnly || oneLine) return;
        MoveVertically(key == kKeyUp ? -kHtmlLineHeight : kHtmlLineHeight, shift);
        return navigated();
    case kKeyEscape:
        if (CGumpManager::GetFocus() == this) CGumpManager::KillFocus();
        caret = selectionEnd = -1;
        Redraw();
        return;
    case kKeyBackspace:
        if (readOnly) return;
        if (HasSelection()) {
            DeleteSelection(false);
        } else if (caret > 0) {
            // Steps back first and then deletes forward: in "abcd" with the caret at 3 this
            // removes "c" and leaves the caret at 2.
            selectionEnd = --caret;
            DeleteAtCaret();
        }
        return;
    case kKeyTab:
        if (readOnly) return;
        if (tabToParent) {
            if (parent) parent->OnTab();
            return;
        }
        // DeleteSelection does nothing without a selection, so typing, Tab, Enter and paste can
        // all call it first to replace what is selected.
        DeleteSelection(false);
        InsertText(u"    ");
        return;
    case kKeyEnter:
        if (readOnly || oneLine) return;
        DeleteSelection(false);
        InsertText(u"\n");
        return;
    case kKeyInsert:
        if (readOnly || !shift) return;
        DeleteSelection(false);
        InsertText(Clipboard());
        return;
    case kKeyDelete:
        if (readOnly) return;
        if (HasSelection())
            DeleteSelection(shift);
        else
            DeleteAtCaret();
        return;
    default:
        break;
    }
    // The range test must come before the cast: 0x10041 would otherwise narrow to 0x0041 and type
    // an "A". Keys without a glyph are dropped here, before the selection is touched.
    if (key > 0xFFFF || !UnicodeHasGlyph(static_cast<char16_t>(key))) return;
    const char16_t unit = static_cast<char16_t>(key);
    DeleteSelection(false);
    InsertText(std::u16string_view(&unit, 1));
}
