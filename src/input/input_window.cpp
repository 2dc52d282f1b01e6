#include "input/input_window.h"

#include "core/app/mv_report.h"

CInputWindow* g_inputWindow = nullptr;
CInputWindow::CInputWindow() { MVReport::outputText("CInputWindow::CInputWindow(): begin.\n"); }
