// PLACEHOLDER bodies: minimising and the slot grid are being built.
#include "gumps/gump.h"

MinimizedGumpSlots& MinimizedSlots() {
    static MinimizedGumpSlots slots;
    return slots;
}
bool FindFreeMinimizedSlot(int32_t&, int32_t&) { return false; }
void FreeMinimizedSlot(int32_t, int32_t) {}
void CGump::Minimize(CGump*) {}
void CGump::Restore(CGump*) {}
