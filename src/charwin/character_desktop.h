// The character windows that the desktop layout asks for by name: the skills window (asked of the
// server, opened by its answer) and the fighting-style window of a saved layout. The program's
// desktop hooks (app/app_desktop_hooks.cpp) call them.
#pragma once
#include <cstdint>

class CGump;

// The saved layout had the skills window open: ask the server for the skill list and open the
// window when it comes.
void RequestSkillsWindowFromDesktop();
// The fighting-style window at (x, y), linked as a top-level window; null when none was made.
CGump* MakeFightingWindow(int32_t x, int32_t y);
