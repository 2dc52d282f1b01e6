#include "scene/view_buffer.h"

#include <algorithm>
#include <cstring>

#include "core/app/mv_report.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "world/draw_item.h"
#include "world/multi_preview.h"
#include "world/preview_obj.h"

namespace SceneView {
namespace {

SceneTarget g_target;
bool g_suspended = false;
bool g_invalidated = false;
int32_t g_capacity = kDirtyCapacity;
int32_t g_count = 0;
Rect g_list[kDirtyCapacityPreview];
// Per entry: its pixels are black already (a strip the scroll has just cleared), so the redraw
// pass need not clear them again before painting. The scroll runs in the game tick and the pass
// follows in the same draw step; the gumps drawn over the frame put back what they covered.
bool g_cleared[kDirtyCapacityPreview];
// Set while the scroll queues the strips it has just cleared.
bool g_queueingCleared = false;
// Taken anew at each invalidation and frame re-creation: a view rectangle kept from an earlier,
// larger frame would address pixels past the end of the buffer.
Rect g_view;
bool g_viewKnown = false;
MouseCellSource g_mouseCell = nullptr;
RectPainter g_painter = nullptr;
// The point the hover test last asked about and the count of changes that may have touched it.
Point g_watched{INT32_MIN, INT32_MIN};
uint64_t g_changesUnder = 1;
// The redraw pass drawing now (0: none) and the last one started.
uint64_t g_pass = 0;
uint64_t g_passesStarted = 0;

// The ring's geometry: the frame buffer when there is one. Without one the list still works
// over a ring of the view's own size (nothing is drawn then).
struct Ring {
    uint16_t* pixels = nullptr;
    int64_t pitch = 0;
    int64_t size = 0;  // pitch x height
};

Rect ComputeViewRect() {
    Size view{GraphicManager::getGameplayWindowPixelWidth(), GraphicManager::getGameplayWindowPixelHeight()};
    if (g_frame.exists()) {
        const Size frame = g_frame.surface.size();
        view.width = std::min(view.width, frame.width);
        view.height = std::min(view.height, frame.height);
    }
    return Rect{0, 0, std::max(view.width, 0), std::max(view.height, 0)};
}

const Rect& View() {
    if (!g_viewKnown) {
        g_view = ComputeViewRect();
        g_viewKnown = true;
    }
    return g_view;
}

void RefreshView() {
    g_view = ComputeViewRect();
    g_viewKnown = true;
}

Ring CurrentRing() {
    Ring ring;
    if (g_frame.exists()) {
        const Size frame = g_frame.surface.size();
        ring.pixels = g_frame.surface.data();
        ring.pitch = frame.width;
        ring.size = int64_t{frame.width} * frame.height;
    } else {
        const Rect& v = View();
        ring.pitch = std::max(v.width(), 1);
        ring.size = ring.pitch * std::max(v.height(), 1);
    }
    return ring;
}

int64_t Offset() { return g_frame.exists() ? g_frame.ringStart : 0; }

void SetOffset(int64_t offset) {
    if (!g_frame.exists()) return;
    g_frame.ringStart = static_cast<int32_t>(offset);
    MarkFrameChanged();
}

// Zero n pixels. The scroll's vertical strip is a few pixels of each of hundreds of rows: short
// runs are stored inline in fixed-size pieces, which costs less than a call to memset per row.
void ZeroPixels(uint16_t* p, int64_t n) {
    if (n >= 32) {
        std::memset(p, 0, static_cast<size_t>(n) * sizeof(uint16_t));
        return;
    }
    static constexpr uint16_t kZero[8] = {};
    for (; n >= 8; n -= 8, p += 8) std::memcpy(p, kZero, sizeof kZero);
    if (n & 4) std::memcpy(p, kZero, 4 * sizeof(uint16_t)), p += 4;
    if (n & 2) std::memcpy(p, kZero, 2 * sizeof(uint16_t)), p += 2;
    if (n & 1) *p = 0;
}

// Zero n ring pixels from buffer index `start` (taken modulo the ring), wrapping at its end.
void ClearRun(const Ring& ring, int64_t start, int64_t n) {
    if (!ring.pixels || ring.size <= 0 || n <= 0) return;
    start %= ring.size;
    if (start < 0) start += ring.size;
    while (n > 0) {
        const int64_t run = std::min(n, ring.size - start);
        std::memset(ring.pixels + start, 0, static_cast<size_t>(run) * sizeof(uint16_t));
        n -= run;
        start = 0;
    }
}

// Zero a view rectangle wherever its rows lie in the ring: the first row's index is taken modulo
// the ring once, each next row lies one pitch further on (wrapping at the ring's end).
void ClearViewRect(const Ring& ring, const Rect& r) {
    if (r.empty() || !ring.pixels || ring.size <= 0) return;
    const int64_t width = r.width();
    int64_t start = (Offset() + int64_t{r.top} * ring.pitch + r.left) % ring.size;
    if (start < 0) start += ring.size;
    const int64_t step = ring.pitch % ring.size;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        if (start + width <= ring.size)
            ZeroPixels(ring.pixels + start, width);
        else
            ClearRun(ring, start, width);
        start += step;
        if (start >= ring.size) start -= ring.size;
    }
}

void ClearWholeBuffer() {
    if (!g_frame.exists()) return;
    std::memset(g_frame.surface.data(), 0, g_frame.surface.count() * sizeof(uint16_t));
    MarkFrameChanged();
}

// The list is replaced by the whole view: ring start 0, the buffer black.
void QueueWholeView() {
    SetOffset(0);
    g_count = 0;
    DirtyRect(View());
    g_invalidated = true;
    ClearWholeBuffer();
}

bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void Painter(const Rect& rect) {
    if (g_painter)
        g_painter(rect);
    else
        PaintSceneRect(rect);
}

}  // namespace

