#include "chat/chat_text_box.h"

#include <algorithm>
#include <cstring>

#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "core/text/unicode.h"
#include "input/mouse_manager.h"

namespace {

bool g_popupHelpMode = false;

constexpr char16_t kSubmitMark = u'$';

// Keys as OnKey hears them: characters as themselves, the others as 0xE000 + the virtual key.
constexpr uint32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
constexpr uint32_t kNavBase = 0xE000;
constexpr uint32_t kKeyEnd = 0xE023, kKeyHome = 0xE024, kKeyLeft = 0xE025, kKeyUp = 0xE026, kKeyRight = 0xE027,
                   kKeyDown = 0xE028, kKeyDelete = 0xE02E;

void CopyLanguage(char (&to)[4], const char* from) {
    to[0] = to[1] = to[2] = to[3] = 0;
    if (!from) return;
    for (int i = 0; i < 3 && from[i]; ++i) to[i] = from[i];
}

// The first row filled, the others copied from it: the copy is the library's wide one, where a
// plain fill of 16-bit pixels stays one pixel at a time at this build's optimisation.
void FillFrame(Bitmap16& frame, uint16_t colour) {
    if (frame.pixels.empty()) return;
    uint16_t* first = frame.row(0);
    std::fill_n(first, frame.width, colour);
    for (int32_t y = 1; y < frame.height; ++y) std::memcpy(frame.row(y), first, size_t(frame.width) * 2);
}

bool EndsInSubmit(const char16_t* text) {
    const size_t n = text ? UnicodeStrLen(text) : 0;
    return n > 0 && text[n - 1] == kSubmitMark;
}

}  // namespace

// ---- font state ----

bool ChatTextBox::PopupHelpMode() { return g_popupHelpMode; }

ChatTextBox::PopupHelpScope::PopupHelpScope() : was_(g_popupHelpMode) { g_popupHelpMode = true; }
ChatTextBox::PopupHelpScope::~PopupHelpScope() { g_popupHelpMode = was_; }

ChatTextBox::FontScope::FontScope()
    : font_(UnicodeGetFont()), spaceWidth_(UnicodeGetSpaceWidth()), compact_(UnicodeGetCompact()) {
    if (g_popupHelpMode) {
        UnicodeSetFont(g_settings.PopupHelpTextFont);
        return;
    }
    UnicodeSetFont(g_settings.ChatFontNumber);
    // The engine warns with a message box on a width outside 1..20; a bad setting would raise one
    // at every redraw, so it keeps the engine's width instead.
    if (g_settings.ChatSpaceWidth >= 1 && g_settings.ChatSpaceWidth <= 20) UnicodeSetSpaceWidth(g_settings.ChatSpaceWidth);
    UnicodeSetCompact(g_settings.ChatAntiAlias);
}

ChatTextBox::FontScope::~FontScope() {
    UnicodeSetFont(font_);
    if (spaceWidth_ != UnicodeGetSpaceWidth()) UnicodeSetSpaceWidth(spaceWidth_);
    UnicodeSetCompact(compact_);
}

// ---- the box ----

ChatTextBox::ChatTextBox(CGump* parent_, int32_t wrap, int32_t listMode, int32_t maxLines, int32_t id,
                         int32_t background)
    : ChatControl(parent_),
      id_(id),
      wrap_(wrap),
      listMode_(listMode),
      maxLines_(std::max(maxLines, 1)),
      background_(background) {
    debugName = "ChatTextBox";
}

ChatTextBox::~ChatTextBox() = default;

int32_t ChatTextBox::Measure(const std::u16string& text) const {
    int32_t h = 0;
    if (wrap_) {
        UnicodeTextInfo info;
        if (UnicodeCalcInfoWrap(text.c_str(), std::max(width - 2 * kTextMargin, 1), &info)) h = info.height;
    } else {
        h = UnicodeCalcInfo(text.c_str()).height;
    }
    return std::max(h, kMinLineHeight);
}

