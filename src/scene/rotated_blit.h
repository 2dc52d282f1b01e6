// Rotated art: the 256-step angle tables (16.16 fixed point), the angle functions, the colour
// tables the rotated blitters blend through (the grey table and the seven render-mode shade
// tables), the bounds of a rotated rectangle and the four rotated blitters of run-length art.
// The blitters map every target pixel back to its source, so each is written at most once and
// no holes appear; they use no floating point per pixel.
//
// Main thread only (the tables are built once, before the main loop).
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "core/gfx/skip_draw_handler.h"

namespace RotatedBlit {
constexpr int32_t kAngles = 256;

// Builds the angle tables, the grey table and the render-mode shade tables (the span
// handlers' tables 1..7). Called at start-up; later calls do nothing.
void BuildTables();

// cos and sin of angle * 2 pi / 256, times 65536, truncated toward zero.
int32_t Cos(uint8_t angle);
int32_t Sin(uint8_t angle);
// The brightness 0..31 of a 5-5-5 pixel (the mean of its three channels).
uint8_t Grey(uint16_t pixel);
}  // namespace RotatedBlit

// The angle index of an angle in radians (truncated toward zero; may lie outside 0..255).
int32_t AngleFromRadians(float radians);
// The heading from point 1 toward point 2 in 256ths of a turn, 0 up, 64 right, 128 down.
int32_t HeadingBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The bounding box of rect turned by angle about its centre.
void RotateRectBounds(uint8_t angle, Rect& rect);

// The art turned by angle about its centre. box is the part of the turned picture to draw, in
// the art's own coordinates ((0, 0) its top-left corner; the box may reach outside the art); its
// top-left corner lands at `at` of the target, clipped to the target's clip. A target pixel
// whose source lies outside the art or is 0 is left alone.
void DrawRotatedArt(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle);
// Blended per channel through the current shade table (SelectShadeTable).
void DrawRotatedArtShaded(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle);
// The hue's colour for the source pixel's brightness (the current span hue, SetSpanHue; none:
// the source pixel).
void DrawRotatedArtHued(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle);
// The hue's colour for the source's green channel, then blended through the shade table.
void DrawRotatedArtHuedShaded(const ArtItem& art, const Rect& box, const Surface16& target, Point at, uint8_t angle);
