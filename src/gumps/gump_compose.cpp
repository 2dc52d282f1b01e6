#include "gumps/gump_compose.h"

#include <algorithm>

#include "core/app/no_coverage.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "platform/clock.h"

namespace {

uint32_t Random(uint32_t n) { return n ? platform::GetRandom().Next() % n : 0; }

// The target as the blitters take it: the bitmap's pixels and size, and the part drawn into.
struct Canvas {
    uint16_t* pixels;
    Size size;
    Rect clip;
    explicit Canvas(Bitmap16& b, const Rect& within = {0, 0, INT32_MAX, INT32_MAX})
        : pixels(b.pixels.empty() ? nullptr : b.pixels.data()),
          size{b.width, b.height},
          clip(within.intersect({0, 0, b.width, b.height})) {}
};

void Put(const Canvas& c, int32_t art, int32_t x, int32_t y, SpanHandler handler = SpanCopy) {
    DrawGumpClipped(handler, art, c.clip, {x, y}, c.pixels, c.size);
}

// Copies of one piece from `from` while below `to` along one axis, clipped to `band`. A missing
// piece (size 0) would never advance, so it draws nothing. Only the copies that reach the
// canvas's clip are drawn.
void Repeat(const Canvas& c, int32_t art, bool horizontal, int32_t from, int32_t to, int32_t across, Rect band) {
    // One piece throughout, looked up once: its bytes stay valid while no other art is looked up.
    const GumpArtItem item = GetGumpArt(art);
    const Size s = item ? item.size : Size{};
    const int32_t step = horizontal ? s.width : s.height;
    band = band.intersect(c.clip);
    if (step <= 0 || band.empty()) return;
    const Surface16 target = Surface16(c.pixels, c.size.width, c.size.height, c.size.width).clipped(band);
    if (horizontal)
        TileGumpArt(item, target, {from, across}, to, int64_t(across) + 1);
    else
        TileGumpArt(item, target, {across, from}, int64_t(across) + 1, to);
}

// Tiles over `area`, clipped to it (and drawn only where they reach the canvas's clip).
void Tile(const Canvas& c, int32_t art, const Rect& area) {
    const GumpArtItem item = GetGumpArt(art);
    const Rect part = area.intersect(c.clip);
    if (!item || item.size.empty() || part.empty()) return;
    const Surface16 target = Surface16(c.pixels, c.size.width, c.size.height, c.size.width).clipped(part);
    TileGumpArt(item, target, {area.left, area.top}, INT32_MAX, INT32_MAX);
}

void Ornaments(const Canvas& c, int32_t base, const Rect& r) {
    const int32_t W = r.width(), H = r.height();
    auto horizontal = [&](int32_t a, int32_t b, bool bottom) {
        const Size sa = GetGumpSize(base + a), sb = GetGumpSize(base + b);
        OrnamentPair p;
        if (sa.empty() || sb.empty() || !PlaceOrnamentPair(W, sa.width, sb.width, p)) return;
        Put(c, base + a, r.left + p.first, bottom ? r.bottom - sa.height : r.top, CopyPixels);
        Put(c, base + b, r.left + p.second, bottom ? r.bottom - sb.height : r.top, CopyPixels);
    };
    auto vertical = [&](int32_t a, int32_t b, bool right) {
        const Size sa = GetGumpSize(base + a), sb = GetGumpSize(base + b);
        OrnamentPair p;
        if (sa.empty() || sb.empty() || !PlaceOrnamentPair(H, sa.height, sb.height, p)) return;
        Put(c, base + a, right ? r.right - sa.width : r.left, r.top + p.first, CopyPixels);
        Put(c, base + b, right ? r.right - sb.width : r.left, r.top + p.second, CopyPixels);
    };
    horizontal(kOrnamentTopA, kOrnamentTopB, false);
    horizontal(kOrnamentBottomA, kOrnamentBottomB, true);
    vertical(kOrnamentLeftA, kOrnamentLeftB, false);
    vertical(kOrnamentRightA, kOrnamentRightB, true);
}

// The nine pieces inside r (target coordinates); the corners are clipped only to the target,
// the edges and the centre to their bands inside r.
void Frame(const Canvas& c, int32_t base, const Rect& r, bool noOrnaments) {
    if (!c.pixels || r.empty()) return;
    auto size = [base](int32_t piece) { return GetGumpSize(base + piece); };
    const Size tl = size(kFrameTopLeft), top = size(kFrameTop), tr = size(kFrameTopRight);
    const Size left = size(kFrameLeft), right = size(kFrameRight);
    const Size bl = size(kFrameBottomLeft), bottom = size(kFrameBottom), br = size(kFrameBottomRight);
    const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;

    Put(c, base + kFrameTopLeft, L, T);
    if (top.width <= 0) return;
    Repeat(c, base + kFrameTop, true, L + tl.width, R - tr.width, T,
           Rect{L + tl.width, T, R - tr.width, B}.intersect(r));
    Put(c, base + kFrameTopRight, R - tr.width, T);

    Repeat(c, base + kFrameLeft, false, T + tl.height, B - bl.height, L,
           Rect{L, T + tl.height, R, B - bl.height}.intersect(r));
    Put(c, base + kFrameBottomLeft, L, B - bl.height);

    Repeat(c, base + kFrameRight, false, T + tr.height, B - br.height, R - right.width,
           Rect{L, T + tr.height, R, B - br.height}.intersect(r));
    Put(c, base + kFrameBottomRight, R - br.width, B - br.height);

    Repeat(c, base + kFrameBottom, true, L + bl.width, R - br.width, B - bottom.height,
           Rect{L + bl.width, T, R - br.width, B}.intersect(r));

    Tile(c, base + kFrameCentre, Rect{L + left.width, T + top.height, R - right.width, B - bottom.height});

    if (!noOrnaments) Ornaments(c, base, r);
}

// The ornaments Frame adds after its pieces (none when Frame stops before its edges).
void FrameOrnaments(const Canvas& c, int32_t base, const Rect& r) {
    if (!c.pixels || r.empty() || GetGumpSize(base + kFrameTop).width <= 0) return;
    Ornaments(c, base, r);
}

Rect RectOf(const GumpFrameRecord& record) {
    return {record.x, record.y, int32_t(int64_t(record.x) + record.width), int32_t(int64_t(record.y) + record.height)};
}

}  // namespace

