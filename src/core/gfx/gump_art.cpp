#include "core/gfx/gump_art.h"

#include <algorithm>

#include "core/app/no_coverage.h"
#include "core/files/byte_reader.h"
#include "core/files/dhd_cache.h"

namespace {

// The part of a w x h picture placed at `at` that falls inside the surface's clip and its bounds,
// in the picture's own coordinates; empty when nothing shows. 64-bit, so far-off positions cannot
// wrap around into view.
Rect VisiblePart(const Surface16& target, Point at, Size size) {
    if (!target.valid() || size.empty()) return {};
    const Rect c = target.clip.intersect(target.bounds());
    const int64_t left = std::max<int64_t>(0, int64_t(c.left) - at.x);
    const int64_t top = std::max<int64_t>(0, int64_t(c.top) - at.y);
    const int64_t right = std::min<int64_t>(size.width, int64_t(c.right) - at.x);
    const int64_t bottom = std::min<int64_t>(size.height, int64_t(c.bottom) - at.y);
    if (left >= right || top >= bottom) return {};
    return {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

Surface16 ArraySurface(uint16_t* pixels, Size size) {
    if (!pixels || size.empty()) return {};
    return Surface16(pixels, size.width, size.height, size.width);
}

// Collects decoded pixels into a buffer and hands them on, a buffer-full at a time.
class RowDecoder {
  public:
    RowDecoder(SpanHandler handler, uint16_t* target) : handler_(handler), target_(target) {}
    MV_NO_COVERAGE void put(uint16_t colour, int64_t n) {
        while (n > 0) {
            int32_t k = int32_t(std::min<int64_t>(n, kGumpRowBuffer - filled_));
            std::fill_n(buffer_ + filled_, k, colour);
            filled_ += k;
            n -= k;
            if (filled_ == kGumpRowBuffer) flush();
        }
    }
    MV_NO_COVERAGE void flush() {
        if (filled_) handler_(target_ + at_, buffer_, filled_);
        at_ += filled_;
        filled_ = 0;
    }

  private:
    SpanHandler handler_;
    uint16_t* target_;  // where the first decoded pixel goes
    int32_t at_ = 0;
    int32_t filled_ = 0;
    uint16_t buffer_[kGumpRowBuffer];
};

// A reader positioned at row y's runs; false when the row's table entry or offset lies outside
// the item (the row is then skipped). The fuzz build traces it where a pixel is looked up
// (GumpArtPixel), not where DrawRow draws a row.
bool RowReader(const GumpArtItem& art, int32_t y, ByteReader& r) {
    r = ByteReader(art.bytes, art.length);
    if (!r.seek(uint64_t(y) * 4) || !r.has(4)) return false;
    const uint64_t start = uint64_t(r.u32le()) * 4;
    return start < art.length && r.seek(start);
}

// Row y's runs as DrawRow reads them: the 32-bit words from the row's start to the item's end,
// or none when the row's table entry or offset lies outside the item (the row is then skipped).
// RowReader's bounds in three comparisons, which the fuzz build still traces (the reader's calls
// for every row of every tiled copy were a sixth of a screen's time).
bool RowWords(const GumpArtItem& art, int32_t y, const uint8_t*& p, const uint8_t*& end) {
    const uint64_t entry = uint64_t(y) * 4;
    if (y < 0 || entry + 4 > art.length) return false;
    const uint8_t* e = art.bytes + entry;
    const uint64_t start = uint64_t(uint32_t(e[0]) | uint32_t(e[1]) << 8 | uint32_t(e[2]) << 16 | uint32_t(e[3]) << 24) * 4;
    if (start >= art.length) return false;
    p = art.bytes + start;
    end = art.bytes + art.length;
    return true;
}

MV_NO_COVERAGE uint32_t Word(const uint8_t*& p) {
    const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    return word;
}

// A run of one colour: short ones in place, long ones (pictures and frames have many) by
// FillPixels, whose byte fills and copies the sanitizer builds check as a whole.
MV_NO_COVERAGE void FillRun(uint16_t* at, int64_t n, uint16_t colour) {
    if (n < 32)
        for (int64_t i = 0; i < n; ++i) at[i] = colour;
    else
        FillPixels(at, size_t(n), colour);
}

// The plain copies need no row buffer: a run is a fill of the target (SpanCopy, skipZero, leaves
// the target alone under a transparent run), which is most of what tiled backgrounds cost.
// Columns [from, to) of the row whose runs are [p, end); target points at column `from`. The
// words are read in place and the bounds kept in registers: this runs for every row of every
// copy.
MV_NO_COVERAGE void PlainRow(const uint8_t* p, const uint8_t* end, int64_t from, int64_t to, uint16_t* target,
                             bool skipZero) {
    int64_t pos = 0;
    for (; pos < to && end - p >= 4; p += 4) {
        const uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        const int64_t n = word >> 16;
        const int64_t a = pos > from ? pos : from, b = pos + n < to ? pos + n : to;
        const uint16_t colour = uint16_t(word & 0xFFFF);
        if (a < b && (colour || !skipZero)) FillRun(target + (a - from), b - a, colour);
        pos += n;
    }
    const int64_t a = pos > from ? pos : from;
    if (a < to && !skipZero) FillRun(target + (a - from), to - a, 0);
}

// One row of `width`-wide copies placed from column x0 (x0 <= left) across the target columns
// [left, right) of `row`, each through SpanCopy.
MV_NO_COVERAGE void TileRow(const uint8_t* p, const uint8_t* end, int64_t width, int64_t x0, int64_t left,
                            int64_t right, uint16_t* row) {
    for (int64_t start = x0 + (left - x0) / width * width; start < right; start += width) {
        const int64_t from = left > start ? left - start : 0, to = right - start < width ? right - start : width;
        PlainRow(p, end, from, to, row + (start + from), true);
    }
}

// Columns [from, to) of row y; target points at the target pixel of column `from`.
MV_NO_COVERAGE void DrawRow(SpanHandler handler, const GumpArtItem& art, int32_t y, int32_t from, int32_t to, uint16_t* target) {
    const uint8_t *p = nullptr, *end = nullptr;
    if (!RowWords(art, y, p, end)) return;
    if (handler == SpanCopy || handler == CopyPixels) return PlainRow(p, end, from, to, target, handler == SpanCopy);
    RowDecoder out(handler, target);
    int64_t pos = 0;
    while (pos < to && end - p >= 4) {
        const uint32_t word = Word(p);
        const int64_t n = word >> 16;
        if (!n) continue;
        const int64_t a = std::max<int64_t>(pos, from), b = std::min<int64_t>(pos + n, to);
        if (a < b) out.put(uint16_t(word & 0xFFFF), b - a);
        pos += n;
    }
    // A row whose runs end early is transparent to the width.
    if (pos < to) out.put(0, to - std::max<int64_t>(pos, from));
    out.flush();
}

// The rows v (the art's visible part, in its own coordinates) of the art at `at`, one by one.
// The loop over the rows is not traced; each row's runs are found by RowWords, which is.
MV_NO_COVERAGE void DrawRows(SpanHandler handler, const GumpArtItem& art, const Surface16& target, Point at,
                             const Rect& v) {
    for (int32_t y = v.top; y < v.bottom; ++y)
        DrawRow(handler, art, y, v.left, v.right, target.row(at.y + y) + (at.x + v.left));
}

// The target's rows and columns `part` of the copies tiled from `at` (at.x <= part.left, at.y <=
// part.top): a row's runs are found once for all the copies across (DrawGumpArt finds them per
// copy), by RowWords, still traced.
MV_NO_COVERAGE void TileRows(const GumpArtItem& art, const Surface16& target, Point at, const Rect& part) {
    const int64_t w = art.size.width, h = art.size.height;
    for (int64_t y = part.top; y < part.bottom; ++y) {
        const uint8_t *p = nullptr, *end = nullptr;
        if (RowWords(art, int32_t((y - at.y) % h), p, end))
            TileRow(p, end, w, at.x, part.left, part.right, target.row(int32_t(y)));
    }
}

}  // namespace

GumpArtItem GetGumpArt(int32_t gumpId) {
    if (gumpId < 0) return {};
    uint32_t length = 0, extra = 0;
    const uint8_t* p = CDHDCache::GetCacheItem(DataFile::GumpIdx, DataFile::GumpArt, uint32_t(gumpId), &length, &extra);
    if (!p || !length) return {};
    return {p, length, {int32_t(extra >> 16), int32_t(extra & 0xFFFF)}};
}

Size GetGumpSize(int32_t gumpId) {
    GumpArtItem art = GetGumpArt(gumpId);
    return art ? art.size : Size{};
}

void DrawGumpArt(SpanHandler handler, const GumpArtItem& art, const Surface16& target, Point at) {
    if (!handler || !art) return;
    const Rect v = VisiblePart(target, at, art.size);
    if (v.empty()) return;
    DrawRows(handler, art, target, at, v);
}

void DrawGump(SpanHandler handler, int32_t gumpId, const Surface16& target, Point at) {
    DrawGumpArt(handler, GetGumpArt(gumpId), target, at);
}

uint16_t GumpArtPixel(const GumpArtItem& art, Point p) {
    if (!art || p.x < 0 || p.y < 0 || p.x >= art.size.width || p.y >= art.size.height) return 0;
    ByteReader r;
    if (!RowReader(art, p.y, r)) return 0;
    int64_t pos = 0;
    while (r.has(4)) {
        const uint32_t word = r.u32le();
        pos += word >> 16;
        if (p.x < pos) return uint16_t(word & 0xFFFF);
    }
    return 0;
}

void TileGumpArt(const GumpArtItem& art, const Surface16& target, Point at, int64_t xEnd, int64_t yEnd) {
    if (!art || !target.valid() || art.size.empty()) return;
    const int64_t w = art.size.width, h = art.size.height;
    // Where the copies that start before `end` end: the last one's right (or bottom) edge.
    auto reach = [](int64_t from, int64_t step, int64_t end) {
        end = std::min<int64_t>(end, INT32_MAX);
        return end <= from ? from : from + ((end - from - 1) / step + 1) * step;
    };
    const Rect c = target.clip.intersect(target.bounds());
    const int64_t left = std::max<int64_t>(c.left, at.x), right = std::min<int64_t>(c.right, reach(at.x, w, xEnd));
    const int64_t top = std::max<int64_t>(c.top, at.y), bottom = std::min<int64_t>(c.bottom, reach(at.y, h, yEnd));
    if (left >= right || top >= bottom) return;
    TileRows(art, target, at, {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)});
}

void TileGumpArtRow(const GumpArtItem& art, const Surface16& target, Point at) {
    TileGumpArt(art, target, at, INT32_MAX, int64_t(at.y) + 1);
}

void DrawGumpToBuffer(SpanHandler handler, int32_t gumpId, Point at, uint16_t* pixels, Size target) {
    DrawGump(handler, gumpId, ArraySurface(pixels, target), at);
}

void DrawGumpClipped(SpanHandler handler, int32_t gumpId, const Rect& clip, Point at, uint16_t* pixels, Size target) {
    DrawGump(handler, gumpId, ArraySurface(pixels, target).clipped(clip), at);
}

uint16_t GetGumpPixel(int32_t gumpId, Point p) { return GumpArtPixel(GetGumpArt(gumpId), p); }

void TileGumpRow(Point at, int32_t gumpId, Bitmap16& target, const Rect& clip) {
    TileGumpArtRow(GetGumpArt(gumpId), target.view().clipped(clip), at);
}

void BlitBuffer(SpanHandler handler, const uint16_t* source, Size sourceSize, const Surface16& target, Point at) {
    if (!handler || !source) return;
    const Rect v = VisiblePart(target, at, sourceSize);
    if (v.empty()) return;
    for (int32_t y = v.top; y < v.bottom; ++y)
        handler(target.row(at.y + y) + (at.x + v.left), source + ptrdiff_t(y) * sourceSize.width + v.left, v.width());
}

void BlitBufferRows(SpanHandler handler, const uint16_t* source, Size sourceSize, Point at, uint16_t* pixels,
                    Size target) {
    BlitBuffer(handler, source, sourceSize, ArraySurface(pixels, target), at);
}

void BlitBufferClipped(SpanHandler handler, const uint16_t* source, const Rect& clip, Size sourceSize, Point at,
                       uint16_t* pixels, Size target) {
    BlitBuffer(handler, source, sourceSize, ArraySurface(pixels, target).clipped(clip), at);
}
