// The speech-entry line at the bottom of the game view: what the player types while no control
// holds the focus. It keeps the line, its speech mode and the last line sent, edits the line from
// the typed characters, sends it on Enter (speech of its mode, or the answer to a pending server
// prompt), walks with the navigation keys while the line is empty, and shows the line through its
// picture (CInputGump).
//
// A line is 8-bit (Windows-1252) or UTF-16 as the UnicodeSpeech setting was when its first
// character came; it keeps that form when the setting changes under it. A character of the other
// form joins it converted: an 8-bit character is widened, and a UTF-16 unit that an 8-bit line
// cannot hold widens the line first. Widening loses nothing, so no text is ever read in a form it
// was not written in.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "gumps/gump.h"
#include "platform/keyboard.h"

class CInputWindow {
  public:
    static constexpr int32_t kMaxLength = 128;  // characters or units; a 129th is refused
    static constexpr int32_t kMaxWidth = 600;  // pixels of the line before a character joins it
    static constexpr size_t kMaxPromptUnits = 255;  // an 8-bit line widened for a unicode prompt
    static constexpr int kSay = 0, kEmote = 2, kWhisper = 8, kYell = 9;
    static constexpr uint8_t kLineFont = 3;  // the 8-bit font whose glyphs and widths rule typing

    CInputWindow();
    ~CInputWindow();
    CInputWindow(const CInputWindow&) = delete;
    CInputWindow& operator=(const CInputWindow&) = delete;

    // A key down without a focused control; true when the line used it.
    bool OnKeyDown(const platform::KeyEvent& key);
    // The same from a key message's code and key data alone: Alt from the data, Ctrl not held.
    bool OnKeyDown(uint32_t virtualKey, uint32_t keyData);
    // A typed character: a UTF-16 unit while UnicodeSpeech is on, else an 8-bit character.
    void OnChar(uint32_t code);
    // Renders the line into its picture (made on the first call); the caret shows while no gump
    // has the focus.
    void Redraw();
    // Answers the pending prompt with an 8-bit text (widened for a unicode prompt); the line
    // empties and returns to say mode.
    void sendAsciiPromptReply(int type, const char* text);
    // The same with a UTF-16 text (0xC2 in the client's unit order, or 0x9A with the units of
    // 128 and above dropped).
    void sendPromptReply(int type, const char16_t* text);
    void SetMode(int mode);
    // The main window gets the keyboard focus, for the line to receive the keys.
    void SetFocus();

    bool promptPending() const;
    void setPromptPending(bool on);

    int32_t length() const { return static_cast<int32_t>(line_.units.size()); }
    int mode() const { return mode_; }
    bool isUnicode() const { return line_.unicode; }
    // The line as 8-bit text (units above 255 become '?') and as UTF-16.
    std::string text() const;
    const std::u16string& units() const { return line_.units; }
    const std::u16string& lastUnits() const { return last_.units; }
    bool lastIsUnicode() const { return last_.unicode; }
    int lastMode() const { return lastMode_; }
    CGump* lineGump() const { return lineGump_.get(); }

  private:
    // One line in its form: 8-bit characters are kept as units 0-255, so that both forms share
    // one bounded buffer; `unicode` says how they are sent and measured.
    struct Line {
        bool unicode = false;
        std::u16string units;
    };
    bool MayAppend(char16_t unit, bool glyphTest) const;
    void Append(char16_t unit);
    void Send();
    void Recall();
    void Clear();

    Line line_;
    int mode_ = kSay;
    Line last_;
    int lastMode_ = kSay;
    GumpHandle lineGump_;
    bool swallowNextChar_ = false;  // the character message that follows Ctrl+Q
};
extern std::unique_ptr<CInputWindow> g_inputWindow;

// The per-frame redraw of the speech line while FrameCounter is on (the overlay drawing calls it):
// the line's own redraw, so prompt and caret stay as they are.
void RedrawInputLine();

// Sends HelpRequest (0x9B) with type 0 and an empty text.
void SendHelpRequest();
