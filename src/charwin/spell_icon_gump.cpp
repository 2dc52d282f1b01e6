/*
 * Draws a spell's picture once into an off-screen frame and treats it as a window that can be
 * dragged, double-clicked to cast and right-clicked to close. The mouse handlers share clickState:
 * 0 is at rest, 1 is one press seen, 2 is a second press in time, whose release casts. The free
 * functions find, move or create these windows, keeping one to a spell by searching the top-level
 * windows before a new one is made.
 */
#include "charwin/spell_icon_gump.h"

#include <cstdio>
#include <memory>

#include "charwin/spell_table.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_blit.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "input/speech_throttle.h"
#include "platform/clock.h"

CSpellIconGump::CSpellIconGump(int32_t x_, int32_t y_, int32_t spell_) : CGump(x_, y_, nullptr, nullptr, 1, 0, 0) {
    debugName = "spellicon gump";
    spell = spell_;
    const int32_t art = kFirstArt + spell;
    gumpArt = -1;
    const Size s = GetGumpSize(art);
    // The width is rounded up to a multiple of 8 and serves as the row pitch too: art 44 wide
    // gives (44 + 7) / 8 * 8 = 48. Missing art leaves both sizes 0, so HitTest then accepts no
    // point.
    width = rowPitch = (s.width + 7) / 8 * 8;
    height = s.height;
    if (!s.empty()) {
        RemakeBitmap(frames[0], uint16_t(width), uint16_t(height));
        DrawGump(CopyPixels, art, frames[0]->view(), {0, 0});
    }
}

void CSpellIconGump::Draw(const Rect& dirty) {
    if (!visible || !frames[0]) return;
    int32_t sx = 0, sy = 0;
    GumpToScreenCoords(this, sx, sy);
    // Clear pixels (the art's own and the padding to a multiple of 8) let what lies behind show.
    CGumpManager::DrawBitmapToScreen(*frames[0], Point{sx, sy}, Size{width, height}, dirty, SpanCopy);
}

bool CSpellIconGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CSpellIconGump::HandleLButtonDown(int32_t px, int32_t py) {
    pressX = px;
    pressY = py;
    BringToFront(this, 0);
    moving = 1;
    if (clickState == 1) {
        clickState = 2;
    } else {
        clickState = 1;
        firstClickTime = platform::GetClock().TickCount();
    }
}

void CSpellIconGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (!moving) return;
    // The point is relative to the window and Move takes a distance, so the pressed spot stays
    // under the pointer: pressed at 20 and now at 26 moves the window by 6.
    Move(px - pressX, py - pressY);
}

void CSpellIconGump::HandleMouseIdle() {
    // Once the double-click time has run out, the first press no longer counts. If the button is
    // still held, the press becomes a drag, and its release only ends that drag.
    if (clickState == 1 && platform::GetClock().TickCount() - firstClickTime > MouseManager::DoubleClickTime()) {
        clickState = 0;
        if (moving) dragged = 1;
    }
}

void CSpellIconGump::HandleLButtonUp(int32_t, int32_t) {
    moving = 0;
    if (dragged) {
        dragged = 0;
        // A release in state 1 changes nothing here: the state stays 1, waiting for a second press
        // or for the idle handler to end it.
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        CastSpellFromIcon(spell);
    }
    MouseManager::ReleaseCaptureOf(this);
}

void CSpellIconGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    CGumpManager::DeleteGump(this);
}

void CastSpellFromIcon(int32_t spell) {
    if (spell < 0 || spell >= SpellTable::kSpellCount) return;
    char text[16];
    // The number sent is one higher than the table's: spell 0 sends "1" and spell 63 sends "64".
    std::snprintf(text, sizeof text, "%d", int(spell + 1));
    SendTextCommand(CSpellIconGump::kCastCommand, text);
    SetLastCastSpell(spell);
}

CSpellIconGump* FindSpellIcon(int32_t spell) {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsSpellIconGump() && !g->IsClosed() && static_cast<CSpellIconGump*>(g)->spell == spell)
            return static_cast<CSpellIconGump*>(g);
    return nullptr;
}

CSpellIconGump* OpenSpellIcon(int32_t x, int32_t y, int32_t spell) {
    if (spell < 0 || spell >= SpellTable::kSpellCount) return nullptr;
    if (CSpellIconGump* open = FindSpellIcon(spell)) {
        // Move takes a distance, so the wanted position is turned into one: from x 100 to x 130 is
        // a move of 30.
        open->Move(x - open->x, y - open->y);
        CGump::BringToFront(open, 0);
        return open;
    }
    auto* icon = new CSpellIconGump(x, y, spell);
    CGumpManager::AddGump(icon);
    return icon;
}

CGump* MakeSpellIconWindow(int32_t x, int32_t y, int32_t spell) {
    if (spell < 0 || spell >= SpellTable::kSpellCount) return nullptr;
    if (CSpellIconGump* open = FindSpellIcon(spell)) {
        // Unlike OpenSpellIcon, this moves the open window without raising it.
        open->Move(x - open->x, y - open->y);
        return nullptr;
    }
    return new CSpellIconGump(x, y, spell);
}

int32_t SpellOfIcon(CGump* icon) {
    // 0 is also the number of the first spell, so the result alone does not tell an icon from
    // another window.
    return icon && icon->IsSpellIconGump() ? static_cast<CSpellIconGump*>(icon)->spell : 0;
}
