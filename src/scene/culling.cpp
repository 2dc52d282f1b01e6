// Which listed items the scene leaves out: what lies above the roof level or the ground clip,
// roof pieces while the player is under a roof, mobiles under a floor, internal objects, and
// foliage that stands in front of the player (drawn see-through by the draw pass). The roof
// level comes from the roof detection here; foliage answers are worked out only during its
// roof pass and cached in the object, since culling is asked for every item on every draw.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "scene/draw_manager.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace {

constexpr int32_t kNoRoof = 127;
constexpr int32_t kOverHead = 14;  // an object more than this above the player is over its head
constexpr int32_t kHeadRoom = 16;  // the roof level is never below the player's z + this
constexpr int32_t kRoofJoin = 7;  // roof pieces closer than this in height are one roof
constexpr int32_t kCoverRise = 20;  // a cover item lies at least this above the mobile
// Never a floor, a roof or a cover.
constexpr uint32_t kNeverRoof = TileFlags::Bit4;

struct GraphicRange {
    int32_t first, last;
};
constexpr GraphicRange kFoliageGroups[] = {
    {3397, 3404}, {3405, 3411}, {3420, 3426}, {3427, 3433}, {3443, 3449},
    {3450, 3455}, {3463, 3467}, {3468, 3472}, {4798, 4807},
};

// The visited cells of the roof fill, [y & 63][x & 63].
std::array<std::array<uint8_t, DrawMapThingie::kSize>, DrawMapThingie::kSize> g_visited;

bool Overlaps(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int32_t CellSum(const CDrawItem* item) { return int32_t{item->locX} + item->locY; }

// A land item before `item` in the list it is in, higher than level (or as high, when inclusive).
bool LandBeforeAbove(CDrawItem* item, int32_t level, bool inclusive) {
    if (item->listRow < 0 || item->listColumn < 0) return false;
    for (CDrawItem* at = DrawMapThingie::table[item->listRow & 63][item->listColumn & 63]; at && at != item;
         at = at->nextDraw)
        if (at->IsLand() && (inclusive ? at->z >= level : at->z > level)) return true;
    return false;
}

// Whether the foliage object, standing in front of the player, covers it. A piece of a group
// hides the player only when a piece of the same tree (same group, same anti-diagonal, as many
// cells away as their graphics differ) overlaps the player in front of it, so that the whole
// tree fades together.
bool FoliageHidesPlayer(CObj* object) {
    CPlayerMobile* player = pPlayerObject;
    const Rect& playerRect = player->screenRect;
    const int32_t playerSum = CellSum(player);
    const int32_t group = DrawManager::FoliageGroup(object->graphic);
    if (group < 0) return Overlaps(object->screenRect, playerRect) && CellSum(object) > playerSum;
    const int32_t sum = CellSum(object);
    if (sum <= playerSum) return false;
    for (CObj* piece = Lists().foliageHead; piece; piece = piece->nextFoliage) {
        if (!piece->inList || DrawManager::FoliageGroup(piece->graphic) != group) continue;
        if (CellSum(piece) != sum || !Overlaps(piece->screenRect, playerRect)) continue;
        if (GetTileDistance(piece->locX, piece->locY, object->locX, object->locY) ==
            std::abs(int32_t{piece->graphic} - object->graphic))
            return true;
    }
    return false;
}

// An item over a mobile at z that roofs it: a floor or roof piece that is itself drawn.
bool IsCover(CDrawItem* item, int32_t z) {
    if (item->IsMobile() || item->IsLand() || item->IsBigMobComponent()) return false;
    if (item->z < z + kCoverRise) return false;
    if (!(item->GetTileFlags() & (TileFlags::Roof | TileFlags::Surface))) return false;
    return !item->IsCulled();
}

bool CellHasCover(int32_t x, int32_t y, int32_t z) {
    for (CDrawItem* item = DrawManager::getFirstInCell(x, y); item; item = item->nextDraw)
        if (IsCover(item, z)) return true;
    return false;
}

// The first roof piece of the cell within the join height of referenceZ, or null.
CDrawItem* RoofPieceAt(int32_t x, int32_t y, int32_t referenceZ) {
    for (CDrawItem* item = DrawManager::getFirstInCell(x, y); item; item = item->nextDraw) {
        if (!item->IsObj() || item->IsMobile()) continue;
        if (!(item->GetTileFlags() & TileFlags::Roof)) continue;
        if (std::abs(referenceZ - int32_t{item->z}) < kRoofJoin) return item;
    }
    return nullptr;
}

// The lowest z of the roof pieces joined to the one at (x, y): a depth-first walk west, east,
// north, south, each neighbour measured against the piece it was reached from. A cell is looked
// at once per fill (the visited map), which also bounds the walk to the 64 x 64 table.
int32_t FillRoof(int32_t best, int32_t x, int32_t y, int32_t referenceZ) {
    struct Frame {
        int32_t x, y, z, next;
    };
    static constexpr int32_t kDx[4] = {-1, 1, 0, 0}, kDy[4] = {0, 0, -1, 1};
    std::vector<Frame> stack;
    auto enter = [&](int32_t cx, int32_t cy, int32_t reference) {
        uint8_t& visited = g_visited[cy & 63][cx & 63];
        if (visited) return;
        visited = 1;
        CDrawItem* piece = RoofPieceAt(cx, cy, reference);
        if (!piece) return;
        best = std::min(best, int32_t{piece->z});
        stack.push_back({cx, cy, piece->z, 0});
    };
    enter(x, y, referenceZ);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == 4) {
            stack.pop_back();
            continue;
        }
        const int32_t d = top.next++;
        const Frame from = top;  // enter may grow the stack
        enter(from.x + kDx[d], from.y + kDy[d], from.z);
    }
    return best;
}

