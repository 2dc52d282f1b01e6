// The circle of transparency: inside a circle around a point of the game view (just above the
// player) the pixels of tall statics are blended with what lies behind them, see-through at the
// centre and opaque at the rim, so that the player stays visible behind walls. Objects drawn
// through the circle are not picked. Switched by the UseCircleTrans setting (the macro action
// flips it and redraws the view), sized by CircleTransRadius, placed by CircleTransPos.
//
// One static instance; main thread only.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"

class CObj;

namespace CircleTrans {
constexpr int32_t kMinRadius = 2;
constexpr int32_t kMaxRadius = 256;
constexpr int32_t kDefaultRadius = 64;
// Statics 6038..6066 are never seen through.
constexpr int32_t kFirstExempt = 6038, kLastExempt = 6066;
// An object must reach more than this above the player's z to be seen through.
constexpr int32_t kMinRise = 5;

// The switch (the UseCircleTrans setting).
bool IsOn();

// r clamped to 2..256, then update().
void setRadius(int32_t r);
// Negative values become 0, x at most view width - 1, y at most view height - 1; then update().
void setCentre(int32_t x, int32_t y);
// Radius squared, blend shift, blend function and the bounding rectangle anew.
void update();
// The settings' radius and position (after the configuration is read).
void ApplySettings();
// Entering the game: the centre of the game view, 5 pixels above it.
void CentreOnView();

// Whether the object is drawn through the circle (and skipped by picking). Whether the circle is
// on is the caller's test.
bool contains(CObj* object);
inline bool Covers(CObj* object) { return contains(object); }

// Run-length art at view pixel (x, y) into SceneView::CurrentTarget(), clipped to clip (view
// pixels) exactly as the clipped art blitter clips; pixels within the radius are blended with
// the view pixel under them, the others go through the handler as usual.
void drawArt(SpanHandler handler, const ArtItem& art, const Rect& clip, int32_t x, int32_t y);

// One 5-5-5 blend: object pixel s over view pixel t at squared distance d2 (0..R) from the
// centre: t at the centre, s at the rim.
uint16_t Blend(uint16_t s, uint16_t t, int32_t d2);

int32_t Radius();
int32_t RadiusSquared();
int32_t BlendShift();  // log2 of the radius squared when that is a power of two, else 0
bool UsesShiftBlend();
Point Centre();
// The bounding rectangle (view pixels): centre -/+ (radius + 1).
Rect Bounds();
// The bounding rectangle while the circle is on, else empty.
Rect ScreenRect();

// Radius 64 at the centre of a 640 x 480 view, as before the settings are read.
void ResetForTest();
}  // namespace CircleTrans