const SceneTarget& CurrentTarget() { return g_target; }
void SetCurrentTarget(const SceneTarget& target) { g_target = target; }

uint64_t ChangesUnder(Point view) {
    if (view != g_watched) {
        g_watched = view;
        ++g_changesUnder;
    }
    return g_changesUnder;
}

void DirtyRect(const Rect& rect) {
    if (rect.contains(g_watched)) ++g_changesUnder;
    if (g_invalidated || g_suspended) return;
    const Rect& v = View();
    if (rect.left >= v.right || rect.right <= 0 || rect.top >= v.bottom || rect.bottom <= 0) return;
    const Rect r = rect.intersect(v);
    if (r.empty()) return;

    const Ring ring = CurrentRing();
    const int64_t w = ring.size - Offset();
    const int64_t first = int64_t{r.top} * ring.pitch + r.left;
    const int64_t last = int64_t{r.bottom - 1} * ring.pitch + r.right - 1;
    if ((first < w) == (last < w)) {
        DirtyRect_Internal(r);
        return;
    }
    const int32_t wr = static_cast<int32_t>(w / ring.pitch);
    const int32_t wc = static_cast<int32_t>(w % ring.pitch);
    if (r.left < wc && wc < r.right) {
        DirtyRect_Internal({r.left, r.top, wc, wr + 1});
        DirtyRect_Internal({wc, r.top, r.right, wr});
        DirtyRect_Internal({wc, wr, r.right, r.bottom});
        DirtyRect_Internal({r.left, wr + 1, wc, r.bottom});
    } else if (wc >= r.right) {
        DirtyRect_Internal({r.left, r.top, r.right, wr + 1});
        DirtyRect_Internal({r.left, wr + 1, r.right, r.bottom});
    } else {
        DirtyRect_Internal({r.left, r.top, r.right, wr});
        DirtyRect_Internal({r.left, wr, r.right, r.bottom});
    }
}

