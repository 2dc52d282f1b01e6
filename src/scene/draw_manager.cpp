/*
 * Paints the scene's items and answers which item lies under a point, both from the same table of
 * linked cell lists. Painting follows the draw order from list head to tail, and picking goes
 * through it backwards, so the first hit is the item painted last. Item rectangles are in world
 * pixels and callers pass view pixels, so the view corner is added first. The SceneView part adds
 * the light to each painted rectangle and hands the world's requests on to the view, the effects
 * and the picking through one hook object.
 */
#include "scene/draw_manager.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "scene/circle_trans.h"
#include "scene/death_fade.h"
#include "scene/item_draw.h"
#include "scene/light_manager.h"
#include "scene/mobile_draw.h"
#include "scene/scene_effects.h"
#include "scene/view_buffer.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/tile_data.h"
#include "world/weather_manager.h"

namespace DrawManager {
namespace {

// A window cell counts row by row from the window's corner, and the table wraps around. Cell 130
// is row 2, column 2 of the window; with a row offset of 63 it lies in table row (2 + 63) & 63 =
// 1.
CDrawItem*& Slot(int32_t windowCell) {
    const int32_t row = (windowCell / DrawMapThingie::kSize + WindowRowOffset()) & (DrawMapThingie::kSize - 1);
    const int32_t column = (windowCell % DrawMapThingie::kSize + WindowColumnOffset()) & (DrawMapThingie::kSize - 1);
    return DrawMapThingie::table[row][column];
}

// The table holds only list heads, so a backward walk has to find the end first. An empty cell
// gives null.
CDrawItem* Tail(CDrawItem* head) {
    CDrawItem* item = head;
    while (item && item->nextDraw) item = item->nextDraw;
    return item;
}

// A culled foliage object is drawn see-through: its tile-data record says so for the length of
// the draw, and the record's own flags come back however the draw ends.
class TranslucentFlagScope {
  public:
    TranslucentFlagScope(int32_t graphic, int32_t offset) : graphic_(graphic), offset_(offset) {
        // The whole flag word is kept, not just the one bit, so a record that was translucent
        // already stays so afterwards. The record belongs to the graphic, not to one object, hence
        // the short scope.
        saved_ = TileData::ItemFlags(graphic, offset);
        TileData::SetItemFlags(graphic, offset, saved_ | TileFlags::Translucent);
    }
    ~TranslucentFlagScope() { TileData::SetItemFlags(graphic_, offset_, saved_); }
    TranslucentFlagScope(const TranslucentFlagScope&) = delete;
    TranslucentFlagScope& operator=(const TranslucentFlagScope&) = delete;

