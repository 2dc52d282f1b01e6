#include "world/draw_item.h"

#include "core/app/mv_report.h"

namespace DrawMapThingie {
CDrawItem* table[kSize][kSize] = {};
}

namespace {
// The map width of the projection's column key (the whole map, the separate area included).
constexpr int32_t kMapWidth = 6144;

const char kBaseBrokenHead[] =
    "CDrawItem::RemoveFromDrawList(): code would have asserted because 'DrawMapThingie::table[locY][locX] == "
    "this' evaluates to 0. the GMs are getting this assertion failure a lot, but I cannot, even after spending "
    "many hours following them around in the game :-(\n";
}  // namespace

CDrawItem::~CDrawItem() {
    // Only the base unlink is left by now: a class with components released them in its own
    // destructor.
    if (inList) CDrawItem::RemoveFromDrawList();
    valid = 0;
    screenRect = {};
    nextDraw = prevDraw = nullptr;
}

void CDrawItem::Release() { delete this; }

void CDrawItem::SetListKeys() {
    columnKey = int32_t(locX) - int32_t(locY) + kMapWidth;
    rowKey = int32_t(locX) + int32_t(locY);
    drawKey = ComputeDrawKey();
}

void CDrawItem::AddToDrawList() {
    if (inList) RemoveFromDrawList();
    SetListKeys();
    InsertIntoCell(locX, locY);
    ComputeScreenRect();
    if (!IsCulled()) DirtyScreenRect();
}

void CDrawItem::RemoveFromDrawList() {
    // An unlisted item has nothing to unlink: without this guard its null links would send it
    // down the broken-head path and log a false alarm.
    if (!inList) return;
    if (!IsCulled()) DirtyScreenRect();
    UnlinkFromCell(kBaseBrokenHead);
}

void CDrawItem::DirtyScreenRect() {
    if (!inList) return;
    Point corner = DrawManager::ViewCorner();
    DrawManager::Scene().DirtyRect(screenRect.offset({-corner.x, -corner.y}));
}

void CDrawItem::InsertIntoCell(int32_t x, int32_t y) {
    const int32_t row = y & (DrawMapThingie::kSize - 1);
    const int32_t column = x & (DrawMapThingie::kSize - 1);
    CDrawItem*& head = DrawMapThingie::table[row][column];
    const bool land = IsLand();
    CDrawItem* before = nullptr;  // the last item passed
    for (CDrawItem* at = head; at; at = at->nextDraw) {
        if (at->drawKey > drawKey) break;
        if (land && at->drawKey == drawKey && !at->IsLand()) break;
        before = at;
    }
    prevDraw = before;
    if (before) {
        nextDraw = before->nextDraw;
        before->nextDraw = this;
    } else {
        nextDraw = head;
        head = this;
    }
    if (nextDraw) nextDraw->prevDraw = this;
    listRow = int16_t(row);
    listColumn = int16_t(column);
    inList = 1;
}

void CDrawItem::UnlinkFromCell(const char* brokenHeadMessage) {
    if (nextDraw) nextDraw->prevDraw = prevDraw;
    if (prevDraw) {
        prevDraw->nextDraw = nextDraw;
    } else {
        // The slot stored at insertion is the list the item is in, whatever the cell rules say
        // now (a step that ended, a changed cell shift), so a mismatch here means real damage:
        // report it and take the item out of every head that still names it.
        CDrawItem** head = nullptr;
        if (listRow >= 0 && listRow < DrawMapThingie::kSize && listColumn >= 0 && listColumn < DrawMapThingie::kSize)
            head = &DrawMapThingie::table[listRow][listColumn];
        if (head && *head == this) {
            *head = nextDraw;
        } else {
            MVReport::error("%s", brokenHeadMessage ? brokenHeadMessage : kBaseBrokenHead);
            for (auto& row : DrawMapThingie::table)
                for (CDrawItem*& slot : row)
                    if (slot == this) slot = nextDraw;
        }
    }
    inList = 0;
    nextDraw = prevDraw = nullptr;
    listRow = listColumn = -1;
}

namespace DrawManager {
namespace {
SceneHooks g_noScene;
SceneHooks* g_scene = &g_noScene;
Point g_corner;
ClipState g_clip;
}  // namespace
void SetSceneHooks(SceneHooks* hooks) { g_scene = hooks ? hooks : &g_noScene; }
SceneHooks& Scene() { return *g_scene; }
Point ViewCorner() { return g_corner; }
void SetViewCorner(Point corner) { g_corner = corner; }
ClipState& Clip() { return g_clip; }
}  // namespace DrawManager
