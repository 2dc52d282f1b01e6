// Gump art (the pictures of windows and controls, from the gump index and data files) and the
// blitters of plain pixel arrays. Gump rows are decoded run by run and handed to a span handler
// once per visible row; every offset and run is checked against the item, and nothing is written
// outside the intersection of the caller's clip and the target surface's clip.
//
// The functions taking (pixels, width, height) are the entry points that callers with a bare
// array use; they wrap the array in a Surface16. BlitBuffer, BlitBufferRows and BlitBufferClipped
// touch no global state (the cursor thread calls them with SpanCopy).
#pragma once
#include <cstdint>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"
#include "core/gfx/span_handlers.h"

// One gump art item: its bytes (valid only until the next call into the data cache) and its size,
// taken from the index record's extra word (width in the upper 16 bits, height in the lower).
// The bytes start with one 32-bit row offset per row, in 32-bit words from the item's start; a row
// is a list of 32-bit runs, length in the upper 16 bits and a 5-5-5 colour (0 transparent) below.
struct GumpArtItem {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    Size size;
    explicit operator bool() const { return bytes && length && !size.empty(); }
};

// Rows are decoded through a buffer of this many pixels; wider art is handed on in pieces.
constexpr int32_t kGumpRowBuffer = 1024;

GumpArtItem GetGumpArt(int32_t gumpId);
// 0 x 0 when the art is missing.
Size GetGumpSize(int32_t gumpId);

// The art's top-left corner at `at`, clipped to the target's clip.
void DrawGumpArt(SpanHandler handler, const GumpArtItem& art, const Surface16& target, Point at);
void DrawGump(SpanHandler handler, int32_t gumpId, const Surface16& target, Point at);
// The colour at p of the art; 0 when outside, transparent or in a damaged row.
uint16_t GumpArtPixel(const GumpArtItem& art, Point p);
// Copies of the art side by side from `at` on to the right edge of the target's clip.
void TileGumpArtRow(const GumpArtItem& art, const Surface16& target, Point at);
// Copies of the art through SpanCopy at at + (i * width, j * height) for every i, j >= 0 whose
// copy starts left of xEnd and above yEnd, clipped to the target's clip: the same pixels as
// DrawGumpArt for each copy.
void TileGumpArt(const GumpArtItem& art, const Surface16& target, Point at, int64_t xEnd, int64_t yEnd);

void DrawGumpToBuffer(SpanHandler handler, int32_t gumpId, Point at, uint16_t* pixels, Size target);
// clip: right and bottom exclusive.
void DrawGumpClipped(SpanHandler handler, int32_t gumpId, const Rect& clip, Point at, uint16_t* pixels, Size target);
uint16_t GetGumpPixel(int32_t gumpId, Point p);
void TileGumpRow(Point at, int32_t gumpId, Bitmap16& target, const Rect& clip);

// A width x height array of pixels (row stride = width) at `at`, clipped to the target's clip.
void BlitBuffer(SpanHandler handler, const uint16_t* source, Size sourceSize, const Surface16& target, Point at);
void BlitBufferRows(SpanHandler handler, const uint16_t* source, Size sourceSize, Point at, uint16_t* pixels,
                    Size target);
void BlitBufferClipped(SpanHandler handler, const uint16_t* source, const Rect& clip, Size sourceSize, Point at,
                       uint16_t* pixels, Size target);