  private:
    int32_t graphic_, offset_;
    uint32_t saved_ = 0;
};

// The land diamond, a little larger than the 44 x 44 tile, at (dx, dy) from the rectangle's corner.
bool InLandDiamond(int64_t dx, int64_t dy) { return 20 < dx + dy && dx + dy < 66 && -22 <= dy - dx && dy - dx < 23; }

bool IsNeverPicked(int32_t graphic) { return graphic == 1 || (graphic >= 8600 && graphic <= 8610); }

// X and Y are world pixels. The order of the tests matters: the circle comes before the picture
// tests, and corpses and mobiles with numbers of 1000 or more fall through to the plain item test.
bool Hit(CDrawItem* item, int32_t X, int32_t Y) {
    const int64_t dx = int64_t{X} - item->screenRect.left, dy = int64_t{Y} - item->screenRect.top;
    if (item->IsLand()) return InLandDiamond(dx, dy);
    if (!item->IsObj()) return false;
    CObj* object = static_cast<CObj*>(item);
    // The whole object is passed over, even at a point outside the circle, because contains
    // compares rectangles and knows nothing of the point.
    if (CircleTrans::IsOn() && CircleTrans::contains(object)) return false;
    if (object->IsCorpse() && object->amount < 1000)
        return MobileDraw::HitTestCorpse(static_cast<CCorpse*>(object), X, Y);
    if (item->IsMobile() && object->graphic < 1000) return MobileDraw::HitTest(static_cast<CMobile*>(object), X, Y);
    if (IsNeverPicked(object->graphic)) return false;
    return ItemDraw::HitTest(object, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
}

// Each window cell's bound: the union of its items' screen rectangles (world pixels, empty ones
// counted as points), taken while the first rectangle of a redraw pass walks every cell. The
// pass's other rectangles walk only the cells whose bound they touch.
struct CellBounds {
    // Bounds count only while this equals the current pass, so a new pass makes them stale without
    // clearing them.
    uint64_t pass = 0;  // the redraw pass they were taken in; 0: none
    std::array<Rect, kDrawOrderCells> bound{};
    std::array<bool, kDrawOrderCells> listed{};
};
CellBounds g_bounds;
// Set anew by each drawRect that gets past its empty test; an empty rectangle leaves the previous
// count.
int32_t g_cellsWalked = 0;

// Edges count on both sides: an item that only touches the rectangle is drawn.
bool Touches(const Rect& s, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return s.top <= bottom && top <= s.bottom && s.left <= right && left <= s.right;
}

void Grow(Rect& bound, const Rect& s) {
    bound.left = std::min(bound.left, s.left);
    bound.top = std::min(bound.top, s.top);
    bound.right = std::max(bound.right, s.right);
    bound.bottom = std::max(bound.bottom, s.bottom);
}

}  // namespace

void startup() {
    MVReport::outputText("DrawManager::startup: begin.\n");
    // While this is off the culling tests ignore the ground clip level, so the level needs no
    // starting value here.
    Clip().groundClipOn = 0;
}

void drawRect(const Rect& rect) {
    if (rect.empty()) return;
    const Point corner = ViewCorner();
    const int64_t left = int64_t{rect.left} + corner.x, right = int64_t{rect.right} + corner.x;
    const int64_t top = int64_t{rect.top} + corner.y, bottom = int64_t{rect.bottom} + corner.y;
    // Land above the clip level is not drawn and would leave old pixels showing, so the rectangle
    // is cleared to 0 first.
    if (Clip().groundClipOn) {
        const SceneTarget& target = SceneView::CurrentTarget();
        const Rect r = Rect{rect.left - target.origin.x, rect.top - target.origin.y, rect.right - target.origin.x,
                            rect.bottom - target.origin.y}
                           .intersect(target.surface.clip);
        if (target.surface.valid())
            for (int32_t y = r.top; y < r.bottom; ++y)
                std::memset(target.surface.row(y) + r.left, 0, static_cast<size_t>(r.width()) * sizeof(uint16_t));
    }
    const uint64_t pass = SceneView::RedrawPass();
    // Three cases: pass 0 walks every cell and keeps nothing, the first rectangle of a pass walks
    // every cell and records bounds, and later ones skip cells by those bounds. Item rectangles
    // and lists must therefore hold still during a pass, or a moved item could be missed.
    const bool bounded = pass != 0 && g_bounds.pass == pass;
    const bool learning = pass != 0 && !bounded;
    g_cellsWalked = 0;
    const auto& order = DrawOrder();
    for (size_t i = 0; i < order.size(); ++i) {
        if (bounded && !(g_bounds.listed[i] && Touches(g_bounds.bound[i], left, top, right, bottom))) continue;
        CDrawItem* item = Slot(order[i]);
        ++g_cellsWalked;
        if (learning) {
            g_bounds.listed[i] = item != nullptr;
            // The bound starts from the first item, not from an empty rectangle, which would
            // stretch it to the world's origin.
            if (item) g_bounds.bound[i] = item->screenRect;
        }
        while (item) {
            // Read before drawing, so the walk does not depend on the item's link afterwards.
            CDrawItem* next = item->nextDraw;
            const Rect& s = item->screenRect;
            if (learning) Grow(g_bounds.bound[i], s);
            if (Touches(s, left, top, right, bottom)) {
                if (!item->IsCulled()) {
                    item->DrawClip(rect);
                } else if (item->IsObj()) {
                    CObj* object = static_cast<CObj*>(item);
                    // Culled foliage is drawn see-through whatever culled it; other culled items
                    // are left out.
                    if (TileData::ItemFlags(object->graphic, object->graphicOffset) & TileFlags::Foliage) {
                        TranslucentFlagScope translucent(object->graphic, object->graphicOffset);
                        item->DrawClip(rect);
                    }
                }
            }
            item = next;
        }
    }
    // Marked only after all cells are walked, so that half-taken bounds are never used.
    if (learning) g_bounds.pass = pass;
}

int32_t CellsWalked() { return g_cellsWalked; }

CDrawItem* getObjectAtScreenPoint(int32_t x, int32_t y, bool excludeLand) {
    const Point corner = ViewCorner();
    const int32_t X = x + corner.x, Y = y + corner.y;
    const auto& order = DrawOrder();
    for (auto cell = order.rbegin(); cell != order.rend(); ++cell) {
        for (CDrawItem* item = Tail(Slot(*cell)); item; item = item->prevDraw) {
            if (!item->screenRect.contains({X, Y})) continue;
            // Culled foliage is still painted see-through but cannot be picked, so a click goes on
            // to what stands behind it.
            if (item->IsCulled() || item->IsBigMobComponent() || item->IsMissile()) continue;
            if (item->IsLand()) {
                if (excludeLand) continue;
                // Stricter than IsLandCulled for stretched land: there both marked corners must be
                // above the level, here the tile's own z is enough.
                if (Clip().groundClipOn && item->z > Clip().groundClipLevel) continue;
            }
            if (Hit(item, X, Y)) return item;
        }
    }
    return nullptr;
}

// Neighbouring tiles' rectangles overlap, so the one whose centre is nearest wins, by horizontal
// plus vertical distance. With 44 x 44 tiles at (0, 0) and (22, 22), point (40, 30) scores 18 + 8
// = 26 for the first and 4 + 14 = 18 for the second, which is returned. On a tie the tile painted
// later stays. Culled land counts too; null means no land rectangle holds the point.
CDrawItem* getNearestLandAt(int32_t x, int32_t y) {
    const Point corner = ViewCorner();
    const int64_t X = int64_t{x} + corner.x, Y = int64_t{y} + corner.y;
    CDrawItem* best = nullptr;
    int64_t bestScore = 9999;
    const auto& order = DrawOrder();
    for (auto cell = order.rbegin(); cell != order.rend(); ++cell) {
        for (CDrawItem* item = Tail(Slot(*cell)); item; item = item->prevDraw) {
            if (!item->IsLand()) continue;
            const Rect& s = item->screenRect;
            if (X < s.left || X >= s.right || Y < s.top || Y >= s.bottom) continue;
            const int64_t score =
                std::llabs(X - (int64_t{s.left} + s.right) / 2) + std::llabs(Y - (int64_t{s.top} + s.bottom) / 2);
            if (score < bestScore) {
                bestScore = score;
                best = item;
            }
        }
    }
    return best;
}

// Compares the map's land number, not the item's, in the low 15 bits only: 0x8003 and 0x0003
// match.
void invalidateLandArt(uint16_t landId) {
    for (auto& row : DrawMapThingie::table)
        for (CDrawItem* head : row)
            for (CDrawItem* item = head; item; item = item->nextDraw)
                if (item->IsLand() && ((MapManager::GetLandTile(item->locX, item->locY) ^ landId) & 0x7FFF) == 0)
                    item->DirtyScreenRect();
}

void reloadStaticArt(int32_t artId) {
    // Re-adding moves an item within (or between) lists: collect first, then re-add.
    std::vector<CDrawItem*> found;
    for (auto& row : DrawMapThingie::table)
        for (CDrawItem* head : row)
            for (CDrawItem* item = head; item; item = item->nextDraw) {
                if (!item->IsObj() || item->IsMobile()) continue;
                CObj* object = static_cast<CObj*>(item);
                // The sum is the art shown now: graphic 100 with offset 2 is found for art 102,
                // not for 100.
                if (int32_t{object->graphic} + object->graphicOffset == artId) found.push_back(item);
            }
    for (CDrawItem* item : found) {
        item->RemoveFromDrawList();
        item->AddToDrawList();
    }
}

}  // namespace DrawManager

namespace SceneView {

// Items first, then the light over the same pixels; the other way round the items would paint over
// the lighting.
void PaintSceneRect(const Rect& rect) {
    DrawManager::drawRect(rect);
    if (g_settings.ColoredLighting)
        LightRectColoured(rect);
    else
        LightRectPlain(rect);
}

namespace {
// The difference of two 32-bit corners may not fit in 32 bits; it stops at the limit instead of
// wrapping.
int32_t Clamped(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The world's lists reach the view buffer and the light pass through these.
class ViewSceneHooks final : public SceneHooks {
  public:
    // The qualified names here and below matter: a bare DirtyRect would mean this member and call
    // itself without end.
    void DirtyRect(const Rect& viewRect) override { SceneView::DirtyRect(viewRect); }
    void InvalidateView() override { SceneView::InvalidateView(); }
    void LightSourceAdded(CObj* object) override { thelightthingie::AddSource(object); }
    void LightSourceRemoved(CObj* object) override { thelightthingie::RemoveSource(object); }
    void DirtyLightRect(CObj* object) override { ::DirtyLightRect(object); }
    // The map's land followed a new centre: the overview is built around it again.
    void RefreshRadar() override { ObjectWindows().RefreshRadar(); }
    // The effects keep their place in the world while the view moves under them; the circle stays
    // where the view shows the player while what it blended scrolls away.
    void FollowPlayer(int32_t x, int32_t y, int32_t drawZ, Point stepOffset) override {
        const Point before = DrawManager::ViewCorner();
        SceneView::FollowPlayer(x, y, drawZ, stepOffset);
        const Point after = DrawManager::ViewCorner();
        if (after != before) {
            // Before minus after, since things fixed in the world move against the view: a corner
            // going from 100 to 122 shifts them by -22.
            const int32_t dx = Clamped(int64_t{before.x} - after.x), dy = Clamped(int64_t{before.y} - after.y);
            TheSceneEffects().ShiftAllEffects(dx, dy);
            WeatherManager::Scroll(dx, dy);  // the rain stays with the ground under it
        }
        // Done even when the corner has not moved, and after the follow, so the circle's area is
        // redrawn each time.
        if (CircleTrans::IsOn()) SceneView::DirtyRect(CircleTrans::ScreenRect());
    }
    void ViewCentreReset() override { TheSceneEffects().DeleteAllEffects(); }
    void UpdateRoofClip() override { DrawManager::updateRoofClip(); }
    bool DeathFadeOn() override { return DeathFade::Step() != 0; }
    CDrawItem* ItemAtScreenPoint(int32_t x, int32_t y, bool excludeLand) override {
        return DrawManager::getObjectAtScreenPoint(x, y, excludeLand);
    }
    uint64_t ChangesUnder(int32_t x, int32_t y) override { return SceneView::ChangesUnder({x, y}); }
};
ViewSceneHooks g_hooks;
}  // namespace

// The hooks are passed by address, so the object is a static one that lasts as long as the
// program.
void InstallSceneHooks() { DrawManager::SetSceneHooks(&g_hooks); }

}  // namespace SceneView
