// The speech-entry line at the bottom of the game view: what the player types goes here when no
// control holds the focus. So far it keeps the typed line and the pending prompt.
#pragma once
#include <memory>
#include <cstdint>
#include <string>

class CInputWindow {
  public:
    CInputWindow();
    // A key down; true when the line used it (none of its own keys exist yet).
    bool OnKeyDown(uint32_t virtualKey, uint32_t keyData);
    // A typed character (Windows-1252): printable ones join the line, Backspace takes one back.
    void OnChar(uint32_t code);
    const std::string& text() const { return text_; }
    // Answers the server's pending prompt.
    void sendAsciiPromptReply(int type, const char* text);
    bool promptPending() const { return promptPending_; }
    void setPromptPending(bool on) { promptPending_ = on; }
    // The main window gets the keyboard focus, for the line to receive the keys.
    void SetFocus();

  private:
    std::string text_;
    bool promptPending_ = false;
};
extern std::unique_ptr<CInputWindow> g_inputWindow;
