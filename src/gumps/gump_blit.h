// The copy of a gump's picture into the drawing pass's frame, shared by the gumps that draw a
// bitmap of their own beside their frame (a minimised picture, a text under a window).
#pragma once
#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"
#include "core/gfx/span_handlers.h"

namespace CGumpManager {
// Copies the bitmap (its first shown.width x shown.height pixels, no more than it holds) to the
// screen at `at` through copy, within the dirty rectangle and the screen, into the current piece.
void DrawBitmapToScreen(const Bitmap16& bitmap, Point at, Size shown, const Rect& dirty, SpanHandler copy);
}  // namespace CGumpManager
