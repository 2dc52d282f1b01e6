// The quest pointer: a small arrow that the server sets on a world cell (0xBA). It stands at the
// cell's place on the game view, kept inside the view, and points from the player toward the
// cell (arts 4500-4507 by the heading's octant); every 11th update it is drawn hued so that it
// blinks. It takes no mouse input. One of a kind: the gump manager's Singles().pointer holds it,
// and CGumpManager::ShowPointerGump moves, shows or hides it.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CPointerGump : public CGump {
  public:
    static constexpr int32_t kBaseArt = 4500;
    static constexpr int32_t kBlinkHue = 34;
    static constexpr int32_t kBlinkEvery = 11;

    // Points at world cell (x, y); the art index is the message's active byte.
    CPointerGump(int32_t x, int32_t y, int32_t artIndex);
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t, int32_t) override { return false; }
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return 0; }  // follows its cell and blinks
    bool IsPointerGump() override { return true; }
    bool IsDisposable() override { return false; }

    // The art for a heading (0..255) under an art index: its base + (octant + 1) mod 8.
    static int32_t ArtForHeading(int32_t heading, int32_t artIndex);
    // The base art of an art index: a table of three rows, the index clamped into it.
    static int32_t BaseArt(int32_t artIndex);

    int32_t pointX = 0, pointY = 0;  // the world cell pointed at
    int32_t artIndex = 0;
    int32_t counter = 0;
    int32_t shownArt = 0;  // the art the frame holds
    bool blinkDrawn = false;  // the frame holds the hued form
};
