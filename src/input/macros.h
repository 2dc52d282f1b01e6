// Macros: read, bound to keys, played step by step and saved.
#pragma once

void LoadMacros();
void UpdateMacroPlayback();

// The arm/disarm action-delay counter; each game tick lowers it while above 0.
extern int g_macroActionDelay;
