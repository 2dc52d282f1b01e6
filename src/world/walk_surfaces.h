// The walk's cell rules over the scene's cell lists: the surfaces a cell offers (land, objects,
// mobiles in the way), whether a step onto a cell can be taken and at which height, the heights
// on sloped land and stairs that a stepping mobile is drawn at, and the view offset of the
// player's step. The player movement and the path search stand on these.
//
// Cells are kept continuous as the draw items hold them (a cell west of x 0 near the surface's
// seam is -10, not 5110); they are wrapped only when a cell's items are looked up, so that the
// slot [y & 63][x & 63] gives only the items of the cell asked for, never one 64 cells away.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CDrawItem;
class CMobile;
class CPlayerMobile;

namespace WalkRules {
// Surface entry flags.
constexpr uint8_t kBlocks = 1, kSurface = 2, kBridge = 4;
constexpr int32_t kMaxSurfaces = 256;
constexpr int32_t kHeadRoom = 16;
constexpr uint16_t kGhostBody = 987;
// Land that walking skips (as if the cell had none).
bool IsSkippedLand(uint16_t landId);

struct Surface {
    uint8_t flags = 0;
    int32_t z = 0, top = 0, height = 0;
    CDrawItem* item = nullptr;
};

struct SurfaceList {
    Surface entries[kMaxSurfaces];
    int32_t count = 0;
};

// Whether a draw item listed at (itemX, itemY) stands on cell (x, y): while the view centre is on
// the surface (x below 5120) both are compared wrapped modulo 5120 and 4096, else as they are.
bool SameCell(int32_t itemX, int32_t itemY, int32_t x, int32_t y);
// The player walks as a ghost (ghost body or body 987); false without a player.
bool PlayerIsGhost();
// The surfaces of cell (x, y) in list order (unsorted): land, objects and, outside ghost mode
// while the player's stamina is below its maximum, the mobiles standing there.
void CollectSurfaces(int32_t x, int32_t y, bool ghost, SurfaceList* out);
// Sort a cell's surfaces as the cell test reads them (by z, then height; stable).
void SortSurfaces(Surface* entries, int32_t count);
// The cell test over a back cell's surfaces and the target's, sorted (a ceiling at 128 closes
// the target's list without being stored).
bool TestSorted(const Surface* back, int32_t backCount, const Surface* target, int32_t targetCount, int32_t z,
                int32_t direction, int32_t* zOut);
// The cell test over collected surfaces: `back` is the cell one step back from the target (the
// cell stood on), `target` the cell stepped onto (sorted here, so not const). True with the new
// height when a standing place is found.
bool TestCell(const SurfaceList& back, SurfaceList& target, int32_t z, int32_t direction, int32_t* zOut);
// The cell test from the cell lists (what TestWalkTile uses without an installed test).
bool TestWalkCell(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t* zOut);

// Heights over a cell's four corners c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1), c3 (x, y + 1):
// offset 0 the centre, 2 the edge toward the direction, 1 halfway between. An offset outside
// 0..2 or a direction outside 0..7 is logged and gives the centre.
int32_t GetZVal(const int8_t corners[4], int32_t offset, int32_t direction);
// The height of an item of the bridge kind (stairs) for a step in `direction` at offset 0..2.
int32_t StairZ(uint32_t tileFlags, int32_t z, int32_t height, int32_t offset, int32_t direction);
// The height a mobile stepping over cell (x, y) at height z is drawn at: the first land or object
// in the cell whose top is z decides (a slope, stairs, a top), else z itself.
int32_t CellDrawZ(int32_t x, int32_t y, int32_t z, int32_t offset, int32_t direction);
// The offsets used during a step of n frames: the cell and the offset (0..2) of frame count a
// (frames done); firstHalf tells whether the step is still over the cell it started from.
struct StepPhase {
    bool firstHalf = true;
    int32_t offset = 0;
};
StepPhase PhaseOfStep(int32_t framesDone, int32_t n);
// The drop height at frame count `done` of n: the start height for two frames, then evenly down.
int32_t DropZ(int32_t startZ, int32_t targetZ, int32_t done, int32_t n);
// The view's offset (pixels) at frame a of a step of n frames in `direction`.
Point ViewStepOffset(int32_t direction, int32_t a, int32_t n);
}  // namespace WalkRules