void ChatTextBox::TellParent() {
    if (ChatControl* p = ChatParent()) p->OnContentRangeChanged(scrollPosition_, scrollRange_, id_);
}

// An underfull box scrolls between its negative range and 0, a full one between 0 and its range.
void ChatTextBox::KeepScrollInRange() {
    scrollPosition_ = std::clamp(scrollPosition_, std::min(scrollRange_, 0), std::max(scrollRange_, 0));
}

// A caret past the end of the edit line (a shorter text set, the line replaced or gone) stands at
// its end instead.
void ChatTextBox::KeepCaretInLine() {
    const int32_t length = lines_.empty() ? 0 : int32_t(lines_.back().text.size());
    if (caret_ > length) caret_ = length;
}

void ChatTextBox::SetRect(int32_t px, int32_t py, int32_t w, int32_t h) {
    x = normalX = px;
    y = normalY = py;
    NewFrame(std::max(w, 1), std::max(h, 1));
    Remeasure();
    Render();
}

void ChatTextBox::AddLine(const char16_t* text, int32_t colour, int32_t secondColour, int32_t rangeStart,
                          int32_t rangeEnd, const char* language) {
    if (!text) text = u"";
    // Whether the view follows the new line is decided before the oldest goes: taking the oldest
    // off both values can floor the position at 0 below a small range, and the view would stop
    // following (a box of one line would jump to its top).
    const bool atBottom = scrollPosition_ == scrollRange_;
    if (int32_t(lines_.size()) >= maxLines_ && !lines_.empty()) {
        // The oldest line's record becomes the new last line.
        ChatLine& oldest = lines_.front();
        scrollRange_ -= oldest.height;
        scrollPosition_ = atBottom ? scrollRange_ : std::max(scrollPosition_ - oldest.height, 0);
        oldest.text.clear();
        lines_.splice(lines_.end(), lines_, lines_.begin());
    } else {
        lines_.emplace_back();
    }
    ChatLine& line = lines_.back();
    line.colour = colour;
    line.secondColour = secondColour;
    line.rangeStart = rangeStart;
    line.rangeEnd = rangeEnd;
    CopyLanguage(line.language, language);
    line.text = text;
    {
        FontScope font;
        line.height = Measure(line.text);
    }
    if (atBottom) scrollPosition_ += line.height;
    scrollRange_ += line.height;
    KeepCaretInLine();
    TellParent();
    Render();
}

void ChatTextBox::AddEntry(const char16_t* text, int32_t colour, int32_t secondColour, int32_t rangeStart,
                           int32_t rangeEnd, const char* language) {
    if (!text) text = u"";
    for (ChatLine& line : lines_) {
        if (UnicodeStrCmp(line.text.c_str(), text) != 0) continue;
        line.colour = colour;
        line.secondColour = secondColour;
        line.rangeStart = rangeStart;
        line.rangeEnd = rangeEnd;
        CopyLanguage(line.language, language);
        Render();
        return;
    }
    AddLine(text, colour, secondColour, rangeStart, rangeEnd, language);
}

void ChatTextBox::RemoveEntry(const char16_t* text) {
    if (!text) return;
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (UnicodeStrCmp(it->text.c_str(), text) != 0) continue;
        const int32_t h = it->height;
        if (scrollPosition_ == scrollRange_) scrollPosition_ -= h;
        scrollRange_ -= h;
        lines_.erase(it);
        // Scrolled up past what is left: the view ends at the bottom instead of below it.
        KeepScrollInRange();
        KeepCaretInLine();
        TellParent();
        Render();
        return;
    }
}

void ChatTextBox::Clear() {
    if (lines_.empty()) return;
    for (const ChatLine& line : lines_) scrollRange_ -= line.height;
    lines_.clear();
    scrollPosition_ = 0;
    KeepCaretInLine();
    TellParent();
    Render();
}

