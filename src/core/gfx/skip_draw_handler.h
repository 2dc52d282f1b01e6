// Art of the art index and data files: land art (ids below 0x4000, a 44 x 44 diamond that the tile
// rasteriser reads) and item art in run-length form, drawn run by run through a span handler.
// Every row offset, skip and count is checked against the item's length and width; a row that
// points outside the item is skipped, a run that passes the item's end or its width is cut, and
// nothing is written outside the intersection of the caller's clip and the target's clip.
//
// Run-length item: a 32-bit header (unused), width and height (16-bit), one 16-bit row offset per
// row counted in 16-bit units from the end of that table, then per row runs of (skip, count,
// count 5-5-5 pixels); skip counts from the end of the previous run; count 0 ends the row.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "core/gfx/span_handlers.h"

// An art item's bytes, valid only until the next call into the data cache.
struct ArtItem {
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    explicit operator bool() const { return bytes && length; }
};

constexpr int32_t kFirstItemArt = 0x4000;
constexpr int32_t kLandArtMask = 0x3FFF;
// The diamond of a land tile: rows of 2, 4, ... 44 pixels and back down to 2.
constexpr uint32_t kLandArtPixels = 2 * 2 * (22 * 23 / 2);
constexpr uint32_t kLandArtBytes = kLandArtPixels * 2;

// The art item of id; empty when absent.
ArtItem GetArt(int32_t artId);
// The land art of id AND 0x3FFF when it holds a whole diamond, else land art 0 when that does,
// else empty.
ArtItem GetArtOrDefault(int32_t artId);

namespace SkipDrawHandler {

void startup();

// Width and height of a run-length item; 0 x 0 when the item cannot hold its own row table.
Size size(const ArtItem& item);

// The item's top-left corner at `at`, clipped to the target's clip. Writes no global state.
void draw(SpanHandler handler, const ArtItem& item, const Surface16& target, Point at);

// The target of drawUnclipped and drawClipped (main thread).
void setTarget(const Surface16& target);
// Both stay inside the target set last: "unclipped" means no clip of the caller's own.
void drawUnclipped(SpanHandler handler, const ArtItem& item, Point at);
void drawClipped(SpanHandler handler, const ArtItem& item, const Rect& clip, Point at);

// The pixel at p: 0 in a gap, outside the item, past a damaged row, or for an empty item.
uint16_t pixelAt(const ArtItem& item, Point p);

}  // namespace SkipDrawHandler
