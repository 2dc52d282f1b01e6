// The game view as a scrolling ring over the frame buffer, and the dirty-rectangle list that
// drives its redraw. Nothing is redrawn whole as a matter of course: every change queues the
// area it touched, a scroll moves only the ring start, and once per drawn tick the redraw pass
// draws the scene into each queued rectangle and lights it.
//
// While one rectangle is drawn, CurrentTarget() is the surface of exactly that rectangle (it
// never crosses the ring's wrap), so drawers never form a base pointer outside the buffer.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <optional>

#include "core/gfx/geometry.h"

// The rectangle being drawn: surface (0, 0) is view pixel `origin`; its clip is the rectangle.
struct SceneTarget {
    Surface16 surface;
    Point origin;  // view pixels
    Point corner;  // the view corner (world pixels) while it is drawn

    Point FromView(Point view) const { return view - origin; }
    Point FromWorld(Point world) const { return world - corner - origin; }
};

namespace SceneView {
constexpr int32_t kDirtyCapacity = 256;
constexpr int32_t kDirtyCapacityPreview = 1024;

// The target of the rectangle being drawn (an invalid surface outside the pass). Tests set
// their own to draw one item into a buffer of theirs.
const SceneTarget& CurrentTarget();
void SetCurrentTarget(const SceneTarget& target);

// Queue a view rectangle (clamped to the view, split at the ring's wrap, merged).
void DirtyRect(const Rect& rect);
void DirtyRect_Internal(const Rect& rect);
// A count that moves whenever what is drawn at view point `view` may have changed since the
// last call: a queued rectangle that holds it, a scroll, a whole-view redraw, or another point
// asked about. The hover test picks again only when it moved.
uint64_t ChangesUnder(Point view);
// The content moves by (dx, dy) pixels (positive dx: to the right).
void ScrollView(int32_t dx, int32_t dy);
void InvalidateView();
void ResetView();
// The redraw pass of one drawn tick.
void RedrawDirtyRects();
// The number of the redraw pass whose rectangles are being painted, new for each pass; 0
// outside the pass. Nothing in the world moves while one pass paints, so what its first
// rectangle learnt of the scene holds for the others.
uint64_t RedrawPass();

// While set (the death fade runs), InvalidateView and the list's overflow do nothing.
void SetDrawingSuspended(bool on);
bool DrawingSuspended();
bool ViewInvalidated();
int32_t RingOffset();
// The queued rectangles, in list order.
int32_t DirtyCount();
Rect DirtyAt(int32_t index);
// The view rectangle anew from the game-view size (each invalidation and frame re-creation).
Rect ViewRect();

// The map cell under the mouse while it is over the game view (the mouse manager's answer),
// where the redraw pass places the placement preview. Without a source no preview is placed.
using MouseCellSource = std::optional<Point> (*)();
void SetMouseCellSource(MouseCellSource source);

// What the redraw pass does for one rectangle once CurrentTarget() is set and cleared: the
// scene's drawRect and light pass (PaintSceneRect, defined by the draw manager above this
// module). Tests put their own painter in; null restores the scene's.
using RectPainter = void (*)(const Rect& rect);
void SetRectPainter(RectPainter painter);
void PaintSceneRect(const Rect& rect);

// The world-pixel view corner that puts the player's cell where the game view shows it: the
// player's step offset is 0 until steps are shown frame by frame.
Point PlayerViewCorner(int32_t x, int32_t y, int32_t drawZ, Point stepOffset = {});
// The player stands at a new place: the view corner follows it, scrolling the ring when the
// move is small enough, else redrawing the whole view.
void FollowPlayer(int32_t x, int32_t y, int32_t drawZ, Point stepOffset = {});

// Installs the scene's answers to the world's SceneHooks (dirty rectangles, whole-view
// redraws, light sources, radar).
void InstallSceneHooks();
void ResetForTest();
}  // namespace SceneView