void ChatTextBox::Remeasure() {
    FontScope font;
    scrollRange_ = -height;
    for (ChatLine& line : lines_) {
        line.height = Measure(line.text);
        scrollRange_ += line.height;
    }
    scrollPosition_ = scrollRange_;
    TellParent();
}

void ChatTextBox::RemeasureLast() {
    if (lines_.empty()) return;
    FontScope font;
    ChatLine& last = lines_.back();
    scrollRange_ -= last.height;
    last.height = Measure(last.text);
    scrollRange_ += last.height;
    scrollPosition_ = scrollRange_;
    TellParent();
}

// ---- scrolling ----

void ChatTextBox::ScrollTo(int32_t position) {
    scrollPosition_ = position;
    KeepScrollInRange();
    TellParent();
    Render();
}

void ChatTextBox::ScrollToFraction(int32_t position, int32_t range) {
    if (scrollRange_ > 0 && range > 0) {
        scrollPosition_ = int32_t(int64_t(position) * scrollRange_ / range);
        KeepScrollInRange();
    }
    Render();
}

void ChatTextBox::ScrollStep(int32_t down) {
    int64_t p = int64_t(scrollPosition_) + (down ? kScrollStepPixels : -kScrollStepPixels);
    if (p < 0) p = 0;
    if (p > scrollRange_) p = scrollRange_;
    if (p == scrollPosition_) return;
    scrollPosition_ = int32_t(p);
    TellParent();
    Render();
}

// ---- drawing ----

void ChatTextBox::Invert(int32_t top, int32_t rows) {
    Bitmap16* frame = currentBitmap();
    if (!frame || frame->pixels.empty()) return;
    const int32_t from = std::max(top, 0), to = std::min<int64_t>(int64_t(top) + rows, frame->height);
    const int32_t left = kTextMargin, right = std::min<int32_t>(frame->width - kTextMargin, frame->width);
    for (int32_t yy = from; yy < to; ++yy) {
        uint16_t* row = frame->row(yy);
        for (int32_t xx = left; xx < right; ++xx) row[xx] = uint16_t(~row[xx] & 0x7FFF);
    }
}

