// Backgrounds of resizable windows stacked from consecutive gump arts: a top piece, middle pieces
// repeated in turn down the frame, and a bottom piece, each overlapping the one before by a row.
#pragma once
#include <cstdint>

#include "core/gfx/bitmap16.h"

// Pieces: top = firstArt, middle = firstArt + 1 .. firstArt + middleCount, bottom = the next one.
// The top piece stands at topY; the bottom piece ends bottomMargin rows above the frame's bottom.
// Drawn with the plain copy, so colour 0 of the art is copied as it is.
void DrawTiledVertical(int32_t firstArt, int32_t middleCount, Bitmap16& target, int32_t topY, int32_t bottomMargin);

// A horizontal strip of three consecutive gump arts into target, clipped to clip (right and
// bottom exclusive): firstArt at (x, y), firstArt + 1 repeated after it while its offset from x is
// below the clip's width, and firstArt + 2 ending the strip at x + clip width. Nothing is drawn
// when any of the three is missing.
void DrawTiledHorizontal(int32_t x, int32_t y, int32_t firstArt, Bitmap16& target, const Rect& clip);
