// The speech-entry line at the bottom of the game view.
#pragma once
#include <memory>

class CInputWindow {
  public:
    CInputWindow();
};
extern std::unique_ptr<CInputWindow> g_inputWindow;
