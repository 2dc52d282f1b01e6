// A rain drop or snow flake: a 3 x 3 picture window that never takes the mouse, placed relative
// to the game view, with its own lifetime and steps (the weather's table moves it).
#pragma once
#include <cstdint>

#include "gumps/dumb_gump.h"

class WeatherParticleGump : public CDumbGump {
  public:
    static constexpr int32_t kSide = 3;
    static constexpr int32_t kTag = 0x57;  // 'W'
    // kind 1 rain, anything else snow; (x, y) game-view pixels.
    WeatherParticleGump(int kind, int32_t x, int32_t y);
    // The game-view point (x, y) on the screen.
    void PlaceAt(int32_t x, int32_t y);
    // The picture drawn anew from a gump art (a plain copy).
    void RedrawFromArt(int32_t art);
    int32_t lifetime = 0, xStep = 0, yStep = 0;
};

// The screen point of game-view pixel (0, 0).
Point GameViewOrigin();
