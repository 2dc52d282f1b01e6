/*
 * Paints land into a 16-bit surface, either as a flat 44-pixel diamond copied from art or as
 * textured, lit triangles for sloping cells. The diamond's row layout is worked out at compile
 * time and shared by the flat tiles and by callers of Diamond. Triangles are filled row by row in
 * fixed point, stepping texture position and light along the edges and then across each row. Both
 * painters come in a colour and a grey form built from one template. Separate helpers choose how a
 * sloping cell is cut in two and how bright its corners are.
 */
#include "scene/tile_rasteriser.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/files/dhd_cache.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/skip_draw_handler.h"
#include "scene/light_manager.h"

namespace TileRasteriser {
namespace {

// Fixed-point values carry 12 fraction bits, so 1.0 is 4096.
constexpr int32_t kFractionBits = 12;

// The art's own row starts: rows of 2, 4, .. 44 then 44, 42, .. 2 pixels.
constexpr std::array<DiamondRow, kDiamondSize> BuildDiamond() {
    std::array<DiamondRow, kDiamondSize> rows{};
    int32_t artStart = 0;
    for (int32_t r = 0; r < kDiamondSize; ++r) {
        const int32_t artWidth = r < 22 ? 2 * (r + 1) : 2 * (kDiamondSize - r);
        DiamondRow& d = rows[static_cast<size_t>(r)];
        if (r < 22) {
            d.width = 2 * (r + 1);
            d.first = 21 - r;
            d.source = artStart;
        } else {
            // The lower half drops each art row's first and last pixel.
            d.width = 86 - 2 * r;
            d.first = r - 21;
            d.source = artStart + 1;
        }
        // Advances by the art's full row, not the drawn width, so the pixels dropped in the lower
        // half are still stepped over.
        artStart += artWidth;
    }
    return rows;
}
constexpr std::array<DiamondRow, kDiamondSize> kDiamond = BuildDiamond();
// The upper 22 rows hold 2 + 4 + .. + 44 = 506 pixels, so row 22 begins at 506 and its drawn part
// at 507. Row 43 has both of its pixels dropped and is empty.
static_assert(kDiamond[22].width == 42 && kDiamond[22].first == 1 && kDiamond[22].source == 507);
static_assert(kDiamond[43].width == 0 && kDiamond[43].source == 1011);

// Built from single bytes, low byte first, so the data needs no alignment.
inline uint16_t LoadPixel(const uint8_t* bytes, size_t index) {
    return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

// Limits the clip to the surface itself, since the fill loops do no check per pixel.
Rect ClipOf(const Surface16& target) { return target.clip.intersect(target.bounds()); }

// Copies the diamond row by row with no test for transparent pixels: a 0 in the art overwrites the
// target.
template <bool Grey>
void FlatTile(int32_t landId, const Surface16& target, Point at) {
    if (!target.valid()) return;
    const ArtItem art = GetArtOrDefault(landId);
    if (!art) return;
    const Rect clip = ClipOf(target);
    const int64_t colStart = std::max<int64_t>(0, int64_t(clip.left) - at.x);
    const int64_t colEnd = std::min<int64_t>(kDiamondSize, int64_t(clip.right) - at.x);
    const int64_t rowStart = std::max<int64_t>(0, int64_t(clip.top) - at.y);
    const int64_t rowEnd = std::min<int64_t>(kDiamondRows, int64_t(clip.bottom) - at.y);
    if (colStart >= colEnd || rowStart >= rowEnd) return;
    const auto& grey = GraphicManager::greyTable();
    for (int64_t r = rowStart; r < rowEnd; ++r) {
        const DiamondRow& d = kDiamond[static_cast<size_t>(r)];
        const int64_t c0 = std::max<int64_t>(d.first, colStart), c1 = std::min<int64_t>(d.end(), colEnd);
        if (c0 >= c1) continue;
        // The source moves with the clipped start. Row 10 has first 11 and source 110; if the clip
        // begins at tile column 15, reading starts at pixel 114, byte 228.
        const uint8_t* src = art.bytes + 2 * (d.source + (c0 - d.first));
        uint16_t* dst = target.row(static_cast<int32_t>(at.y + r)) + (at.x + c0);
        const int64_t n = c1 - c0;
        for (int64_t i = 0; i < n; ++i) {
            const uint16_t p = LoadPixel(src, static_cast<size_t>(i));
            dst[i] = Grey ? grey[p & 0x7FFF] : p;
        }
    }
}

// The interpolants of an edge or span in 12-bit fixed point.
struct Attr {
    int64_t x, u, v, l;
};

struct Edge {
    Attr start{}, step{};
    int32_t y0 = 0;
    // Values at row y: start + (y - y0) * step, so rows skipped by the clip cost nothing.
    Attr At(int32_t y) const {
        const int64_t n = y - y0;
        return {start.x + n * step.x, start.u + n * step.u, start.v + n * step.v, start.l + n * step.l};
    }
};

// An edge with no height keeps a zero step, which avoids dividing by 0.
Edge MakeEdge(const Attr& a, int32_t ay, const Attr& b, int32_t by) {
    Edge e;
    e.start = a;
    e.y0 = ay;
    const int64_t dy = by - ay;
    if (dy > 0) e.step = {(b.x - a.x) / dy, (b.u - a.u) / dy, (b.v - a.v) / dy, (b.l - a.l) / dy};
    return e;
}

// Fills one triangle between its long edge, top to bottom vertex, and the two short edges that
// meet at the middle vertex. The vertices may come in any order.
template <bool Grey>
void Triangle(const Surface16& target, const LandTexture& texture, const TexVertex in[3]) {
    if (!target.valid() || !texture) return;
    const int32_t s = texture.size, m = s - 1;
    const Rect clip = ClipOf(target);
    if (clip.empty()) return;

    std::array<TexVertex, 3> v = {in[0], in[1], in[2]};
    std::stable_sort(v.begin(), v.end(), [](const TexVertex& a, const TexVertex& b) { return a.y < b.y; });
    // All three vertices lie on one row, so there is nothing to fill.
    if (v[2].y == v[0].y) return;

    Attr a[3];
    for (int i = 0; i < 3; ++i) {
        const int32_t corner = std::clamp(v[i].corner, 1, 4) - 1;
        // Corners 1 to 4 go round the texture: (0, 0), (m, 0), (m, m), (0, m). With a 64-pixel
        // texture corner 3 is (63, 63).
        const int64_t u = (corner == 1 || corner == 2) ? m : 0;
        const int64_t tv = (corner == 2 || corner == 3) ? m : 0;
        const int64_t light = std::clamp(v[i].light, 0, kShadeLevels - 1);
        a[i] = {int64_t(v[i].x) << kFractionBits, u << kFractionBits, tv << kFractionBits, light << kFractionBits};
    }
    const Edge longEdge = MakeEdge(a[0], v[0].y, a[2], v[2].y);
    const Edge upper = MakeEdge(a[0], v[0].y, a[1], v[1].y);
    const Edge lower = MakeEdge(a[1], v[1].y, a[2], v[2].y);

    const auto& shade = ShadeTable();
    const auto& grey = GraphicManager::greyTable();
    const uint8_t* texels = texture.bytes;
    // The bottom row is left out here, as the right column is below, so triangles that share an
    // edge do not both paint its pixels.
    const int32_t yStart = std::max(v[0].y, clip.top), yEnd = std::min(v[2].y, clip.bottom);
    for (int32_t y = yStart; y < yEnd; ++y) {
        Attr p = longEdge.At(y);
        Attr q = y < v[1].y ? upper.At(y) : lower.At(y);
        // The middle vertex may lie on either side of the long edge; the swap makes p the left
        // end.
        if (q.x < p.x) std::swap(p, q);
        const int64_t xl = p.x >> kFractionBits, xr = q.x >> kFractionBits;
        const int64_t width = xr - xl;
        if (width <= 0) continue;
        // Dividing by width + 1 keeps the last pixel short of the right end's value. For u from 0
        // to 63 over 20 pixels the step is 258048 / 21 = 12288, or 3 texels, and the last pixel
        // reads texel 57.
        const int64_t du = (q.u - p.u) / (width + 1), dv = (q.v - p.v) / (width + 1), dl = (q.l - p.l) / (width + 1);
        int64_t x = xl, u = p.u, tv = p.v, l = p.l;
        if (x < clip.left) {
            // Steps past the clipped pixels as if they had been drawn, so the texture does not
            // slide when the clip moves.
            const int64_t skip = clip.left - x;
            u += du * skip, tv += dv * skip, l += dl * skip;
            x = clip.left;
        }
        const int64_t end = std::min<int64_t>(xr, clip.right);
        if (x >= end) continue;
        uint16_t* dst = target.row(y);
        for (; x < end; ++x) {
            // Masking with m works as a wrap only because the size is a power of two, 64 or 128.
            const size_t t = static_cast<size_t>(((tv >> kFractionBits) & m) * s + ((u >> kFractionBits) & m));
            const uint16_t texel = LoadPixel(texels, t);
            const auto& row = shade[static_cast<size_t>((l >> kFractionBits) & 31)];
            uint16_t out =
                static_cast<uint16_t>(row[(texel >> 10) & 31] << 10 | row[(texel >> 5) & 31] << 5 | row[texel & 31]);
            if constexpr (Grey) out = grey[out];
            dst[x] = out;
            u += du, tv += dv, l += dl;
        }
    }
}

}  // namespace

// Rows below 0 give the first row, rows past the end the empty last one.
const DiamondRow& Diamond(int32_t row) { return kDiamond[static_cast<size_t>(std::clamp(row, 0, kDiamondSize - 1))]; }

void DrawFlatTile(int32_t landId, const Surface16& target, Point at) { FlatTile<false>(landId, target, at); }
void DrawFlatTileGrey(int32_t landId, const Surface16& target, Point at) { FlatTile<true>(landId, target, at); }

// The byte length alone decides the size: 8192 for 64 by 64, 32768 for 128 by 128. Other lengths
// give a texture without bytes. The pixels are not copied, so they must stay valid while the
// texture is used.
LandTexture TextureFromItem(const uint8_t* bytes, uint32_t length) {
    LandTexture t;
    if (!bytes) return t;
    if (length == 64u * 64u * 2u)
        t.size = 64;
    else if (length == 128u * 128u * 2u)
        t.size = 128;
    else
        return t;
    t.bytes = bytes;
    return t;
}

LandTexture FetchTexture(int32_t textureId) {
    if (textureId <= 0) return {};
    // Starting from 0 means a lookup that leaves the length alone yields no texture.
    uint32_t length = 0, extra = 0;
    const uint8_t* bytes =
        CDHDCache::GetCacheItem(DataFile::TexIdx, DataFile::TexMaps, static_cast<uint32_t>(textureId), &length, &extra);
    return TextureFromItem(bytes, length);
}

void FillTexturedTriangle(const Surface16& target, const LandTexture& texture, const TexVertex v[3]) {
    Triangle<false>(target, texture, v);
}
void FillTexturedTriangleGrey(const Surface16& target, const LandTexture& texture, const TexVertex v[3]) {
    Triangle<true>(target, texture, v);
}

// Cuts along the diagonal whose ends differ less in height, with a tie going to 0-2. Heights {0,
// 5, 0, 9} differ by 0 and 4, so the triangles are 0, 1, 2 and 2, 3, 0, and the marked corners are
// 1 and 3.
StretchedSplit SplitStretched(const int8_t c[4]) {
    StretchedSplit s;
    const int32_t d02 = std::abs(int32_t(c[0]) - c[2]), d13 = std::abs(int32_t(c[1]) - c[3]);
    if (d02 <= d13) {
        s.triangles[0][0] = 0, s.triangles[0][1] = 1, s.triangles[0][2] = 2;
        s.triangles[1][0] = 2, s.triangles[1][1] = 3, s.triangles[1][2] = 0;
    } else {
        s.triangles[0][0] = 0, s.triangles[0][1] = 1, s.triangles[0][2] = 3;
        s.triangles[1][0] = 1, s.triangles[1][1] = 2, s.triangles[1][2] = 3;
    }
    // Highest corner; a tie keeps the one found first in the order 0, 1, third (triangle 1) and
    // 2, 3, third (triangle 2).
    const int32_t order[2][3] = {{0, 1, s.triangles[0][2]}, {2, 3, s.triangles[1][0] == 2 ? 0 : 1}};
    for (int t = 0; t < 2; ++t) {
        int32_t best = order[t][0];
        for (int i = 1; i < 3; ++i)
            if (c[order[t][i]] > c[best]) best = order[t][i];
        s.marked[t] = best;
    }
    return s;
}

// Lights the four corners of the middle cell of a 4 by 4 height grid. The ring of points around it
// is needed because each corner averages the normals of the four cells that meet there.
void CornerLights(const int8_t h[4][4], int32_t out[4]) {
    // Face normal of the cell whose top-left point is (i, j) of the grid; heights in pixels.
    struct N {
        int32_t a, b, c;
    };
    N cell[3][3];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const int32_t h0 = 4 * h[j][i], h1 = 4 * h[j][i + 1], h2 = 4 * h[j + 1][i + 1], h3 = 4 * h[j + 1][i];
            // Half the cross product of the cell's two diagonals on screen, (0, 44, h2 - h0) and
            // (-44, 0, h3 - h1). The third part is 968 whatever the heights.
            cell[j][i] = {22 * (h3 - h1), 22 * (h0 - h2), 968};
        }
    // Corner k touches the four cells whose top-left is (ci, cj) .. (ci + 1, cj + 1) of the 3 x 3.
    const int corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        const int ci = corner[k][0], cj = corner[k][1];
        const N& n0 = cell[cj][ci];
        const N& n1 = cell[cj][ci + 1];
        const N& n2 = cell[cj + 1][ci];
        const N& n3 = cell[cj + 1][ci + 1];
        const int32_t a = (n0.a + n1.a + n2.a + n3.a) >> 2, b = (n0.b + n1.b + n2.b + n3.b) >> 2,
                      c = (n0.c + n1.c + n2.c + n3.c) >> 2;
        // Since c is 968, the length cannot be 0 and the divisions below need no guard.
        const double length = std::sqrt(double(a) * a + double(b) * b + double(c) * c);
        const int32_t sa = int32_t(a * 256.0 / length), sb = int32_t(b * 256.0 / length),
                      sc = int32_t(c * 256.0 / length);
        // Flat ground has sc = 256 and gets 5888 / 1000 = 5. If h3 is 4 pixels above h1 in all
        // four cells, with h0 equal to h2, a is 88, sa 23 and sc 254, giving 8142 / 1000 = 8.
        // Steep slopes stop at 0 or 15.
        out[k] = std::clamp((100 * sa - 30 * sb + 23 * sc) / 1000, 0, 15);
    }
}

}  // namespace TileRasteriser
