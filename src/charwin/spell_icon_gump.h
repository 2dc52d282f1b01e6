// A spell's icon as a small window of its own (art 2240 + spell): it moves with the mouse and a
// double click casts the spell (text command 0x56 "%d" of the spell number 1..64). One window a
// spell; closing the disposable windows leaves it. The desktop file keeps each (spell, x, y).
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CSpellIconGump : public CGump {
  public:
    static constexpr int32_t kFirstArt = 2240;
    static constexpr uint8_t kCastCommand = 0x56;

    // spell: 0..63 (clamped into the table by the callers).
    CSpellIconGump(int32_t x, int32_t y, int32_t spell);

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    bool IsDisposable() override { return false; }
    bool IsSpellIconGump() override { return true; }

    int32_t spell = 0;
    int32_t moving = 0, dragged = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t pressX = 0, pressY = 0;
};

// Casts spell (0..63) as an icon does: 0x56 with "%d" of spell + 1; it becomes the last cast spell.
void CastSpellFromIcon(int32_t spell);
// The open icon window of the spell, or null.
CSpellIconGump* FindSpellIcon(int32_t spell);
// The spell's icon at (x, y): an open one is moved there and raised, else a new one is linked as a
// top-level window. Null for a spell outside 0..63.
CSpellIconGump* OpenSpellIcon(int32_t x, int32_t y, int32_t spell);
// The desktop's spell icon: a new unlinked window for the loader to link, or null when the
// spell's icon is open already (it is moved to (x, y) instead) or the spell is outside the table.
CGump* MakeSpellIconWindow(int32_t x, int32_t y, int32_t spell);
// The spell of an icon window (0 for anything else).
int32_t SpellOfIcon(CGump* icon);
