/*
 * Decides whether a step onto a cell can be taken and at what height, and how high a mobile is
 * drawn while it steps. For the step, the items of the cell left and the cell entered are gathered
 * into two surface lists, the entered one is sorted, and a scan picks the reachable standing place
 * nearest the present height. That height is the top of an item, and the drawing half later finds
 * the item again by the same top to follow its slope or stairs. The lists only borrow their item
 * pointers.
 */
#include "world/walk_surfaces.h"

#include <algorithm>
#include <cstdlib>

#include "core/app/mv_report.h"
#include "world/draw_item.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace WalkRules {
namespace {
constexpr int32_t kDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Graphics a ghost walks through.
constexpr uint16_t kGhostThrough[] = {1682, 1781, 1782, 2118, 2163};
bool g_offsetReported = false;

// The remainder keeps the sign of v in C++, so a negative one is lifted by size: -10 with size
// 5120 gives 5110.
int32_t WrapTo(int32_t v, int32_t size) {
    const int32_t m = v % size;
    return m < 0 ? m + size : m;
}

// The listed graphics let a ghost through whatever their flags; a dynamic object also does when it
// can be lifted, anything else only by its tile flag.
bool GhostPasses(CObj* o, uint32_t tileFlags) {
    for (uint16_t g : kGhostThrough)
        if (o->graphic == g) return true;
    if (!o->IsDynamic()) return (tileFlags & TileFlags::GhostPassable) != 0;
    return o->CanLift() || (tileFlags & TileFlags::GhostPassable) != 0;
}

void Add(SurfaceList* out, uint8_t flags, int32_t z, int32_t top, int32_t height, CDrawItem* item) {
    // A full list drops further entries silently.
    if (out->count >= kMaxSurfaces) return;
    out->entries[out->count++] = Surface{flags, z, top, height, item};
}
}  // namespace

bool IsSkippedLand(uint16_t landId) {
    const uint16_t id = landId & 0x7fff;
    return id == 2 || (id >= 430 && id <= 437) || id == 475;
}

bool SameCell(int32_t itemX, int32_t itemY, int32_t x, int32_t y) {
    if (itemX == x && itemY == y) return true;
    // While the view is on the surface every cell it holds is a surface cell, 5120 and on too.
    if (MapManager::CenterX() < MapManager::kSurfaceWidth)
        return WrapTo(itemX, MapManager::kSurfaceWidth) == WrapTo(x, MapManager::kSurfaceWidth) &&
               WrapTo(itemY, MapManager::kSurfaceHeight) == WrapTo(y, MapManager::kSurfaceHeight);
    return itemX == x && itemY == y;
}

bool PlayerIsGhost() {
    CPlayerMobile* p = pPlayerObject;
    return p && (p->IsGhost() || p->graphic == kGhostBody);
}

void CollectSurfaces(int32_t x, int32_t y, bool ghost, SurfaceList* out) {
    out->count = 0;
    for (CDrawItem* it = DrawManager::getFirstInCell(x, y); it; it = it->nextDraw) {
        if (it->IsMissile() || !SameCell(it->locX, it->locY, x, y)) continue;
        if (it->IsLand()) {
            const uint16_t id = static_cast<CLandTile*>(it)->landId;
            if (IsSkippedLand(id)) continue;
            const TileDataLand* t = TileData::Land(id & 0x7fff);
            // Passable land is marked as bridge too, so TestSorted can judge it by its low point:
            // land from 0 to 10 can be entered with a reach of 2 although its top is higher.
            const uint8_t flags = (t && (t->flags & TileFlags::Impassable)) ? kBlocks : (kBlocks | kSurface | kBridge);
            const int32_t low = it->GetLowZ(), top = it->GetTopZ();
            Add(out, flags, low, top, top - low, it);
            continue;
        }
        if (!it->IsObj() || it->IsMobile()) continue;
        CObj* o = static_cast<CObj*>(it);
        const uint32_t tf = o->GetTileFlags();
        uint8_t flags = 0;
        const bool impassable = (tf & TileFlags::Impassable) != 0;
        if (tf & (TileFlags::Impassable | TileFlags::Surface)) flags |= kBlocks;
        if (!impassable) {
            if (tf & TileFlags::Surface) flags |= kSurface;
            if (tf & TileFlags::Bridge) flags |= kBridge;
        }
        // Only the blocking bit goes: a ghost can still stand on the object.
        if (ghost && GhostPasses(o, tf)) flags &= uint8_t(~kBlocks);
        if (!flags) continue;
        Add(out, flags, o->z, o->GetTopZ(), o->GetHeight(), it);
    }
    CPlayerMobile* p = pPlayerObject;
    if (ghost || !p || p->stamina >= p->maxStamina) return;
    for (CMobile* m = Lists().mobileHead; m; m = m->nextMobile) {
        if (m->IsPlayer() || !SameCell(m->locX, m->locY, x, y)) continue;
        Add(out, kBlocks, m->z, m->z + 16, 16, m);
    }
}

