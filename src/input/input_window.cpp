#include "input/input_window.h"

#include "core/app/mv_report.h"

std::unique_ptr<CInputWindow> g_inputWindow;
CInputWindow::CInputWindow() { MVReport::outputText("CInputWindow::CInputWindow(): begin.\n"); }
