// The 16-bit drawing primitives of windows and text pictures: rectangle fill, line, blended line
// and the restore of a line from a saved copy. Corners and end points are inclusive. Callers keep
// their points inside the picture; points outside the surface's clip are left alone, so a wrong
// coordinate can never write outside the pixels.
#pragma once
#include <cstdint>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"

// Fills exactly the columns left..right of the rows top..bottom. Returns 1.
int32_t FillRect16(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour, const Surface16& target);
int32_t FillRect16(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour, Bitmap16& target);

// The walk from (x0, y0) to (x1, y1): straight lines pixel by pixel; otherwise one step along the
// longer axis per point with the other carried in 16.16 fixed point. Each returns 1.
int32_t DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, const Surface16& target);
int32_t DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, Bitmap16& target);
// Moves each channel of the pixels on the line halfway toward 30.
int32_t DrawBlendedLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Surface16& target);
int32_t DrawBlendedLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Bitmap16& target);
// Copies the pixels on the line from source, a picture of the same size (a line drawn before is
// erased); nothing when the sizes differ.
int32_t RestoreLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Surface16& target, const Surface16& source);
int32_t RestoreLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Bitmap16& target, Bitmap16& source);

// The number of points the last line walk stepped through, inside its clip or not (tests: a walk
// costs what the clip can show, not the length of the line). Main thread only.
uint64_t LastLineWalkSteps();
