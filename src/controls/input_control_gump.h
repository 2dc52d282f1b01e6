// The text field of every window: a child gump that shows one value (a line of text, a number, or
// the current choice of a drop-down field) in its own frame bitmap and edits it from the keyboard
// while it holds the focus. CInputControlGump holds 8-bit text in the 8-bit fonts, its variant
// CHoverInputControlGump adds a framed background, hover and selection colours and a trailing
// icon, and CUnicodeInputControlGump holds UTF-16 text in the unicode fonts. The three share one
// engine (BasicInputControl) that differs only in how a text is measured and drawn.
//
// Owners write the value only through the setters, which cut it to the field's room and keep the
// caret and the first shown character inside the text; numbers are worked in 64 bits. A field's
// picture is rebuilt by Redraw, which owners call after changing any field.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/gump.h"

class CDrawItem;

namespace InputControl {
constexpr int32_t kText = 0, kNumber = 1, kChoice = 2;
// Keys as OnKey hears them: characters as themselves, navigation as 0xE000 + the virtual key.
constexpr uint32_t kBackspace = 8, kTab = 9, kEnter = 13, kEscape = 27;
constexpr uint32_t kNavBase = 0xE000;
constexpr uint32_t kKeyEnd = 0xE023, kKeyHome = 0xE024, kKeyLeft = 0xE025, kKeyUp = 0xE026, kKeyRight = 0xE027,
                   kKeyDown = 0xE028, kKeyDelete = 0xE02E;
// The caret's hue and the arts the drawing knows by number.
constexpr int32_t kCaretHue = 902;
constexpr int32_t kDropArrowArt = 2437, kSmallDropArrowArt = 5009, kDropFieldArt = 2445, kWideDropFieldArt = 2446;
constexpr int32_t kFocusArt = 2444, kUnfocusedArt = 2443;
constexpr int32_t kHoverFrameArt = 3000;
// How far Left and an emptied view step back at once.
constexpr int32_t kScrollBack = 8;
// Room of the text (the terminator included), so at most 183 bytes or 181 units.
constexpr size_t kTextRoom8 = 184, kTextRoom16 = 182;
// The system's double-click time, in ms.
uint32_t DoubleClickTime();
void SetDoubleClickTime(uint32_t ms);

// The clean-up of a control that lost the keyboard focus, chained into the gump manager's hooks
// once, by the first control made: a field drops its caret (art 2444 turns back into 2443) and
// every handler added here gets its turn (true: handled). Adding a handler twice adds it once.
using FocusLostHandler = bool (*)(CGump* gump);
void InstallFocusHooks();
void AddFocusLostHandler(FocusLostHandler handler);

// The unicode fonts draw in one colour: colour 1 of the hue; white without one.
uint16_t UnicodeHueColour(int32_t hue);
}  // namespace InputControl

// What the 8-bit and the UTF-16 field share. CharT is char (8-bit) or char16_t; Room the text's
// size with its terminator.
template <typename CharT, size_t Room>
class BasicInputControl : public CGump {
  public:
    using String = std::basic_string<CharT>;
    static constexpr size_t kRoom = Room;
    static constexpr int32_t kMaxChars = int32_t(Room - 1);

    ~BasicInputControl() override;

    // ---- the value, as owners read and write it ----
    const CharT* text() const { return text_.data(); }
    int32_t textLength() const { return length_; }
    // Cut to kMaxChars; caret and scrollStart stay inside the new text.
    void SetText(const CharT* t);
    void SetText(const String& t) { SetText(t.c_str()); }
    void SetCaret(int64_t c);
    void SetScrollStart(int64_t s);
    int32_t caret() const { return caret_; }
    int32_t scrollStart() const { return scrollStart_; }
    // The number kind's text (decimal) or the text itself: what the caret counts in.
    String ShownValue() const;

    // Rebuild the frame from the fields.
    virtual void Redraw();

