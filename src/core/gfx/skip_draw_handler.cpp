#include "core/gfx/skip_draw_handler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/app/mv_report.h"
#include "core/app/no_coverage.h"
#include "core/files/byte_reader.h"
#include "core/files/dhd_cache.h"

namespace {

constexpr uint32_t kHeaderBytes = 8;
constexpr int32_t kRunBuffer = 1024;

Surface16 g_target;

// The item's header and where its runs start; false when the row table does not fit.
struct Layout {
    Size size;
    uint64_t runs = 0;  // byte offset of the run data
};
bool ReadLayout(const ArtItem& item, Layout& out) {
    if (!item) return false;
    ByteReader r(item.bytes, item.length);
    r.skip(4);
    const uint16_t w = r.u16le(), h = r.u16le();
    if (r.error() || w == 0 || h == 0) return false;
    out.runs = kHeaderBytes + uint64_t(h) * 2;
    if (out.runs > item.length) return false;
    out.size = {w, h};
    return true;
}

// A reader at row y's runs; false for a row whose offset points past the item. The fuzz build
// traces it where a pixel is looked up (pixelAt), not where DrawRow draws a row.
bool RowReader(const ArtItem& item, const Layout& l, int32_t y, ByteReader& r) {
    r = ByteReader(item.bytes, item.length);
    if (!r.seek(kHeaderBytes + uint64_t(y) * 2)) return false;
    const uint64_t start = l.runs + uint64_t(r.u16le()) * 2;
    return !r.error() && start < item.length && r.seek(start);
}

// Little-endian pixels out of the item into an aligned buffer for the span handler.
void CopyOut(uint16_t* to, const uint8_t* from, int32_t n) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, from, size_t(n) * 2);
    } else {
        for (int32_t i = 0; i < n; ++i) to[i] = uint16_t(from[2 * i] | from[2 * i + 1] << 8);
    }
}

// Row y's runs, columns [from, to) of the item; targetRow points at the item's column 0 only
// through offsets inside [from, to).
MV_NO_COVERAGE void DrawRow(SpanHandler handler, const ArtItem& item, const Layout& l, int32_t y, int32_t from, int32_t to,
             uint16_t* targetAtFrom) {
    ByteReader r;
    if (!RowReader(item, l, y, r)) return;
    uint16_t buffer[kRunBuffer];
    const bool direct = handler == CopyPixels && std::endian::native == std::endian::little;
    int64_t pos = 0;
    while (r.has(4)) {
        pos += r.u16le();
        const uint32_t count = r.u16le();
        if (count == 0 || pos >= to) break;
        // A run that passes the item's end keeps the pixels that are there.
        const int64_t avail = std::min<int64_t>(count, int64_t(r.remaining() / 2));
        const uint8_t* pixels = r.data() + r.pos();
        int64_t a = std::max<int64_t>(pos, from);
        const int64_t b = std::min<int64_t>(pos + avail, to);
        if (direct && a < b) {
            // A plain copy goes straight from the item's bytes to the target.
            std::memcpy(targetAtFrom + (a - from), pixels + (a - pos) * 2, size_t(b - a) * 2);
            a = b;
        }
        while (a < b) {
            const int32_t n = int32_t(std::min<int64_t>(b - a, kRunBuffer));
            CopyOut(buffer, pixels + (a - pos) * 2, n);
            handler(targetAtFrom + (a - from), buffer, n);
            a += n;
        }
        if (avail < count) break;
        r.skip(uint64_t(count) * 2);
        pos += count;
    }
}

}  // namespace

ArtItem GetArt(int32_t artId) {
    if (artId < 0) return {};
    uint32_t length = 0;
    const uint8_t* p = CDHDCache::GetCacheItem(DataFile::ArtIdx, DataFile::Art, uint32_t(artId), &length, nullptr);
    if (!p || !length) return {};
    return {p, length};
}

ArtItem GetArtOrDefault(int32_t artId) {
    // Only land art is asked for here: a mask that let item ids through would hand the rasteriser
    // a run-length item to read as a diamond.
    ArtItem a = GetArt(artId & kLandArtMask);
    if (a.length >= kLandArtBytes) return a;
    a = GetArt(0);
    return a.length >= kLandArtBytes ? a : ArtItem{};
}

namespace SkipDrawHandler {

void startup() { MVReport::outputText("SkipDrawHandler::startup: begin.\n"); }

Size size(const ArtItem& item) {
    Layout l;
    return ReadLayout(item, l) ? l.size : Size{};
}

void draw(SpanHandler handler, const ArtItem& item, const Surface16& target, Point at) {
    Layout l;
    if (!handler || !target.valid() || !ReadLayout(item, l)) return;
    const Rect c = target.clip.intersect(target.bounds());
    const int64_t left = std::max<int64_t>(0, int64_t(c.left) - at.x);
    const int64_t top = std::max<int64_t>(0, int64_t(c.top) - at.y);
    const int64_t right = std::min<int64_t>(l.size.width, int64_t(c.right) - at.x);
    const int64_t bottom = std::min<int64_t>(l.size.height, int64_t(c.bottom) - at.y);
    if (left >= right || top >= bottom) return;
    for (int64_t y = top; y < bottom; ++y)
        DrawRow(handler, item, l, int32_t(y), int32_t(left), int32_t(right),
                target.row(int32_t(at.y + y)) + (at.x + left));
}

void setTarget(const Surface16& target) { g_target = target; }

void drawUnclipped(SpanHandler handler, const ArtItem& item, Point at) { draw(handler, item, g_target, at); }

void drawClipped(SpanHandler handler, const ArtItem& item, const Rect& clip, Point at) {
    draw(handler, item, g_target.clipped(clip), at);
}

uint16_t pixelAt(const ArtItem& item, Point p) {
    Layout l;
    if (!ReadLayout(item, l) || p.x < 0 || p.y < 0 || p.y >= l.size.height) return 0;
    ByteReader r;
    if (!RowReader(item, l, p.y, r)) return 0;
    int64_t x = p.x;
    while (r.has(4)) {
        x -= r.u16le();
        const uint32_t count = r.u16le();
        if (count == 0 || x < 0) return 0;
        if (x < count) {
            r.skip(uint64_t(x) * 2);
            return r.u16le();  // 0 when the run passes the item's end
        }
        x -= count;
        if (!r.skip(uint64_t(count) * 2)) return 0;
    }
    return 0;
}

}  // namespace SkipDrawHandler
