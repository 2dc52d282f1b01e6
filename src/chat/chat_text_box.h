// The text box of the chat windows: a scrolling list of coloured UTF-16 lines, wrapped or one row
// each, kept at most a maximum count (the oldest line goes and its record is reused). The same box
// is a chat log, a one-line header, a clickable list (list mode: the line under the pointer is
// highlighted and a click reports it) and an input line: its last line is the edit line, with a
// caret while its window gives it the focus, and Enter (or a text ending in "$") submits it.
//
// Scrolling is in pixels: the scroll range is the lines' total height less the box's height
// (negative while they do not fill it), a position of 0 shows the first line at the top and a
// position equal to the range shows the last line at the bottom. The box tells its parent
// OnContentRangeChanged whenever either changes by itself, OnChildNotify for a click in list mode
// and OnTextEntered for a submitted line.
//
// Font: measuring and drawing select the box's settings (ChatFontNumber, ChatSpaceWidth,
// ChatAntiAlias; only PopupHelpTextFont while the popup-help mode is on) and restore the unicode
// engine's font, space width and compact flag afterwards.
#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "controls/chat_control.h"
#include "core/gfx/bitmap16.h"

// One line of a box, owned by it.
struct ChatLine {
    std::u16string text;
    int32_t colour = 0;  // 15-bit
    int32_t secondColour = 0;  // of the units rangeStart..rangeEnd
    int32_t rangeStart = -1, rangeEnd = -1;  // inclusive; -1 none
    int32_t height = 18;  // as measured, at least 18
    char language[4] = {};  // three letters and a zero; empty when none was given
};

class ChatTextBox : public ChatControl {
  public:
    static constexpr int32_t kMinLineHeight = 18;
    static constexpr int32_t kScrollStepPixels = 18;
    static constexpr int32_t kMaxTextUnits = 1023;  // an edit line longer than this takes no more
    static constexpr int32_t kTextMargin = 2;  // left and right, so wrapping is at width - 4
    static constexpr uint16_t kCaretColour = 0x7FFF;

    // wrap: word-wrap at the width less 4. listMode: a clickable list. background: 0 or more a
    // 15-bit colour; negative the negated gump art tiled over the box.
    ChatTextBox(CGump* parent, int32_t wrap, int32_t listMode, int32_t maxLines, int32_t id, int32_t background);
    ~ChatTextBox() override;

    // Place and size (each below 1 becomes 1): new frame, everything measured again, drawn.
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);

    // language: a code of which the first three letters are kept; null or "" for none.
    void AddLine(const char16_t* text, int32_t colour, int32_t secondColour, int32_t rangeStart, int32_t rangeEnd,
                 const char* language = nullptr);
    // As AddLine, unless a line of exactly this text exists: that one takes the colours, range and
    // language instead (each name of a user list shows once).
    void AddEntry(const char16_t* text, int32_t colour, int32_t secondColour, int32_t rangeStart, int32_t rangeEnd,
                  const char* language = nullptr);
    // The first line of exactly this text goes; nothing when none.
    void RemoveEntry(const char16_t* text);
    void Clear();

    // ScrollTo: callers pass 0 for the first lines. ScrollToFraction: position of range, from a
    // scroll bar (the parent is not told; a range below 1 only redraws). ScrollStep: 18 pixels
    // down (non-zero) or up, kept within the range.
    void ScrollTo(int32_t position);
    void ScrollToFraction(int32_t position, int32_t range);
    void ScrollStep(int32_t down);

    // Measure all lines (the view goes to the bottom) or the last one again; no redraw.
    void Remeasure();
    void RemeasureLast();
    void Render();

    // ---- the edit line (the last line) ----
    const char16_t* GetText() const;  // "" without lines
    int32_t GetLastLineHeight() const;
    // The last line's pixel width plus 4; 0 when it measures 0.
    int32_t GetTextWidth();
    // Replace or extend the last line. A text ending in "$" loses the "$" and is submitted as by
    // Enter; the caret does not move.
    void SetText(const char16_t* text);
    void AppendText(const char16_t* text);
    void MoveCaretToEnd();
    // Colours of the last line (an input line's colour follows the settings).
    void SetLastLineColours(int32_t colour, int32_t secondColour);
    void SetBackground(int32_t background);

    // The line under the mouse pointer and its top in box coordinates; null when none.
    const ChatLine* LineAtMouse(int32_t* top = nullptr);

    // ---- the gump's operations ----
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override { ForwardRButtonUp(px, py); }
    void HandleMouseMove(int32_t px, int32_t py) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override { ForwardMouseIdle(); }
    void OnKey(uint32_t key) override;
    void OnFocusLost() override;

    // ---- state ----
    int32_t id() const { return id_; }
    int32_t wrap() const { return wrap_; }
    int32_t listMode() const { return listMode_; }
    int32_t maxLines() const { return maxLines_; }
    int32_t lineCount() const { return int32_t(lines_.size()); }
    int32_t scrollRange() const { return scrollRange_; }
    int32_t scrollPosition() const { return scrollPosition_; }
    int32_t caret() const { return caret_; }  // -1: none
    int32_t background() const { return background_; }
    const std::list<ChatLine>& lines() const { return lines_; }  // oldest first
    uint32_t renderCount() const { return renders_; }

    // The process-wide popup-help mode: while on, a box's measuring and drawing change only the
    // font, to PopupHelpTextFont. The popup help window holds a Scope around each call into its box.
    static bool PopupHelpMode();
    class PopupHelpScope {
      public:
        PopupHelpScope();
        ~PopupHelpScope();
        PopupHelpScope(const PopupHelpScope&) = delete;
        PopupHelpScope& operator=(const PopupHelpScope&) = delete;

      private:
        bool was_;
    };
    // Selects a box's font settings for its lifetime and restores the engine's three values after.
    class FontScope {
      public:
        FontScope();
        ~FontScope();
        FontScope(const FontScope&) = delete;
        FontScope& operator=(const FontScope&) = delete;

      private:
        int32_t font_, spaceWidth_;
        bool compact_;
    };

  private:
    int32_t Measure(const std::u16string& text) const;
    void TellParent();
    void KeepScrollInRange();
    void KeepCaretInLine();
    void FinishEdit(bool submit);
    // Every pixel of the line's rows between the margins inverted (the hover mark).
    void Invert(int32_t top, int32_t rows);

    int32_t id_ = 0;
    int32_t wrap_ = 0;
    int32_t listMode_ = 0;
    int32_t maxLines_ = 1;
    int32_t scrollRange_ = 0;
    int32_t scrollPosition_ = 0;
    int32_t caret_ = -1;
    int32_t background_ = 0;
    std::list<ChatLine> lines_;
    uint32_t renders_ = 0;
    // The background art as the last redraw tiled it, and the art it was tiled from: a redraw
    // with the same art at the same size copies it instead of tiling the art again.
    struct Backdrop {
        Bitmap16 picture;
        int64_t art = 0;
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
    };
    Backdrop backdrop_;
};