void ChatTextBox::Render() {
    Bitmap16* frame = currentBitmap();
    if (!frame || frame->pixels.empty()) return;
    ++renders_;
    FontScope font;
    const int32_t w = frame->width, h = frame->height;
    Surface16 all = frame->view();

    // Background: a colour, or a gump art tiled from the corner. A missing art leaves colour 0
    // for good. Frames hold 5-5-5 whatever the display takes (the presentation converts).
    if (background_ < 0) {
        const int64_t art = -int64_t(background_);
        const GumpArtItem item = art <= INT32_MAX ? GetGumpArt(int32_t(art)) : GumpArtItem{};
        const Size s = item ? item.size : Size{};
        if (s.width <= 0 || s.height <= 0) {
            background_ = 0;
        } else if (backdrop_.art == art && backdrop_.bytes == item.bytes && backdrop_.length == item.length &&
                   backdrop_.picture.width == w && backdrop_.picture.height == h &&
                   backdrop_.picture.pixels.size() == frame->pixels.size()) {
            // The same art at the same size as the last redraw: its tiling again would be the same.
            std::memcpy(frame->pixels.data(), backdrop_.picture.pixels.data(), frame->pixels.size() * 2);
        } else {
            FillFrame(*frame, 0);
            for (int32_t ty = 0; ty < h; ty += s.height)
                for (int32_t tx = 0; tx < w; tx += s.width) DrawGumpArt(CopyPixels, item, all, {tx, ty});
            backdrop_.picture = *frame;
            backdrop_.art = art;
            backdrop_.bytes = item.bytes;
            backdrop_.length = item.length;
        }
    }
    if (background_ >= 0) FillFrame(*frame, uint16_t(background_ & 0x7FFF));

    // Lines from the newest up, each above the one after it.
    Surface16 text = all;
    text.clip = Rect{kTextMargin, 0, w - kTextMargin, h}.intersect(all.clip);
    const int32_t wrapWidth = std::max(w - 2 * kTextMargin, 1);
    int64_t bottom = int64_t(scrollRange_) + h - scrollPosition_;
    int64_t lastTop = bottom;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        const int64_t top = bottom - it->height;
        bottom = top;
        if (it == lines_.rbegin()) lastTop = top;
        if (top < h && !text.clip.empty() && top > INT32_MIN) {
            const uint16_t c = uint16_t(it->colour & 0x7FFF), c2 = uint16_t(it->secondColour & 0x7FFF);
            const Point at{kTextMargin, int32_t(top)};
            if (wrap_)
                UnicodeDrawStringBufSelected(text, wrapWidth, it->text.c_str(), at, c, c2, it->rangeStart,
                                             it->rangeEnd);
            else
                UnicodeRenderTextSelected(text, it->text.c_str(), at, c, c2, it->rangeStart, it->rangeEnd);
        }
        if (top < 0) break;
    }

    // The caret, when the last line shows at least in part.
    if (caret_ != -1 && !lines_.empty() &&
        int64_t(scrollRange_) - lines_.back().height - scrollPosition_ < 0 && !text.clip.empty()) {
        const ChatLine& last = lines_.back();
        const int32_t n = std::clamp<int32_t>(caret_, 0, int32_t(last.text.size()));
        const Point p = UnicodeGetStringWrapEndXY(n, last.text.c_str(), wrapWidth);
        const int64_t cy = lastTop + p.y;
        if (cy > INT32_MIN && cy < h) UnicodeRenderText(text, u"_", {p.x + kTextMargin, int32_t(cy)}, kCaretColour);
    }

    if (listMode_) {
        int32_t top = 0;
        if (const ChatLine* line = LineAtMouse(&top)) Invert(top, line->height);
    }
}

const ChatLine* ChatTextBox::LineAtMouse(int32_t* topOut) {
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    int32_t px = mx, py = my;
    ScreenToGumpCoords(this, px, py);
    if (!HitTest(px, py)) return nullptr;
    int64_t bottom = int64_t(scrollRange_) + height - scrollPosition_;
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        const int64_t top = bottom - it->height;
        bottom = top;
        if (top < height && py >= top && py < top + it->height) {
            if (topOut) *topOut = int32_t(top);
            return &*it;
        }
        if (top < 0) break;
    }
    return nullptr;
}

// ---- the edit line ----

const char16_t* ChatTextBox::GetText() const { return lines_.empty() ? u"" : lines_.back().text.c_str(); }

int32_t ChatTextBox::GetLastLineHeight() const { return lines_.empty() ? 0 : lines_.back().height; }

int32_t ChatTextBox::GetTextWidth() {
    if (lines_.empty()) return 0;
    FontScope font;
    const int32_t w = UnicodeCalcInfo(lines_.back().text.c_str()).width;
    return w == 0 ? 0 : w + 2 * kTextMargin;
}

// A given text that ended in "$" loses it from the line and submits the line.
void ChatTextBox::FinishEdit(bool submit) {
    std::u16string& t = lines_.back().text;
    if (submit && !t.empty()) t.pop_back();
    KeepCaretInLine();
    RemeasureLast();
    if (submit)
        OnKey(kEnter);
    else
        Render();
}

void ChatTextBox::SetText(const char16_t* text) {
    if (lines_.empty()) return;
    lines_.back().text = text ? text : u"";
    FinishEdit(EndsInSubmit(text));
}

void ChatTextBox::AppendText(const char16_t* text) {
    if (lines_.empty()) return;
    if (text) lines_.back().text += text;
    FinishEdit(EndsInSubmit(text));
}