void DirtyRect_Internal(const Rect& rect) {
    if (rect.contains(g_watched)) ++g_changesUnder;
    if (g_invalidated) return;
    const Rect r = rect.intersect(View());
    if (r.empty()) return;
    if (g_count >= g_capacity) {
        // Too much changed for the list: the whole view is drawn instead.
        if (!g_suspended) QueueWholeView();
        return;
    }
    for (int32_t i = 0; i < g_count; ++i) {
        const Rect e = g_list[i];
        if (!Overlaps(e, r)) continue;
        const int32_t top = std::max(r.top, e.top), bottom = std::min(r.bottom, e.bottom);
        if (r.left < e.left) DirtyRect_Internal({r.left, top, e.left, bottom});
        if (e.right < r.right) DirtyRect_Internal({e.right, top, r.right, bottom});
        if (r.top < e.top) DirtyRect_Internal({r.left, r.top, r.right, e.top});
        if (e.bottom < r.bottom) DirtyRect_Internal({r.left, e.bottom, r.right, r.bottom});
        return;
    }
    g_cleared[g_count] = g_queueingCleared;
    g_list[g_count++] = r;
}

void ScrollView(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    ++g_changesUnder;
    if (g_invalidated) return;
    const Rect v = View();
    const Ring ring = CurrentRing();
    if (ring.size <= 0) return;

    int64_t offset = (Offset() - dx - int64_t{dy} * ring.pitch) % ring.size;
    if (offset < 0) offset += ring.size;
    SetOffset(offset);

    // The strips that enter, cut to the view: the vertical one over the full height, the
    // horizontal one over the width the vertical one leaves.
    const int32_t ax = std::min(std::abs(dx), v.width()), ay = std::min(std::abs(dy), v.height());
    Rect column, row;
    if (dx > 0) column = {0, 0, ax, v.height()};
    if (dx < 0) column = {v.width() - ax, 0, v.width(), v.height()};
    const int32_t rowLeft = dx > 0 ? ax : 0, rowRight = dx < 0 ? v.width() - ax : v.width();
    if (dy > 0) row = {rowLeft, 0, rowRight, ay};
    if (dy < 0) row = {rowLeft, v.height() - ay, rowRight, v.height()};
    // The entering pixels hold what scrolled out on the far side; they are cleared now, so the
    // view never shows them even where the strips are not redrawn (drawing suspended).
    ClearViewRect(ring, column);
    ClearViewRect(ring, row);

    int32_t kept = 0;
    for (int32_t i = 0; i < g_count; ++i) {
        // The queued pixels move with the ring: what was black stays black.
        const Rect moved = g_list[i].offset({dx, dy}).intersect(v);
        if (moved.empty()) continue;
        g_cleared[kept] = g_cleared[i];
        g_list[kept++] = moved;
    }
    g_count = kept;
    g_queueingCleared = ring.pixels != nullptr;
    if (!column.empty()) DirtyRect(column);
    if (!row.empty()) DirtyRect(row);
    g_queueingCleared = false;
}

void InvalidateView() {
    ++g_changesUnder;
    if (g_invalidated || g_suspended) return;
    RefreshView();
    QueueWholeView();
}

void ResetView() {
    g_invalidated = false;
    InvalidateView();
}

// A view rectangle just drawn: its screen rectangle, where the game-area offset puts it whole on
// the screen's rows; else (a view placed so that it wraps) the whole frame.
namespace {
void MarkScreenArea(const Rect& view) {
    const Rect screen = view.offset(g_gameAreaOffset);
    if (g_frame.exists() && screen.intersect(Rect::FromPointSize({}, g_frame.surface.size())) == screen)
        MarkFrameAreaChanged(screen);
    else
        MarkFrameChanged();
}
}  // namespace

