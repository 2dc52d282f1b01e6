#include "input/macros.h"

#include "core/app/mv_report.h"

int g_macroActionDelay = 0;

namespace {
std::vector<MacroKey> g_keys;
int g_playing = -1;
}  // namespace

void LoadMacros() { MVReport::outputText("LoadMacros: begin.\n"); }
// The macro actions come with the macro list's reader; a started macro stays the one playing.
void UpdateMacroPlayback() {}

std::vector<MacroKey>& MacroKeys() { return g_keys; }

int FindMacroForKey(uint32_t virtualKey, bool ctrl, bool alt, bool shift) {
    for (size_t i = 0; i < g_keys.size(); ++i) {
        const MacroKey& k = g_keys[i];
        if (k.virtualKey == virtualKey && k.ctrl == ctrl && k.alt == alt && k.shift == shift)
            return static_cast<int>(i);
    }
    return -1;
}

void PlayMacro(int index) {
    if (index < 0 || static_cast<size_t>(index) >= g_keys.size()) return;
    g_playing = index;
    MVReport::outputText("PlayMacro: %d.\n", index);
}

int PlayingMacro() { return g_playing; }