void ChatTextBox::MoveCaretToEnd() {
    caret_ = lines_.empty() ? 0 : int32_t(lines_.back().text.size());
    Render();
}

void ChatTextBox::SetLastLineColours(int32_t colour, int32_t secondColour) {
    if (lines_.empty()) return;
    lines_.back().colour = colour;
    lines_.back().secondColour = secondColour;
    Render();
}

void ChatTextBox::SetBackground(int32_t background) {
    background_ = background;
    Render();
}

void ChatTextBox::OnKey(uint32_t key) {
    if (key == kEscape) {
        CGumpManager::KillFocus();
        return;
    }
    if (lines_.empty()) return;
    std::u16string* text = &lines_.back().text;
    const int32_t length = int32_t(text->size());
    // A key reaches the box only while it holds the focus, which gives it a caret; one without
    // (or outside the text) works at the end.
    if (caret_ < 0 || caret_ > length) caret_ = length;
    const int32_t before = caret_;
    switch (key) {
        case kTab:
            return;
        case kEnter: {
            const std::u16string submitted = *text;
            ChatControl* p = ChatParent();
            const int32_t taken = p ? p->OnTextEntered(submitted.c_str(), this) : 1;
            // The answer may have closed the window, or emptied the box.
            if (!taken || IsClosed() || lines_.empty()) return;
            const ChatLine& last = lines_.back();
            caret_ = 0;
            AddLine(u"", last.colour, last.secondColour, last.rangeStart, last.rangeEnd, nullptr);
            return;
        }
        case kBackspace:
            if (caret_ <= 0) return;
            --caret_;
            [[fallthrough]];
        case kKeyDelete:
            if (caret_ < int32_t(text->size())) {
                text->erase(size_t(caret_), 1);
                RemeasureLast();
            } else if (caret_ == before) {
                return;
            }
            break;
        case kKeyHome:
        case kKeyUp:
            if (caret_ == 0) return;
            caret_ = 0;
            break;
        case kKeyEnd:
        case kKeyDown:
            if (caret_ == length) return;
            caret_ = length;
            break;
        case kKeyLeft:
            if (caret_ == 0) return;
            --caret_;
            break;
        case kKeyRight:
            if (caret_ >= length) return;
            ++caret_;
            break;
        default: {
            // Characters only: the other keys of the navigation block and controls are not text.
            if (key < 0x20 || key >= kNavBase) return;
            const char16_t unit = char16_t(key);
            bool glyph = false;
            {
                FontScope font;
                glyph = UnicodeHasGlyph(unit);
            }
            if (!glyph || length >= kMaxTextUnits) return;
            text->insert(size_t(caret_), 1, unit);
            ++caret_;
            RemeasureLast();
            break;
        }
    }
    Render();
}

void ChatTextBox::OnFocusLost() {
    caret_ = -1;
    Render();
}

// ---- mouse ----

void ChatTextBox::HandleLButtonDown(int32_t px, int32_t py) {
    if (!listMode_) ForwardLButtonDown(px, py);
}

void ChatTextBox::HandleLButtonUp(int32_t px, int32_t py) {
    if (!listMode_) {
        ForwardLButtonUp(px, py);
        return;
    }
    MouseManager::SetCapture(nullptr);
    const ChatLine* line = LineAtMouse();
    ChatControl* p = ChatParent();
    if (!line || !p) return;
    const std::u16string picked = line->text;
    p->OnChildNotify(picked.c_str(), this);
}

void ChatTextBox::HandleMouseMove(int32_t px, int32_t py) {
    if (listMode_)
        Render();
    else
        ChatControl::HandleMouseMove(px, py);
}

void ChatTextBox::HandleMouseMoveAway() {
    if (listMode_)
        Render();
    else
        ChatControl::HandleMouseMoveAway();
}

void ChatTextBox::HandleMouseDrag(int32_t px, int32_t py) {
    if (listMode_)
        Render();
    else
        ForwardMouseDrag(px, py);
}