void SortSurfaces(Surface* entries, int32_t count) {
    // A cell holds a handful of entries: a stable insertion sort, without the merge sort's buffer.
    for (int32_t i = 1; i < count; ++i) {
        const Surface s = entries[i];
        int32_t j = i;
        for (; j > 0 && (entries[j - 1].z > s.z || (entries[j - 1].z == s.z && entries[j - 1].height > s.height)); --j)
            entries[j] = entries[j - 1];
        entries[j] = s;
    }
}

// Walks the sorted target from below, keeping the highest blocking top so far; a blocker that
// leaves head room above that top closes a gap, and the surfaces before it are weighed. From flat
// land at 0 the reach is 2. Target land at 0 under a surface object from 0 to 5 fails: the land
// lies below top 5, and 5 is beyond the reach. If the object is also a bridge, its base 0 is
// within reach and the result is 5.
bool TestSorted(const Surface* back, int32_t backCount, const Surface* target, int32_t targetCount, int32_t z,
                int32_t direction, int32_t* zOut) {
    // What the cell stood on gives the floor and how high a step can reach.
    int32_t floor = -128, reach = z;
    for (int32_t i = 0; i < backCount; ++i) {
        const Surface& s = back[i];
        if (s.z > z) continue;
        if (s.item && s.item->IsLand()) {
            if (s.top <= z) {
                const int32_t edge = s.item->GetZAtDir(direction & 7);
                floor = std::max(floor, edge);
                reach = std::max(reach, edge);
            }
            continue;
        }
        if ((s.flags & kBlocks) && s.top <= z) floor = std::max(floor, s.top);
        // Standing on stairs, the reach grows to z + height, which is read apart from top, and the
        // floor sinks to the base of the stairs.
        if ((s.flags & kBridge) && s.top == z) {
            reach = std::max(reach, s.z + s.height);
            floor = std::min(floor, s.z);
        }
    }
    reach += 2;

    // Closes the last gap, which no stored blocker does; under it, a top above 112 lacks the 16 of
    // head room.
    static const Surface kCeiling{kBlocks, 128, 128, 128, nullptr};
    const int32_t current = std::max(z, floor);
    int32_t bestDistance = 1000000, result = -128, highestTop = -128, level = floor;
    bool found = false;
    for (int32_t i = 0; i <= targetCount; ++i) {
        const Surface& blocker = i < targetCount ? target[i] : kCeiling;
        if (!(blocker.flags & kBlocks)) continue;
        if (blocker.z >= level + kHeadRoom && i > 0) {
            // Standing places under this blocker with head room, at or above every earlier top.
            for (int32_t j = 0; j < i; ++j) {
                const Surface& s = target[j];
                if (!(s.flags & (kSurface | kBridge)) || s.top < highestTop) continue;
                if (blocker.z - s.top < kHeadRoom) continue;
                const bool reachable =
                    ((s.flags & kSurface) && s.top <= reach) || ((s.flags & kBridge) && s.z <= reach);
                if (!reachable) continue;
                const int32_t distance = std::abs(s.top - current);
                // Strictly less, so of two equally near places the one met first stays.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    result = s.top;
                    found = true;
                }
            }
        }
        if (blocker.top > level) level = blocker.top;
        if (blocker.top > highestTop) highestTop = blocker.top;
    }
    if (found) *zOut = result;
    return found;
}