    // ---- the operations every field overrides ----
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonDown(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;
    void HandleMouseDrag(int32_t x, int32_t y) override { (void)x, (void)y; }
    void HandleMouseIdle() override;
    void OnKey(uint32_t key) override;
    void OnClose() override;

    bool HasFocus() const { return CGumpManager::GetFocus() == this; }

    // ---- fields ----
    int32_t ignoreRelease = 0;
    int32_t pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;  // 0 none, 1 one click, 2 a second click within the double-click time
    int32_t editable = 0;
    int32_t masked = 0;
    int32_t disabled = 0;
    int32_t centred = 0;
    int32_t alphanumericOnly = 0;
    int32_t nameCharsOnly = 0;  // the 8-bit field only
    int32_t stretchBackground = 0;
    int32_t plainBackground = 0;
    int32_t wrapping = 0;
    int32_t noScroll = 0;
    int32_t mobileTarget = 0;  // the 8-bit field only
    int32_t hovered = 0;
    int32_t selected = 0;
    uint16_t emptyArt = 0;
    uint16_t hoverArt = 0;
    uint16_t selectedArt = 0;
    uint8_t marginX = 3;
    uint8_t marginY = 2;
    uint8_t kind = InputControl::kText;
    int64_t number = 0;
    int32_t disabledArt = 0;
    int32_t maxLength = 0;
    uint16_t font = 0;
    uint16_t colour = 0;
    void* ownerRow = nullptr;  // the edit list's node of this row

  protected:
    BasicInputControl(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, int32_t maxLength,
                      int32_t font, int32_t colour, int32_t editable, int32_t centred);

    // ---- what the two text forms do differently ----
    virtual bool HasGlyph(uint32_t ch) const = 0;
    virtual int32_t CharWidth(CharT ch) const = 0;
    // Characters of text (from its start) that fit in width, as the fonts count them.
    virtual int32_t CharsThatFit(const CharT* text, int32_t width) const = 0;
    virtual int32_t CharsThatFitInBox(const CharT* text, int32_t wrapWidth, Size box) const = 0;
    // Height of text wrapped to width, and one line's width.
    virtual int32_t WrappedHeight(const CharT* text, int32_t width) const = 0;
    virtual int32_t LineWidth(const CharT* text) const = 0;
    // Draw into the frame: one line at p (its top, margins applied by the caller), a wrapped text,
    // a line cut with dots; the caret mark at p.
    virtual void DrawLine(Surface16& s, Point p, const CharT* text, int32_t hue) const = 0;
    virtual void DrawWrapped(Surface16& s, Point p, int32_t width, const CharT* text, int32_t hue) const = 0;
    virtual void DrawEllipsis(Surface16& s, Point p, const CharT* text, int32_t hue) const = 0;
    virtual Point WrapEnd(const CharT* text, int32_t count, int32_t width) const = 0;
    // Gets the mobile target handler started (8-bit field only).
    virtual void StartMobileTarget() {}
    // The art and text colour Redraw uses (the hover variant changes both).
    virtual void DrawBackground(Bitmap16& frame);
    virtual int32_t TextHue() const { return colour; }
    virtual void DrawExtras(Bitmap16& frame) { (void)frame; }

    // The shown form of the value: '*' per character when masked.
    String DisplayText() const;
    void Notify();  // the parent's OnChildClicked, when the field is still open
    void ScrollToCaret();
    void PlaceCaretAt(int32_t px, int32_t py);
    void Backspace();
    void InsertChar(CharT ch);
    bool Accepts(uint32_t ch) const;
    void ClampPositions();

    std::array<CharT, Room> text_{};
    int32_t length_ = 0;
    int32_t caret_ = 0;
    int32_t scrollStart_ = 0;
};

class CInputControlGump : public BasicInputControl<char, InputControl::kTextRoom8> {
  public:
    // A field over a plain background (cleared to 0) of width x height; stretch draws the art as a
    // three-piece bar instead.
    CInputControlGump(int32_t x, int32_t y, int32_t unused, int32_t width, int32_t height, int32_t kind,
                      int32_t maxLength, int32_t font, int32_t colour, int32_t editable, int32_t centred,
                      int32_t stretch);
    // A field on gump art: the art's size (one row more); a width other than 0 replaces the art's
    // and stretches it.
    static CInputControlGump* FromArt(int32_t x, int32_t y, int32_t unused, int32_t art, int32_t disabledArt,
                                      int32_t kind, int32_t maxLength, int32_t font, int32_t colour, int32_t editable,
                                      int32_t centred, int32_t width);
    bool IsInputControlGump() override { return true; }

