#include "world/draw_map.h"

#include <cstdlib>

#include "world/map_manager.h"

namespace DrawManager {
namespace {
constexpr int32_t kMask = DrawMapThingie::kSize - 1;
constexpr int32_t kHalf = DrawMapThingie::kSize / 2;

std::array<int32_t, kDrawOrderCells> g_order{};
int32_t g_columnOffset = 0, g_rowOffset = 0;
Point g_lastCorner{-128, -128};

CDrawItem*& Slot(int32_t x, int32_t y) { return DrawMapThingie::table[y & kMask][x & kMask]; }

// Detach an item from the list it heads or sits in, without its own RemoveFromDrawList: the
// purge must not dirty rectangles or touch components that live in other slots.
void Detach(CDrawItem*& head, CDrawItem* item) {
    if (item->nextDraw) item->nextDraw->prevDraw = item->prevDraw;
    if (item->prevDraw)
        item->prevDraw->nextDraw = item->nextDraw;
    else
        head = item->nextDraw;
    item->nextDraw = item->prevDraw = nullptr;
    item->inList = 0;
    item->listRow = item->listColumn = -1;
}
}  // namespace

void buildDrawOrder() {
    // Back to front: by anti-diagonal (column + row), left to right within one; only the cells of
    // the diamond that the view can show.
    size_t n = 0;
    for (int32_t sum = 0; sum <= 2 * kMask; ++sum) {
        for (int32_t c = 0; c <= kMask; ++c) {
            const int32_t r = sum - c;
            if (r < 0 || r > kMask) continue;
            if (c - r <= -30 || c - r >= 30 || sum <= 30 || sum >= 98) continue;
            if (n < g_order.size()) g_order[n] = r * DrawMapThingie::kSize + c;
            ++n;
        }
    }
}

const std::array<int32_t, kDrawOrderCells>& DrawOrder() { return g_order; }

void clearMap() {
    // Nothing is released, but the items that were listed must not think they still are.
    for (auto& row : DrawMapThingie::table) {
        for (CDrawItem*& head : row) {
            while (head) Detach(head, head);
        }
    }
    g_columnOffset = g_rowOffset = 0;
    g_lastCorner = {-128, -128};
}

void purgeCell(int32_t column, int32_t row) {
    CDrawItem*& head = DrawMapThingie::table[row & kMask][column & kMask];
    CDrawItem* player = nullptr;
    // One item at a time, from the head again after each release: a release may take other items
    // of this list with it (a multi's components, a container's pieces), so no pointer into the
    // list is kept across it.
    for (;;) {
        CDrawItem* item = head;
        while (item && !(item->IsDynamic() || item->IsLand())) item = item->nextDraw;
        if (!item) break;
        Detach(head, item);
        if (item->IsPlayer()) {
            player = item;
            Scene().InvalidateView();
        } else {
            item->Release();
        }
    }
    if (player) player->AddToDrawList();
}

void purgeMap() {
    for (int32_t row = 0; row < DrawMapThingie::kSize; ++row)
        for (int32_t column = 0; column < DrawMapThingie::kSize; ++column) purgeCell(column, row);
}

void refreshScrolledCells() {
    const Point corner{MapManager::CenterX() - kHalf, MapManager::CenterY() - kHalf};
    if (corner == g_lastCorner) return;
    Point last = g_lastCorner;
    // Across the seam of the wrapping surface the old corner is taken to the new one's side, so
    // that one step over the seam purges one column or row and not the whole table.
    if (last.x + kHalf < MapManager::kSurfaceWidth) {
        const int32_t w = MapManager::kSurfaceWidth, h = MapManager::kSurfaceHeight;
        if (last.x >= w - DrawMapThingie::kSize && corner.x < 0) last.x -= w;
        if (last.x < 0 && corner.x > w - DrawMapThingie::kSize) last.x += w;
        if (last.y >= h - DrawMapThingie::kSize && corner.y < 0) last.y -= h;
        if (last.y < 0 && corner.y > h - DrawMapThingie::kSize) last.y += h;
    }
    const int64_t dx = int64_t(corner.x) - last.x, dy = int64_t(corner.y) - last.y;
    if (std::llabs(dx) >= DrawMapThingie::kSize || std::llabs(dy) >= DrawMapThingie::kSize) {
        purgeMap();
    } else {
        // The slots of the columns and rows that left the window stand for the entering ones.
        const int32_t x0 = dx > 0 ? last.x : corner.x, x1 = dx > 0 ? corner.x : last.x;
        for (int32_t x = x0; x < x1; ++x)
            for (int32_t row = 0; row < DrawMapThingie::kSize; ++row) purgeCell(x, row);
        const int32_t y0 = dy > 0 ? last.y : corner.y, y1 = dy > 0 ? corner.y : last.y;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t column = 0; column < DrawMapThingie::kSize; ++column) purgeCell(column, y);
    }
    g_lastCorner = corner;
    g_columnOffset = corner.x & kMask;
    g_rowOffset = corner.y & kMask;
}

int32_t WindowColumnOffset() { return g_columnOffset; }
int32_t WindowRowOffset() { return g_rowOffset; }
Point LastCorner() { return g_lastCorner; }

CDrawItem* getLastInCell(int32_t x, int32_t y) {
    CDrawItem* item = Slot(x, y);
    while (item && item->nextDraw) item = item->nextDraw;
    return item;
}

CDrawItem* getFirstInCell(int32_t x, int32_t y) { return Slot(x, y); }

}  // namespace DrawManager