bool TestCell(const SurfaceList& back, SurfaceList& target, int32_t z, int32_t direction, int32_t* zOut) {
    SortSurfaces(target.entries, target.count);
    return TestSorted(back.entries, back.count, target.entries, target.count, z, direction, zOut);
}

bool TestWalkCell(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t* zOut) {
    // Static, so the two lists of 256 entries take no stack; each call overwrites them, and
    // CollectSurfaces resets their counts.
    static SurfaceList back, target;
    const int32_t d = direction & 7;
    const bool ghost = PlayerIsGhost();
    CollectSurfaces(x - kDirX[d], y - kDirY[d], ghost, &back);
    CollectSurfaces(x, y, ghost, &target);
    return TestCell(back, target, z, d, zOut);
}

// The centre is taken on the diagonal whose corners differ less, halved with rounding down. For
// corners 0, 0, 10, 0 that is c1 and c3, giving 0; toward direction 2 the edge is (0 + 10) >> 1 =
// 5, so offset 1 gives 2 and offset 2 gives 5.
int32_t GetZVal(const int8_t corners[4], int32_t offset, int32_t direction) {
    const int32_t c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    const int32_t centre = std::abs(c1 - c3) >= std::abs(c0 - c2) ? (c0 + c2) >> 1 : (c1 + c3) >> 1;
    if (offset < 0 || offset > 2) {
        if (!g_offsetReported)
            MVReport::warning("GetZVal: offset %d is outside 0..2; the centre height is used.\n", offset);
        g_offsetReported = true;
        return centre;
    }
    if (direction < 0 || direction > 7) {
        MVReport::warning("GetZVal: direction %d is outside 0..7; the centre height is used.\n", direction);
        return centre;
    }
    if (offset == 0) return centre;
    int32_t edge = 0;
    switch (direction) {
        case 0:
            edge = (c0 + c1) >> 1;
            break;
        case 1:
            edge = c1;
            break;
        case 2:
            edge = (c1 + c2) >> 1;
            break;
        case 3:
            edge = c2;
            break;
        case 4:
            edge = (c2 + c3) >> 1;
            break;
        case 5:
            edge = c3;
            break;
        case 6:
            edge = (c3 + c0) >> 1;
            break;
        default:
            edge = c0;
            break;
    }
    return offset == 2 ? edge : (centre + edge) >> 1;
}

// The two stair bits give the direction of ascent, and the step is judged relative to it: within
// an eighth turn of it is up, of its opposite down, the rest across at half height. With z 10,
// height 8 and neither bit set, direction 0 gives 14, 16, 18 for offsets 0, 1, 2; direction 4
// gives 14, 12, 10.
int32_t StairZ(uint32_t tileFlags, int32_t z, int32_t height, int32_t offset, int32_t direction) {
    const bool back = (tileFlags & TileFlags::StairBack) != 0, right = (tileFlags & TileFlags::StairRight) != 0;
    const int32_t ascent = back && right ? 4 : back ? 2 : right ? 6 : 0;
    const int32_t turn = (direction - ascent) & 7, h = height;
    if (turn == 7 || turn == 0 || turn == 1) {
        if (offset == 1) return z + h - (h >> 2);
        if (offset == 2) return z + h;
        return z + (h >> 1);
    }
    if (turn >= 3 && turn <= 5) {
        if (offset == 1) return z + (h >> 2);
        if (offset == 2) return z;
        return z + (h >> 1);
    }
    return z + (h >> 1);
}

