// The ground's rasteriser: the flat copy of a land art diamond, and the shaded, texture-mapped
// triangles of stretched land (12-bit fixed point edges and spans, no floating point per pixel).
// Everything draws into a Surface16 and stays inside its clip; the grey variants map each
// written pixel through the grey table (the ghost's view).
//
// Main thread only.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

namespace TileRasteriser {

// ---- flat land --------------------------------------------------------------------------------

constexpr int32_t kDiamondSize = 44;
constexpr int32_t kDiamondRows = 43;  // the art's last row (its 2-pixel point) is never drawn

// One row of the drawn diamond: `width` pixels from column `first`, read from `source` (a pixel
// index into the 1012 pixels of land art).
struct DiamondRow {
    int32_t width = 0;
    int32_t first = 0;
    int32_t source = 0;
    int32_t end() const { return first + width; }
};
// Rows 0..43 (row 43 has width 0).
const DiamondRow& Diamond(int32_t row);

// The diamond of land art `landId` (land art 0 when it is missing; nothing when that is too) with
// its top-left corner at `at` (target pixels), clipped to target.clip.
void DrawFlatTile(int32_t landId, const Surface16& target, Point at);
void DrawFlatTileGrey(int32_t landId, const Surface16& target, Point at);

// ---- textured triangles -----------------------------------------------------------------------

// A texture of texmaps.mul: s x s 16-bit little-endian texels (s = 64 for 8192 bytes, 128 for
// 32768). The bytes belong to the data cache: use them before the next call into it.
struct LandTexture {
    const uint8_t* bytes = nullptr;
    int32_t size = 0;  // 64 or 128; 0: not drawable
    explicit operator bool() const { return bytes && size; }
};
// The texture for an item of `length` bytes: size 0 for any length but 8192 and 32768.
LandTexture TextureFromItem(const uint8_t* bytes, uint32_t length);
// The texture `textureId` through the data cache; empty when absent or of another size.
LandTexture FetchTexture(int32_t textureId);

// A vertex in target pixels, with its tile corner 1..4 (corner 0 top, 1 right, 2 bottom, 3 left:
// texture corners (0, 0), (m, 0), (m, m), (0, m), m = s - 1) and its light level 0..31.
struct TexVertex {
    int32_t x = 0, y = 0;
    int32_t corner = 1;
    int32_t light = 0;
};

// Rows from the top vertex's y up to (not including) the bottom's; each row's span from the left
// edge's x up to (not including) the right edge's. Clipped to target.clip.
void FillTexturedTriangle(const Surface16& target, const LandTexture& texture, const TexVertex v[3]);
void FillTexturedTriangleGrey(const Surface16& target, const LandTexture& texture, const TexVertex v[3]);

// ---- stretched land: split and corner light ---------------------------------------------------

// How a stretched tile is cut in two, from its corner heights (0 top, 1 right, 2 bottom, 3 left):
// along top-bottom ((0, 1, 2) and (2, 3, 0)) when |h0 - h2| <= |h1 - h3|, else along left-right
// ((0, 1, 3) and (1, 2, 3)). The marked corner of each triangle is its highest (ties keep the
// first of 0, 1, third for triangle 1 and of 2, 3, third for triangle 2): the ground clip's test.
struct StretchedSplit {
    int32_t triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    int32_t marked[2] = {0, 2};
};
StretchedSplit SplitStretched(const int8_t corners[4]);

// Light level 0..15 of each corner from the heights of the 4 x 4 map points around the cell
// (heights[j][i] is point (x - 1 + i, y - 1 + j); the cell's corners are [1][1], [1][2], [2][2],
// [2][1]). A level surface is 5.
void CornerLights(const int8_t heights[4][4], int32_t out[4]);

}  // namespace TileRasteriser
