#include "input/macros.h"

#include "core/app/mv_report.h"

int g_macroActionDelay = 0;

void LoadMacros() { MVReport::outputText("LoadMacros: begin.\n"); }
void UpdateMacroPlayback() {}
