/*
 * Makes and moves the small rain and snow windows, whose positions are given in game-view pixels.
 * The constructor and PlaceAt both add the view's origin, read anew on each call, so a particle
 * follows a moved view only when it is placed again. RedrawFromArt changes the pixels and leaves
 * the position alone.
 */
#include "gumps/weather_particle_gump.h"

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "scene/view_buffer.h"

namespace {
constexpr uint16_t kRainPicture[9] = {0x01a5, 0x001e, 0x001e, 0x01a5, 0x001e, 0x01a5, 0x001e, 0x001e, 0x01a5};
constexpr uint16_t kSnowPicture[9] = {0x001e, 0x7fff, 0x001e, 0x7fff, 0x7fff, 0x7fff, 0x001e, 0x7fff, 0x001e};
}  // namespace

Point GameViewOrigin() {
    const Rect v = SceneView::ViewRect();
    return {v.left, v.top};
}

WeatherParticleGump::WeatherParticleGump(int kind, int32_t x_, int32_t y_)
    : CDumbGump(0, 0, nullptr, kSide, kSide, kTag, kind == 1 ? kRainPicture : kSnowPicture) {
    debugName = "weather particle gump";
    const Point o = GameViewOrigin();
    x = o.x + x_;
    y = o.y + y_;
}

void WeatherParticleGump::PlaceAt(int32_t px, int32_t py) {
    const Point o = GameViewOrigin();
    // Move gets a difference: origin 10, px 5 and x 12 give 3. The 64-bit sum cannot overflow.
    const int64_t dx = int64_t{o.x} + px - x, dy = int64_t{o.y} + py - y;
    if (dx || dy) Move(static_cast<int32_t>(dx), static_cast<int32_t>(dy), 1, nullptr, 0);
}

void WeatherParticleGump::RedrawFromArt(int32_t art) {
    Bitmap16& p = picture();
    FillPixels(p.pixels.data(), p.pixels.size(), uint16_t{0});
    DrawGumpToBuffer(SpanCopy, art, {0, 0}, p.pixels.data(), {p.width, p.height});
}