int32_t CellDrawZ(int32_t x, int32_t y, int32_t z, int32_t offset, int32_t direction) {
    for (CDrawItem* it = DrawManager::getFirstInCell(x, y); it; it = it->nextDraw) {
        if (!SameCell(it->locX, it->locY, x, y) || it->IsMobile()) continue;
        if (!it->IsLand() && !it->IsObj()) continue;
        // TestSorted answers with the top of an item, so a matching top finds the item the mobile
        // stands on among the others in the cell.
        if (it->GetTopZ() != z) continue;
        if (it->IsStretchedLand()) return GetZVal(static_cast<CStretchedLandTile*>(it)->corners, offset, direction);
        if (it->IsLand()) return z;
        CObj* o = static_cast<CObj*>(it);
        const uint32_t tf = o->GetTileFlags();
        if (tf & TileFlags::Bridge) return StairZ(tf, o->z, o->GetHeight(), offset, direction);
        return o->GetTopZ();
    }
    return z;
}

StepPhase PhaseOfStep(int32_t framesDone, int32_t n) {
    // Past half the step the mobile is drawn over the cell it goes to, from its far edge; the
    // offset never leaves 0..2 whatever the frames per tile.
    StepPhase p;
    // For n = 4, frames 0 to 4 give offsets 0, 1, 2, 1, 0, and the last two belong to the cell
    // reached.
    p.firstHalf = framesDone <= n / 2;
    p.offset = std::clamp(p.firstHalf ? framesDone : n - framesDone, 0, 2);
    return p;
}

// From 20 to 0 in 6 frames: 20 through frame 2, then 15, 10, 5, 0. The test for n <= 2 keeps the
// divisor above zero.
int32_t DropZ(int32_t startZ, int32_t targetZ, int32_t done, int32_t n) {
    if (done < 2) return startZ;
    if (n <= 2 || done >= n) return targetZ;
    return startZ + (targetZ - startZ) * (done - 2) / (n - 2);
}

Point ViewStepOffset(int32_t direction, int32_t a, int32_t n) {
    if (n <= 0) n = 1;
    // Each entry is 22 * (dx - dy) across and 22 * (dx + dy) down for that direction's cell step;
    // direction 1 at frame 1 of 4 gives (11, 0).
    static constexpr int32_t kX[8] = {22, 44, 22, 0, -22, -44, -22, 0};
    static constexpr int32_t kY[8] = {-22, 0, 22, 44, 22, 0, -22, -44};
    const int32_t d = direction & 7;
    return {kX[d] * a / n, kY[d] * a / n};
}
}  // namespace WalkRules

// The height at which the mobile is drawn during a step: over the cell it leaves in the first
// half, over the cell it reaches (seen from the far side) in the second, refined by slopes and
// stairs; a big drop falls evenly after two frames.
void CMobile::ComputeStepOffset() {
    const int32_t n = std::max(GetFramesPerTile(this), 1), r = stepFramesLeft;
    int32_t x = locX, y = locY, cz = z, dir = direction & 7, offset = 0;
    if (r > 0) {
        if (bigDrop) {
            drawZ = WalkRules::DropZ(prevZ, z, n - r, n);
            return;
        }
        // With n = 4, 4 and 3 frames left use the cell left at offsets 0 and 1; 2 and 1 use the
        // cell reached at offsets 2 and 1. Each cell goes with its own z, or CellDrawZ would look
        // for the wrong top.
        if (n / 2 < r) {
            x = prevX, y = prevY, cz = prevZ, offset = n - r;
        } else {
            // Turned round, because the mobile comes in over the edge opposite to its heading.
            dir = (dir + 4) & 7, offset = r;
        }
        offset = std::clamp(offset, 0, 2);
    }
    drawZ = WalkRules::CellDrawZ(x, y, cz, offset, dir);
}