// Not land, not a mobile, and more than head height above the player but below the roof level.
bool OverHead(CDrawItem* item, int32_t playerZ, int32_t roofLevel) {
    if (item->IsLand() || item->IsMobile() || item->IsBigMobComponent()) return false;
    return item->z > playerZ + kOverHead && item->z < roofLevel;
}

}  // namespace

namespace DrawManager {

int32_t FoliageGroup(int32_t graphic) {
    for (int32_t i = 0; i < int32_t(std::size(kFoliageGroups)); ++i)
        if (graphic >= kFoliageGroups[i].first && graphic <= kFoliageGroups[i].last) return i;
    return -1;
}

void updateRoofClip() {
    ClipState& clip = Clip();
    const int32_t wasRoof = clip.roofLevel, wasFound = clip.roofLevelBeforeHead;
    clip.roofLevel = kNoRoof;
    clip.roofLevelBeforeHead = kNoRoof;
    CPlayerMobile* player = pPlayerObject;
    if (!player || !player->inList) return;
    const int32_t px = player->locX, py = player->locY, pz = player->z;

    // The lowest floor or ceiling over the player's head in its own cell.
    for (CDrawItem* item = getFirstInCell(px, py); item; item = item->nextDraw) {
        if (!OverHead(item, pz, clip.roofLevel)) continue;
        const uint32_t flags = item->GetTileFlags();
        if (flags & (TileFlags::Foliage | kNeverRoof)) continue;
        if (!(flags & TileFlags::Roof) || (flags & TileFlags::Surface)) clip.roofLevel = item->z;
    }
    clip.roofLevelBeforeHead = clip.roofLevel;

    // A roof in front of the player: the lowest piece of the roof it belongs to.
    for (CDrawItem* item = getFirstInCell(px + 1, py + 1); item; item = item->nextDraw) {
        if (!OverHead(item, pz, clip.roofLevel)) continue;
        const uint32_t flags = item->GetTileFlags();
        if (!(flags & TileFlags::Roof) || (flags & (TileFlags::Surface | kNeverRoof))) continue;
        clip.roofLevel = clip.roofLevelBeforeHead = item->z;
        for (auto& row : g_visited) row.fill(0);
        clip.roofLevelBeforeHead = FillRoof(clip.roofLevelBeforeHead, px + 1, py + 1, item->z);
    }

    // The foliage answers anew; a tree whose answer changed is redrawn.
    clip.roofPass = 1;
    for (CObj* object = Lists().foliageHead; object; object = object->nextFoliage) {
        if (!object->inList) continue;
        const bool was = object->foliageHidden != 0;
        if (object->IsCulled() != was) object->DirtyScreenRect();
    }
    clip.roofPass = 0;

    // No roof stays no roof even for a player standing near the top of the height range.
    clip.roofLevel = clip.roofLevelBeforeHead;
    if (clip.roofLevel != kNoRoof && clip.roofLevel < pz + kHeadRoom) clip.roofLevel = pz + kHeadRoom;
    if (clip.roofLevel != wasRoof || clip.roofLevelBeforeHead != wasFound) Scene().InvalidateView();
}

bool IsLandCulled(CLandTile* tile) {
    if (!tile->inList) return true;
    const ClipState& clip = Clip();
    if (!clip.groundClipOn) return false;
    if (!tile->IsStretchedLand()) return tile->z > clip.groundClipLevel;
    // Stretched: culled only when the highest corners of both triangles are above the level.
    const CStretchedLandTile* s = static_cast<const CStretchedLandTile*>(tile);
    return s->corners[s->markedCorner[0] & 3] > clip.groundClipLevel &&
           s->corners[s->markedCorner[1] & 3] > clip.groundClipLevel;
}

bool IsObjCulled(CObj* o) {
    if (!o->inList || !pPlayerObject) return true;
    const ClipState& clip = Clip();
    if (clip.groundClipOn && (o->z >= clip.groundClipLevel || LandBeforeAbove(o, clip.groundClipLevel, true)))
        return true;
    const uint32_t flags = o->GetTileFlags();
    if ((flags & TileFlags::Roof) && clip.roofLevel != kNoRoof) return true;
    if (o->z >= clip.roofLevel || (flags & TileFlags::Internal)) return true;
    if (!(flags & TileFlags::Foliage)) return false;
    if (!clip.roofPass) return o->foliageHidden != 0;
    o->foliageHidden = FoliageHidesPlayer(o) ? 1 : 0;
    return o->foliageHidden != 0;
}

bool IsMobileCulled(CMobile* m) {
    if (!m->inList) return true;
    const ClipState& clip = Clip();
    if (m->z >= clip.roofLevel) return true;
    if (clip.groundClipOn && LandBeforeAbove(m, clip.groundClipLevel, false)) return true;
    // Under a floor: its own cell, the three toward the front and the one two steps in front.
    const int32_t x = m->locX, y = m->locY;
    const Point cells[] = {{x, y}, {x + 1, y + 1}, {x + 1, y}, {x, y + 1}, {x + 2, y + 2}};
    for (const Point& c : cells)
        if (!CellHasCover(c.x, c.y, m->z)) return false;
    return true;
}

}  // namespace DrawManager
