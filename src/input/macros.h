// Macros: read, bound to keys, played step by step and saved.
#pragma once
#include <cstdint>
#include <vector>

void LoadMacros();
void UpdateMacroPlayback();

// The key a macro is bound to, with exactly these modifiers.
struct MacroKey {
    uint32_t virtualKey = 0;
    bool ctrl = false, alt = false, shift = false;
};
// The keys of the macro list, in list order (a macro's number is its index).
std::vector<MacroKey>& MacroKeys();
// The number of the macro bound to this key and these modifiers, or -1.
int FindMacroForKey(uint32_t virtualKey, bool ctrl, bool alt, bool shift);
// Start playing macro number index (a number outside the list does nothing).
void PlayMacro(int index);
// The macro being played, or -1.
int PlayingMacro();

// The arm/disarm action-delay counter; each game tick lowers it while above 0.
extern int g_macroActionDelay;
