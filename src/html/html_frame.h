// The tiled frame of the text boxes, the messenger windows and their lists: nine gump arts (the
// four corners, the four edges and the middle) tiled over a buffer.
#pragma once
#include <array>
#include <cstdint>

#include "core/gfx/bitmap16.h"

// Top-left, top, top-right, left, middle, right, bottom-left, bottom, bottom-right.
using FrameArts = std::array<int32_t, 9>;

// Paints the frame over width x height of the bitmap (which may be wider: a scroll bar beside it
// stands outside the frame). The top and bottom bands are as high as the top tile; the middle rows
// step by the lowest of the left, middle and right tiles. Missing arts draw nothing.
void PaintTiledFrame(Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height);

// The bitmap cleared to 0 and the frame painted over width x height of it, through a few painted
// frames kept for the whole process (main thread only): a window opened again, or a list repainted
// at each change of its lines, copies its frame instead of tiling the nine pieces again. At most 16
// are kept of at most 262,144 pixels each, and one of at most 1,048,576 (a window-sized picture);
// larger pictures are painted each time.
void PaintClearedShared(Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height);
