// The routing of the main window's messages into the game: the key path (Tab and war mode, the
// key-capture fields, the macros' keys, the focused control, the speech line), typed characters
// and pasted text (HandleKeyCommand), the accelerator table, the buttons, activation, the saving
// of the desktop and of the options. The window mechanics in core hand every message here through
// the one sink that the program installs at start-up.
#pragma once
#include <cstdint>

#include "core/gfx/main_window.h"

class WindowRouting : public WindowMessageSink {
  public:
    // Alt+Enter (full screen) and Ctrl+Shift+F (footsteps); a held Alt+Enter does not repeat.
    bool TranslateAccelerator(const WindowMessage& msg) override;
    bool OnWindowMessage(const WindowMessage& msg) override;

  private:
    bool OnKeyDown(const WindowMessage& msg);
};

// A character of the window's character messages or of pasted text.
void HandleKeyCommand(uint32_t code);
// Feed the clipboard's text to HandleKeyCommand, cut as the focus says.
void PasteClipboardText();
// The pointer for every cursor kind but the arrows (1 to 8, 31 to 38), which give the arrow.
void ResetCursor(int kind);
