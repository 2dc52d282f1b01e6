// The software cursor's pieces: reading a cursor art (its hot-spot markers, its image), the war
// tint, and the save-under rectangle operations of the two drawing paths. The MouseManager entry
// points that use them (LoadCursors, DrawCursor, PollCursorPos, EndFrame, EnableCursor) are
// declared in mouse_manager.h and built in software_cursor.cpp.
//
// Both paths keep one save bitmap that holds what the screen shows under the drawn cursor: the
// timer path works on the screen copy (picture order), the present path on the frame buffer read
// as a ring. Every rectangle is clipped to the screen and to the bitmaps before a pixel is
// touched, and what is put back is exactly the rectangle that was saved.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "core/gfx/skip_draw_handler.h"

namespace SoftwareCursor {

// The markers of a run-length art: x is the index of the first marker pixel in the top row's
// first run, y the first row whose first run begins with a marker; -1 where none was found.
struct HotSpotScan {
    int32_t x = -1, y = -1;
};
HotSpotScan ScanHotSpot(const ArtItem& art, uint16_t marker);

// A cursor art larger than this either way is refused: the hot spot is a byte, and the bitmaps
// are made at the largest entry's size.
constexpr int32_t kMaxCursorSide = 256;
// The size of a cursor art; 0 x 0 for one that cannot be read or is larger than kMaxCursorSide.
Size CursorArtSize(const ArtItem& art);

// The drawn image of a cursor art: its width rounded down to even, the marker row and column
// (and the last column) left out; pixel 0 is see-through. Empty for an art CursorArtSize refuses.
OwnedSurface16 MakeCursorImage(const ArtItem& art);
// The war set's tint by a 5-5-5 colour: each non-zero pixel becomes the colour scaled by its red.
void ApplyWarTint(const Surface16& image, uint16_t colour);
// The bitmaps' size for entries of at most this size: width at least 4 and rounded up to 4,
// height at least 4.
Size BitmapSizeFor(Size largest);

// The save-under state (the display lock guards it).
struct SaveUnder {
    OwnedSurface16 save, compose;
    Rect saved;  // screen pixels held, clipped to the screen; empty when none
    Point origin;  // the drawn cursor's top-left: save pixel (x, y) is screen (origin.x + x, origin.y + y)
    bool flag = false;
};

// The rectangle a cursor at `at` of `size` may touch on a screen of screenSize: clipped to the
// screen and to the bitmaps.
Rect CursorRect(const SaveUnder& s, Point at, Size size, Size screenSize);

// Timer path, on a surface in picture order. PutBack writes the saved rectangle back;
// SaveAndCompose saves what lies under the new cursor, draws the image over a copy of it and
// writes that copy (only the saved rectangle) to the screen.
void PutBack(const Surface16& screen, const SaveUnder& s);
void SaveAndCompose(const Surface16& screen, SaveUnder& s, Point at, Size size, const Surface16& image);

// The frame buffer as the present path reads it: width x height pixels in one block, client
// point (x, y) shown from index (start + y * width + x) modulo the block.
struct Ring {
    uint16_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int64_t start = 0;
    bool valid() const { return pixels && width > 0 && height > 0; }
};
// Present path: save under the cursor (the saved rectangle, which it returns), draw the image,
// and after presenting put exactly that rectangle back.
Rect SaveFromRing(const Ring& ring, SaveUnder& s, Point at, Size size);
void DrawIntoRing(const Ring& ring, const SaveUnder& s, const Surface16& image);
void PutBackIntoRing(const Ring& ring, const SaveUnder& s);

}  // namespace SoftwareCursor
