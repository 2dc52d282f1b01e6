// Stand-ins until the skills and fighting-style windows land.
#include "charwin/character_desktop.h"

void RequestSkillsWindowFromDesktop() {}
CGump* MakeFightingWindow(int32_t x, int32_t y) { return (void)x, (void)y, nullptr; }