bool PlaceOrnamentPair(int32_t length, int32_t sizeA, int32_t sizeB, OrnamentPair& out) {
    if (sizeA <= 0 || sizeB <= 0) return false;
    if (int64_t(length) <= int64_t(sizeA) + sizeB + kOrnamentRoom) return false;
    const int32_t a = int32_t(Random(uint32_t(length - sizeA - 2 * kOrnamentMargin))) + kOrnamentMargin;
    // The second goes anywhere in [lo, hi] but closer to the first than sizeA + gap.
    const int64_t lo = kOrnamentMargin, hi = int64_t(length) - sizeB - kOrnamentMargin - 1;
    const int64_t beforeEnd = std::min<int64_t>(hi, int64_t(a) - sizeA - kOrnamentGap);
    const int64_t afterStart = std::max<int64_t>(lo, int64_t(a) + sizeA + kOrnamentGap);
    const int64_t before = std::max<int64_t>(0, beforeEnd - lo + 1);
    const int64_t after = std::max<int64_t>(0, hi - afterStart + 1);
    if (before + after == 0) return false;
    const int64_t pick = Random(uint32_t(before + after));
    out.first = a;
    out.second = int32_t(pick < before ? lo + pick : afterStart + (pick - before));
    return true;
}

void DrawTiledGump(int32_t art, Bitmap16& target) {
    const Canvas c(target);
    const Size s = GetGumpSize(art);
    if (!c.pixels || s.empty()) return;
    TileGumpArt(GetGumpArt(art), Surface16(c.pixels, c.size.width, c.size.height, c.size.width), {0, 0}, INT32_MAX,
                INT32_MAX);
}

void DrawGumpFrame(int32_t baseArt, Bitmap16& target, bool noOrnaments) {
    const Canvas c(target);
    Frame(c, baseArt, {0, 0, c.size.width, c.size.height}, noOrnaments);
}

void DrawGumpFrameRecord(const GumpFrameRecord& record) {
    if (!record.target || record.width <= 0 || record.height <= 0) return;
    const Canvas c(*record.target, record.clip);
    Frame(c, record.baseArt, RectOf(record), record.noOrnaments);
}

void DrawGumpFrameOrnaments(const GumpFrameRecord& record) {
    if (!record.target || record.width <= 0 || record.height <= 0 || record.noOrnaments) return;
    const Canvas c(*record.target, record.clip);
    FrameOrnaments(c, record.baseArt, RectOf(record));
}

void DrawGumpBar(int32_t baseArt, Bitmap16& target) {
    const Canvas c(target);
    const Size l = GetGumpSize(baseArt), m = GetGumpSize(baseArt + 1), r = GetGumpSize(baseArt + 2);
    if (!c.pixels || l.width <= 0 || m.width <= 0 || r.width <= 0) return;
    Put(c, baseArt, 0, 0);
    for (int32_t x = l.width; x < c.size.width - r.width; x += m.width)
        DrawGumpClipped(SpanCopy, baseArt + 1, {0, 0, c.size.width, c.size.height}, {x, 0}, c.pixels, c.size);
    Put(c, baseArt + 2, c.size.width - r.width, 0);
}

void HighlightGumpFrame(int32_t x, int32_t y, int32_t width, int32_t baseArt, Bitmap16& target) {
    const Size l = GetGumpSize(baseArt), r = GetGumpSize(baseArt + 1);
    const int32_t h = l.height, middle = width - l.width - r.width;
    auto lighten = [&](int64_t px, int64_t py) {
        if (px < 0 || py < 0 || px >= target.width || py >= target.height) return;
        uint16_t& p = target.row(int32_t(py))[px];
        p = LightenPixel(p);
    };
    // One piece at a time: a piece's bytes stay valid only until the next art is looked up.
    auto piece = [&](int32_t art, Size s, int64_t left) {
        const GumpArtItem item = GetGumpArt(art);
        for (int32_t row = 0; row < h && row < s.height; ++row)
            for (int32_t col = 0; col < s.width; ++col)
                if (GumpArtPixel(item, {col, row})) lighten(left + col, int64_t(y) + row);
    };
    piece(baseArt, l, x);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t col = 0; col < middle; ++col) lighten(int64_t(x) + l.width + col, int64_t(y) + row);
    piece(baseArt + 1, r, int64_t(x) + l.width + middle);
}

MV_NO_COVERAGE void OutlineImage16(uint16_t* pixels, int32_t width, int32_t height, uint16_t keyColour) {
    if (!pixels || width <= 2 || height <= 2) return;
    // In place, rows top to bottom: a pixel set to the key earlier is never taken for text.
    const ptrdiff_t pitch = width;
    const ptrdiff_t around[8] = {-pitch, -pitch + 1, 1, pitch + 1, pitch, pitch - 1, -1, -pitch - 1};
    for (int32_t py = 1; py < height - 1; ++py)
        for (int32_t px = 1; px < width - 1; ++px) {
            uint16_t* p = pixels + py * pitch + px;
            if (*p == 0 || *p == keyColour) continue;
            for (ptrdiff_t d : around)
                if (p[d] == 0) p[d] = keyColour;
        }
}
