// Minimising and restoring windows, and the grid of screen slots that arranged minimised windows
// take: columns 96 pixels apart from x 16, rows 64 apart from y 16, as many as the frame holds.
#include <algorithm>

#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "gumps/gump.h"

namespace {
constexpr int32_t kSlotFirst = 16, kSlotStepX = 96, kSlotStepY = 64;
// A slot keeps this much of the frame to its right and below it.
constexpr int32_t kSlotRoomX = 112, kSlotRoomY = 80;

bool SlotTaken(const MinimizedGumpSlots& s, int32_t x, int32_t y) {
    for (int32_t i = 0; i < s.count(); ++i)
        if (s.x[size_t(i)] == x && s.y[size_t(i)] == y) return true;
    return false;
}
}  // namespace

MinimizedGumpSlots& MinimizedSlots() {
    static MinimizedGumpSlots slots;
    return slots;
}

bool FindFreeMinimizedSlot(int32_t& x, int32_t& y) {
    MinimizedGumpSlots& s = MinimizedSlots();
    const Size screen = g_frame.size;
    for (int32_t sx = kSlotFirst; sx < screen.width - kSlotRoomX; sx += kSlotStepX)
        for (int32_t sy = kSlotFirst; sy < screen.height - kSlotRoomY; sy += kSlotStepY) {
            if (SlotTaken(s, sx, sy)) continue;
            s.x.push_back(sx);
            s.y.push_back(sy);
            x = sx;
            y = sy;
            return true;
        }
    return false;
}

void FreeMinimizedSlot(int32_t x, int32_t y) {
    MinimizedGumpSlots& s = MinimizedSlots();
    for (size_t i = 0; i < s.x.size(); ++i)
        if (s.x[i] == x && s.y[i] == y) {
            s.x.erase(s.x.begin() + ptrdiff_t(i));
            s.y.erase(s.y.begin() + ptrdiff_t(i));
            return;
        }
}

void CGump::Minimize(CGump* gump) {
    if (!gump) return;
    if (gump->minimisedSlotX == 0 && g_settings.AutoArrangeMinimized) {
        int32_t sx = 0, sy = 0;
        if (FindFreeMinimizedSlot(sx, sy)) {
            gump->minimisedSlotX = sx;
            gump->minimisedSlotY = sy;
            gump->minimisedX = sx;
            gump->minimisedY = sy;
        }
    }
    gump->normalX = gump->x;
    gump->normalY = gump->y;
    gump->minimised = 1;
    gump->x = gump->minimisedX;
    gump->y = gump->minimisedY;
}

// The window keeps its slot coordinates after the slot is freed: its next minimise goes back to
// the same place, even when another window has taken the slot meanwhile.
void CGump::Restore(CGump* gump) {
    if (!gump) return;
    gump->minimisedX = gump->x;
    gump->minimisedY = gump->y;
    gump->x = gump->normalX;
    gump->y = gump->normalY;
    gump->minimised = 0;
    if (gump->minimisedSlotX != 0) FreeMinimizedSlot(gump->minimisedSlotX, gump->minimisedSlotY);
}
