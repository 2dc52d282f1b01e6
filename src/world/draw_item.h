// The draw item: the base of everything the scene holds in its cell lists (land tiles, statics,
// items, containers, corpses, mobiles, big-mobile components, effect items, preview objects).
// An item is either unlisted or in exactly one cell list of DrawMapThingie::table, sorted back
// to front by its draw key. The cell lists are also the world's spatial index: walking, line of
// sight, picking and roof detection read them.
#pragma once
#include <cstdint>

#include "core/app/memory_manager.h"
#include "core/gfx/geometry.h"

class CObj;

class CDrawItem {
  public:
    CDrawItem() = default;
    CDrawItem(const CDrawItem&) = delete;
    CDrawItem& operator=(const CDrawItem&) = delete;
    // Leaves its list first (with the base RemoveFromDrawList), clears `valid`, the rectangle
    // and the links.
    virtual ~CDrawItem();

    // ---- the virtual operations, in slot order (the destructor above is the first) ----
    // Delete the item; pooled classes return it to their pool.
    virtual void Release();
    // Draw the item clipped to rect (view pixels); the scene's classes do it.
    virtual void DrawClip(const Rect& rect) { (void)rect; }
    virtual void ComputeScreenRect() {}
    // Sorted insert into the item's cell list, then the rectangle and its dirtying.
    virtual void AddToDrawList();
    virtual void RemoveFromDrawList();
    virtual bool IsObj() { return false; }
    virtual bool IsLand() { return false; }
    virtual bool IsStretchedLand() { return false; }
    virtual bool IsMobile() { return false; }
    virtual bool IsPlayer() { return false; }
    virtual bool IsDynamic() { return true; }
    virtual bool IsContainer() { return false; }
    virtual bool IsMissile() { return false; }
    virtual bool IsBigMobComponent() { return false; }
    virtual bool IsCulled() { return !inList; }
    virtual uint32_t GetTileFlags() { return 0; }
    virtual int32_t GetTopZ() { return z; }
    virtual int32_t GetLowZ() { return z; }
    virtual int32_t GetZAtDir(int32_t direction) { return (void)direction, z; }
    virtual void RemoveFromWorld() {}

    // The rectangle minus the view corner goes to the dirty list; nothing when unlisted.
    void DirtyScreenRect();
    // The draw key of the class (set by AddToDrawList before insertion).
    virtual int32_t ComputeDrawKey() { return z; }

    // ---- fields ----
    uint32_t valid = MemoryManager::VALID_OBJECT_BIT_PATTERN;
    Rect screenRect;  // world pixels; right and bottom exclusive
    CDrawItem* nextDraw = nullptr;  // toward the front
    CDrawItem* prevDraw = nullptr;  // toward the back
    int32_t inList = 0;
    int16_t locX = -1, locY = -1;
    int16_t z = 0;
    int32_t columnKey = 0;  // locX - locY + map width
    int32_t rowKey = 0;  // locX + locY
    int32_t drawKey = 0;
    // The table slot the item was inserted into ([row][column], each & 63), kept so that the
    // removal unlinks from the list it is really in even when the cell rules changed meanwhile.
    int16_t listRow = -1, listColumn = -1;

  protected:
    // Column and row key from locX and locY, the draw key from ComputeDrawKey.
    void SetListKeys();
    // Insert into the list of cell (x, y) (the slot [y & 63][x & 63]) by drawKey; land goes
    // before every other item of its key. Sets inList and the slot.
    void InsertIntoCell(int32_t x, int32_t y);
    // Unlink from the stored slot (no dirtying); clears inList and the links. A slot head that
    // does not name the item is logged with the class's message (null: the base's) and every
    // head naming it is repaired.
    void UnlinkFromCell(const char* brokenHeadMessage = nullptr);
};

namespace DrawMapThingie {
constexpr int32_t kSize = 64;
// [y & 63][x & 63] of the cell's map position; the head is the backmost item.
extern CDrawItem* table[kSize][kSize];
}  // namespace DrawMapThingie

// What the world's lists tell the scene: dirty areas, whole-view redraws and the light map.
// The scene implements it and installs it once at start-up; without one these do nothing.
class SceneHooks {
  public:
    virtual ~SceneHooks() = default;
    virtual void DirtyRect(const Rect& viewRect) { (void)viewRect; }
    virtual void InvalidateView() {}
    virtual void LightSourceAdded(CObj* object) { (void)object; }
    virtual void LightSourceRemoved(CObj* object) { (void)object; }
    // A listed light source's light is redrawn where it falls now (its carrier moved).
    virtual void DirtyLightRect(CObj* object) { (void)object; }
    virtual void RefreshRadar() {}
    // The player stands at a new place (x, y, the height it is drawn at and the pixel offset of
    // the step being shown): the view follows.
    virtual void FollowPlayer(int32_t x, int32_t y, int32_t drawZ, Point stepOffset = {}) {
        (void)x, (void)y, (void)drawZ, (void)stepOffset;
    }
    // The view centre was set anew (the map's SetCenter with the player placed): every graphical
    // effect goes.
    virtual void ViewCentreReset() {}
    // The player was placed or stepped: the roof level is found anew.
    virtual void UpdateRoofClip() {}
    // The view darkens for the player's death: the player's steps wait until it is over.
    virtual bool DeathFadeOn() { return false; }
    // The frontmost item drawn at view point (x, y) (the scene's picking), or null.
    virtual CDrawItem* ItemAtScreenPoint(int32_t x, int32_t y, bool excludeLand) {
        return (void)x, (void)y, (void)excludeLand, nullptr;
    }
    // A count that moves whenever the item drawn at view point (x, y) may have changed since the
    // last call (anything queued over the point, a scroll, a whole redraw, another point); 0: not
    // known, pick again.
    virtual uint64_t ChangesUnder(int32_t x, int32_t y) { return (void)x, (void)y, 0; }
};

namespace DrawManager {
void SetSceneHooks(SceneHooks* hooks);
SceneHooks& Scene();  // the installed hooks, or ones that do nothing

// The view corner: the world-pixel position of the game view's top-left corner.
Point ViewCorner();
void SetViewCorner(Point corner);

// Clip state read by culling and map code.
struct ClipState {
    int32_t groundClipOn = 0;
    int32_t groundClipLevel = 0;
    int32_t roofLevel = 127;  // 127: no roof
    int32_t roofLevelBeforeHead = 127;
    int32_t roofPass = 0;
    int32_t componentDrawing = 0;
};
ClipState& Clip();
}  // namespace DrawManager