    // The mobile target handler: fills the pending field with a picked mobile.
    static void OnTargetPicked(CDrawItem* picked);
    static CInputControlGump* PendingTarget();
    // The field whose picked mobile's name was asked of the server (0x98 answers it); a name
    // reply or a cancelled target ends the wait.
    static CInputControlGump* WaitingForName();
    static void ClearWaitingForName();

    int32_t iconArt = -1;  // the hover variant's trailing icon; -1 none

  protected:
    bool HasGlyph(uint32_t ch) const override;
    int32_t CharWidth(char ch) const override;
    int32_t CharsThatFit(const char* text, int32_t width) const override;
    int32_t CharsThatFitInBox(const char* text, int32_t wrapWidth, Size box) const override;
    int32_t WrappedHeight(const char* text, int32_t width) const override;
    int32_t LineWidth(const char* text) const override;
    void DrawLine(Surface16& s, Point p, const char* text, int32_t hue) const override;
    void DrawWrapped(Surface16& s, Point p, int32_t width, const char* text, int32_t hue) const override;
    void DrawEllipsis(Surface16& s, Point p, const char* text, int32_t hue) const override;
    Point WrapEnd(const char* text, int32_t count, int32_t width) const override;
    void StartMobileTarget() override;
};

class CHoverInputControlGump : public CInputControlGump {
  public:
    CHoverInputControlGump(int32_t x, int32_t y, int32_t unused, int32_t width, int32_t height, int32_t kind,
                           int32_t maxLength, int32_t font, int32_t colour, int32_t editable, int32_t centred,
                           int32_t stretch);
    void HandleMouseMove(int32_t x, int32_t y) override;
    void HandleMouseMoveAway() override;

    uint16_t hoverColour = 0;  // 0: none
    uint16_t selectedColour = 0;  // 0: none (the login screen sets 35)

  protected:
    void DrawBackground(Bitmap16& frame) override;
    int32_t TextHue() const override;
    void DrawExtras(Bitmap16& frame) override;

  private:
    // The frame behind the text as last drawn for this size: every redraw starts from a copy.
    std::vector<uint16_t> background_;
    uint16_t backgroundWidth_ = 0, backgroundHeight_ = 0;
};

class CUnicodeInputControlGump : public BasicInputControl<char16_t, InputControl::kTextRoom16> {
  public:
    // font is a unicode font number, colour a hue whose colour 1 the text takes.
    CUnicodeInputControlGump(int32_t x, int32_t y, int32_t unused, int32_t width, int32_t height, int32_t kind,
                             int32_t maxLength, int32_t font, int32_t colour, int32_t editable, int32_t centred,
                             int32_t stretch);
    bool IsUnicodeInputControlGump() override { return true; }

  protected:
    bool HasGlyph(uint32_t ch) const override;
    int32_t CharWidth(char16_t ch) const override;
    int32_t CharsThatFit(const char16_t* text, int32_t width) const override;
    int32_t CharsThatFitInBox(const char16_t* text, int32_t wrapWidth, Size box) const override;
    int32_t WrappedHeight(const char16_t* text, int32_t width) const override;
    int32_t LineWidth(const char16_t* text) const override;
    void DrawLine(Surface16& s, Point p, const char16_t* text, int32_t hue) const override;
    void DrawWrapped(Surface16& s, Point p, int32_t width, const char16_t* text, int32_t hue) const override;
    void DrawEllipsis(Surface16& s, Point p, const char16_t* text, int32_t hue) const override;
    Point WrapEnd(const char16_t* text, int32_t count, int32_t width) const override;

  private:
    void SelectFont() const;
};

extern template class BasicInputControl<char, InputControl::kTextRoom8>;
extern template class BasicInputControl<char16_t, InputControl::kTextRoom16>;