void RedrawDirtyRects() {
    CMultiPreview* preview = CMultiPreview::instance();
    const bool previewing = preview && preview->HasList();
    if (previewing && g_mouseCell) {
        if (const std::optional<Point> cell = g_mouseCell()) preview->Place(cell->x, cell->y);
    }

    const Ring ring = CurrentRing();
    if (ring.pixels && g_count > 0) {
        const Rect& v = View();
        const int64_t offset = Offset();
        const int64_t w = ring.size - offset;
        const SceneTarget outside = g_target;
        g_pass = ++g_passesStarted;
        for (int32_t i = 0; i < g_count; ++i) {
            const Rect r = g_list[i].intersect(v);
            if (r.empty()) continue;
            // The rectangle lies on one side of the wrap; its first pixel says which, and the
            // surface starts at that pixel, inside the buffer either way.
            const int64_t first = int64_t{r.top} * ring.pitch + r.left;
            const int64_t at = first < w ? offset + first : offset + first - ring.size;
            const int64_t lastAt = at + int64_t{r.height() - 1} * ring.pitch + r.width() - 1;
            if (at < 0 || lastAt >= ring.size) {
                MVReport::error("RedrawDirtyRects: (%d, %d, %d, %d) crosses the ring's wrap.\n", r.left, r.top, r.right,
                                r.bottom);
                continue;
            }
            SceneTarget target;
            target.surface = Surface16(ring.pixels + at, r.width(), r.height(), static_cast<int32_t>(ring.pitch));
            target.origin = r.origin();
            target.corner = DrawManager::ViewCorner();
            g_target = target;
            // Pixels no drawer covers (and the light pass would darken again) start black.
            if (!g_cleared[i])
                for (int32_t y = 0; y < r.height(); ++y)
                    std::memset(target.surface.row(y), 0, static_cast<size_t>(r.width()) * sizeof(uint16_t));
            Painter(r);
            MarkScreenArea(r);
        }
        g_pass = 0;
        g_target = outside;
    }
    g_invalidated = false;
    g_count = 0;

    if (previewing) {
        // Their removal queues where they stood, possibly more than the usual capacity.
        g_capacity = kDirtyCapacityPreview;
        CPreviewObj::DeleteAll();
        g_capacity = kDirtyCapacity;
    }
}

uint64_t RedrawPass() { return g_pass; }

void SetDrawingSuspended(bool on) { g_suspended = on; }
bool DrawingSuspended() { return g_suspended; }
bool ViewInvalidated() { return g_invalidated; }
int32_t RingOffset() { return static_cast<int32_t>(Offset()); }
int32_t DirtyCount() { return g_count; }
Rect DirtyAt(int32_t index) { return index >= 0 && index < g_count ? g_list[index] : Rect{}; }
Rect ViewRect() {
    RefreshView();
    return g_view;
}

void SetMouseCellSource(MouseCellSource source) { g_mouseCell = source; }
void SetRectPainter(RectPainter painter) { g_painter = painter; }

Point PlayerViewCorner(int32_t x, int32_t y, int32_t drawZ, Point stepOffset) {
    const int64_t cx = (int64_t{x} - y + 6144) * 22 + stepOffset.x - GraphicManager::getGameplayWindowHalfWidth() + 1;
    const int64_t cy =
        (int64_t{x} + y) * 22 + stepOffset.y - 4 * int64_t{drawZ} - GraphicManager::getGameplayWindowHalfHeight() + 23;
    return {static_cast<int32_t>(cx), static_cast<int32_t>(cy)};
}

void FollowPlayer(int32_t x, int32_t y, int32_t drawZ, Point stepOffset) {
    const Point before = DrawManager::ViewCorner();
    const Point after = PlayerViewCorner(x, y, drawZ, stepOffset);
    if (after == before) return;
    DrawManager::SetViewCorner(after);
    const int64_t dx = int64_t{before.x} - after.x, dy = int64_t{before.y} - after.y;
    const Rect& v = View();
    if (std::abs(dx) < v.width() && std::abs(dy) < v.height() / 2)
        ScrollView(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    else
        InvalidateView();
}

void ResetForTest() {
    g_target = {};
    g_suspended = false;
    g_invalidated = false;
    g_capacity = kDirtyCapacity;
    g_count = 0;
    g_viewKnown = false;
    g_mouseCell = nullptr;
    g_painter = nullptr;
    g_watched = {INT32_MIN, INT32_MIN};
    ++g_changesUnder;
    g_pass = 0;
}
}  // namespace SceneView
