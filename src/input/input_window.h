// The speech-entry line at the bottom of the game view.
#pragma once

class CInputWindow {
  public:
    CInputWindow();
};
extern CInputWindow* g_inputWindow;
