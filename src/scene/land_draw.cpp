// The ground's rectangles and drawing: a flat tile copies its land art diamond, a stretched one
// fills two shaded, textured triangles over its corner heights. Both draw into the current
// scene target, clipped to the drawn rectangle and to their own rectangle (edges included), so
// that a pixel a tile writes is always redrawn by any dirty rectangle that holds it.
#include "scene/land_draw.h"

#include "scene/tile_rasteriser.h"
#include "scene/view_buffer.h"
#include "world/land_tile.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/tile_data.h"

namespace {

constexpr int32_t kNeverDrawnLand = 2;
constexpr int32_t kTextureIds = 4096;
constexpr int32_t kFacingAwayRise = 11;  // bottom this much above top: the tile faces away

bool PlayerIsGhost() { return pPlayerObject && pPlayerObject->IsGhost(); }

// The target's surface clipped to rect (view pixels) and to the item's rectangle with its right
// and bottom edges (world pixels): the pixels the draw pass may write for this item.
Surface16 ItemSurface(const SceneTarget& t, const Rect& rect, const Rect& item) {
    const Rect own{item.left, item.top, item.right + 1, item.bottom + 1};
    return t.surface.clipped(rect.offset({-t.origin.x, -t.origin.y}))
        .clipped(own.offset({-t.corner.x - t.origin.x, -t.corner.y - t.origin.y}));
}

// Map heights of the 4 x 4 points around cell (x, y); the surface wraps while the view is on it.
void PointHeights(int32_t x, int32_t y, const int8_t own[4], int8_t h[4][4]) {
    const bool wrap = MapManager::CenterX() < MapManager::kSurfaceWidth;
    for (int32_t j = 0; j < 3; ++j)
        for (int32_t i = 0; i < 3; ++i) {
            int32_t cx = x - 1 + i, cy = y - 1 + j;
            if (wrap) {
                cx = ((cx % MapManager::kSurfaceWidth) + MapManager::kSurfaceWidth) % MapManager::kSurfaceWidth;
                cy = ((cy % MapManager::kSurfaceHeight) + MapManager::kSurfaceHeight) % MapManager::kSurfaceHeight;
            }
            int8_t c[4];
            MapManager::GetCornerZ(cx, cy, c);
            h[j][i] = c[0], h[j][i + 1] = c[1], h[j + 1][i + 1] = c[2], h[j + 1][i] = c[3];
        }
    // The tile's own corners are what it is drawn over.
    h[1][1] = own[0], h[1][2] = own[1], h[2][2] = own[2], h[2][1] = own[3];
}

}  // namespace

namespace LandDraw {

void ComputeFlatRect(CLandTile* tile) {
    Rect& screenRect = tile->screenRect;
    screenRect.left = tile->columnKey * 22 - 22;
    screenRect.right = screenRect.left + 44;
    screenRect.top = tile->rowKey * 22 - 4 * tile->z;
    screenRect.bottom = screenRect.top + 44;
}

void DrawFlat(CLandTile* tile, const Rect& rect) {
    if (tile->landId == kNeverDrawnLand) return;
    const SceneTarget& t = SceneView::CurrentTarget();
    if (!t.surface.valid()) return;
    const Surface16 s = ItemSurface(t, rect, tile->screenRect);
    const Point at = t.FromWorld(tile->screenRect.origin());
    if (PlayerIsGhost())
        TileRasteriser::DrawFlatTileGrey(tile->landId, s, at);
    else
        TileRasteriser::DrawFlatTile(tile->landId, s, at);
}

void ComputeStretchedRect(CStretchedLandTile* tile) {
    const int8_t* corners = tile->corners;
    Rect& screenRect = tile->screenRect;
    const int32_t r = tile->rowKey * 22;
    const int32_t rows[4] = {r - 4 * corners[0], r - 4 * corners[1] + 22, r - 4 * corners[2] + 44,
                             r - 4 * corners[3] + 22};
    screenRect.left = tile->columnKey * 22 - 22;
    screenRect.right = screenRect.left + 44;
    screenRect.top = rows[0], screenRect.bottom = rows[0];
    for (int32_t v : rows) {
        if (v < screenRect.top) screenRect.top = v;
        if (v > screenRect.bottom) screenRect.bottom = v;
    }

    tile->facingAway = corners[2] >= corners[0] + kFacingAwayRise ? 1 : 0;
    const TileRasteriser::StretchedSplit split = TileRasteriser::SplitStretched(corners);
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 3; ++i) tile->triangles[t][i] = split.triangles[t][i];
        tile->markedCorner[t] = split.marked[t];
    }
    int8_t heights[4][4];
    PointHeights(tile->locX, tile->locY, corners, heights);
    TileRasteriser::CornerLights(heights, tile->cornerLight);
}

void DrawStretched(CStretchedLandTile* tile, const Rect& rect) {
    const int8_t* corners = tile->corners;
    if (tile->facingAway || tile->landId == kNeverDrawnLand) return;
    const TileDataLand* land = TileData::Land(tile->landId & 0x7fff);
    if (!land || land->texture == 0 || land->texture >= kTextureIds) return;
    const SceneTarget& t = SceneView::CurrentTarget();
    if (!t.surface.valid()) return;
    const TileRasteriser::LandTexture texture = TileRasteriser::FetchTexture(land->texture);
    if (!texture) return;

    const Rect& screenRect = tile->screenRect;
    const Surface16 s = ItemSurface(t, rect, screenRect);
    const Point o = t.FromWorld({screenRect.left, tile->rowKey * 22});
    const int32_t* cornerLight = tile->cornerLight;
    TileRasteriser::TexVertex v[4] = {
        {o.x + 22, o.y - 4 * corners[0] - 1, 1, cornerLight[0]},
        {o.x + 46, o.y - 4 * corners[1] + 22, 2, cornerLight[1]},
        {o.x + 23, o.y - 4 * corners[2] + 45, 3, cornerLight[2]},
        {o.x, o.y - 4 * corners[3] + 22, 4, cornerLight[3]},
    };
    const auto fill = PlayerIsGhost() ? TileRasteriser::FillTexturedTriangleGrey : TileRasteriser::FillTexturedTriangle;
    const DrawManager::ClipState& clip = DrawManager::Clip();
    const auto& triangles = tile->triangles;
    const int32_t* markedCorner = tile->markedCorner;
    auto triangle = [&](int32_t n) {
        const TileRasteriser::TexVertex tri[3] = {v[triangles[n][0] & 3], v[triangles[n][1] & 3],
                                                  v[triangles[n][2] & 3]};
        fill(s, texture, tri);
    };

    if (clip.groundClipOn) {
        if (corners[markedCorner[0] & 3] > clip.groundClipLevel) return;
        triangle(0);
        if (corners[markedCorner[1] & 3] > clip.groundClipLevel) return;
        triangle(1);
        return;
    }
    triangle(0);
    if (TileRasteriser::NudgesTopVertex(corners)) v[0].x += 1;
    triangle(1);
}

}  // namespace LandDraw
