#include "world/player_movement.h"

#include <algorithm>

#include "core/app/mv_report.h"
#include "platform/clock.h"
#include "world/draw_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/walk_surfaces.h"

namespace {
WalkState g_walk;
WalkSink g_noWalkSink;
WalkSink* g_walkSink = &g_noWalkSink;
WalkTileTest* g_tileTest = nullptr;

constexpr uint16_t kFollowHue = 0, kFollowFont = 3;
// The cell offsets of directions 0..7 (north, clockwise).
constexpr int32_t kDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The facing the next step starts from: the last queued step's, or the player's own.
uint8_t CurrentFacing() {
    if (g_walk.count > 0) return g_walk.entries[g_walk.count - 1].direction;
    return pPlayerObject ? uint8_t(pPlayerObject->direction & 7) : 0;
}

void StopFollowing() {
    if (!pPlayerObject || !pPlayerObject->following) return;
    pPlayerObject->AddBark("Stopped following.", kFollowHue, kFollowFont, nullptr, false);
    pPlayerObject->following = 0;
}

void RemoveFirstEntry() {
    for (int32_t i = 1; i < g_walk.count; ++i) g_walk.entries[i - 1] = g_walk.entries[i];
    if (g_walk.count > 0) --g_walk.count;
    if (g_walk.shown > 0) --g_walk.shown;
}

void Resynchronise() {
    if (!g_walk.resyncSent) {
        g_walkSink->SendResync();
        g_walk.resyncSent = true;
    }
    g_walk.refuse = true;
    g_walk.count = 0;
    g_walk.shown = 0;
}

// The player stands one step further (its list place follows).
void MovePlayer(const StepQueueEntry& e) {
    CPlayerMobile* p = pPlayerObject;
    if (!p) return;
    p->direction = e.direction;
    if (!e.isMove()) return;
    const bool listed = p->inList != 0;
    if (listed) p->RemoveFromDrawList();
    p->locX = int16_t(p->locX + kDirX[e.direction & 7]);
    p->locY = int16_t(p->locY + kDirY[e.direction & 7]);
    p->z = e.z;
    if (listed) p->AddToDrawList();
}
}  // namespace

WalkState& Walk() { return g_walk; }

void ResetWalkState() {
    const bool resyncSent = g_walk.resyncSent;
    g_walk = WalkState{};
    g_walk.resyncSent = resyncSent;  // the server's full position update clears it
}

void SetWalkSink(WalkSink* sink) { g_walkSink = sink ? sink : &g_noWalkSink; }
void SetWalkTileTest(WalkTileTest* test) { g_tileTest = test; }
bool WalkTileTestInstalled() { return g_tileTest != nullptr; }

bool TestWalkTile(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t& zOut) {
    if (g_tileTest) return g_tileTest->Test(x, y, z, direction, zOut);
    return WalkRules::TestWalkCell(x, y, z, direction, &zOut);
}

void WalkStart(int32_t* x, int32_t* y, int32_t* z) {
    *x = MapManager::CenterX(), *y = MapManager::CenterY(), *z = MapManager::CenterZ();
    for (int32_t i = 0; i < g_walk.count; ++i) {
        const StepQueueEntry& e = g_walk.entries[i];
        if (e.acknowledged || !e.isMove()) continue;
        *x += kDirX[e.direction & 7], *y += kDirY[e.direction & 7], *z = e.z;
    }
}

bool CheckStep(int32_t* direction, int32_t* z, int32_t check) {
    const int32_t facing = CurrentFacing();
    int32_t d = *direction & 7;
    *direction = d;
    int32_t x = 0, y = 0, sz = 0;
    WalkStart(&x, &y, &sz);
    *z = sz;
    if (!check) return d != facing;
    int32_t found = sz;
    if (TestWalkTile(x + kDirX[d], y + kDirY[d], sz, d, found)) {
        if (!(d & 1)) {
            *z = found;
            return true;
        }
        // A diagonal needs both sides open too; otherwise it slides along the open one.
        int32_t zl = sz, zr = sz;
        const int32_t l = (d + 7) & 7, r = (d + 1) & 7;
        const bool left = TestWalkTile(x + kDirX[l], y + kDirY[l], sz, l, zl);
        const bool right = TestWalkTile(x + kDirX[r], y + kDirY[r], sz, r, zr);
        if (left && right) {
            *z = found;
            return true;
        }
        if (right) {
            *direction = r, *z = zr;
            return true;
        }
        if (left) {
            *direction = l, *z = zl;
            return true;
        }
        return d != facing;
    }
    if (d & 1) {
        int32_t zs = sz;
        const int32_t r = (d + 1) & 7, l = (d + 7) & 7;
        if (TestWalkTile(x + kDirX[r], y + kDirY[r], sz, r, zs)) {
            *direction = r, *z = zs;
            return true;
        }
        if (TestWalkTile(x + kDirX[l], y + kDirY[l], sz, l, zs)) {
            *direction = l, *z = zs;
            return true;
        }
    }
    return d != facing;
}

int32_t RequestWalk(int32_t code, int32_t run, int32_t check) {
    g_walk.lastRequestTick = platform::GetClock().TickCount();
    if (g_walk.refuse || g_walk.count >= WalkState::kQueue || !g_walkSink->Connected() || !pPlayerObject) return 0;
    const uint8_t facing = CurrentFacing();
    int32_t d = (code - 1) & 7, z = 0;
    if (!CheckStep(&d, &z, check)) return 0;
    const uint8_t direction = uint8_t(d);
    StepQueueEntry& e = g_walk.entries[g_walk.count];
    e = StepQueueEntry{};
    e.sequence = g_walk.nextSequence;
    e.run = run > 0 ? 1 : 0;
    e.previousDirection = facing;
    e.tick = g_walk.lastRequestTick;
    e.direction = direction;
    e.z = int8_t(z);
    e.bigDrop = e.isMove() && pPlayerObject->z - z > 10;
    ++g_walk.count;
    g_walkSink->SendWalk(uint8_t(direction | (e.run ? 0x80 : 0)), e.sequence, pPlayerObject->TakeWalkKey());
    ++g_walk.unacknowledged;
    g_walk.nextSequence = uint8_t(e.sequence + 1);
    if (g_walk.nextSequence == 0) g_walk.nextSequence = 1;
    return 1;
}

int32_t RequestWalkByMouse(int32_t code, int32_t run) {
    StopFollowing();
    if (g_walk.shown < g_walk.count || g_walk.refuse) return 0;
    return RequestWalk(code, run);
}

int32_t RequestWalkByKey(int32_t direction, uint32_t keyFlags, bool ctrlHeld) {
    (void)keyFlags;  // an auto-repeated key waits for the shown steps once steps are animated
    return RequestWalk(direction, ctrlHeld ? 1 : 0, 1);
}

bool IsWalkResyncing() { return g_walk.refuse; }
int32_t UnacknowledgedSteps() { return g_walk.unacknowledged; }

void HandleWalkAck(uint8_t sequence) {
    if (g_walk.unacknowledged > 0) --g_walk.unacknowledged;
    for (int32_t i = 0; i < g_walk.count; ++i) {
        StepQueueEntry& e = g_walk.entries[i];
        if (e.sequence != sequence) continue;
        if (i >= g_walk.shown) {
            e.acknowledged = 1;
            return;
        }
        if (i != 0) break;
        if (e.isMove()) MapManager::MoveCenter(kDirX[e.direction], kDirY[e.direction], e.z);
        RemoveFirstEntry();
        return;
    }
    MVReport::warning("HandleWalkAck: no step of sequence %u is waiting; resynchronising.\n", unsigned(sequence));
    Resynchronise();
}

void UpdatePlayerStep() {
    if (!pPlayerObject) return;
    // Every waiting step is shown at once; an acknowledged one leaves the queue.
    while (g_walk.shown < g_walk.count) {
        StepQueueEntry e = g_walk.entries[g_walk.shown];
        MovePlayer(e);
        if (e.acknowledged) {
            if (e.isMove()) MapManager::MoveCenter(kDirX[e.direction], kDirY[e.direction], e.z);
            for (int32_t i = g_walk.shown + 1; i < g_walk.count; ++i) g_walk.entries[i - 1] = g_walk.entries[i];
            --g_walk.count;
        } else {
            ++g_walk.shown;
        }
    }
}

// The player's step is the walk's shown entry; the view follows it pixel by pixel.
void CPlayerMobile::ComputeStepOffset() {
    const WalkState& w = Walk();
    const int32_t n = std::max(w.framesPerTile, 1), g = w.stepFrame;
    const StepQueueEntry* e = (g > 0 && w.shown < w.count) ? &w.entries[w.shown] : nullptr;
    int32_t x = locX, y = locY, cz = z, dir = direction & 7, offset = 0;
    Point view;
    if (e && e->isMove()) {
        const WalkRules::StepPhase phase = WalkRules::PhaseOfStep(g, n);
        dir = e->direction & 7;
        offset = phase.offset;
        if (!phase.firstHalf) {
            static constexpr int32_t kDX[8] = {0, 1, 1, 1, 0, -1, -1, -1}, kDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
            x += kDX[dir], y += kDY[dir], cz = e->z;
            dir = (dir + 4) & 7;
        }
        view = WalkRules::ViewStepOffset(e->direction, g, n);
    }
    if (e && e->isMove() && w.bigDrop)
        drawZ = WalkRules::DropZ(w.dropStartZ, w.dropTargetZ, g, n);
    else
        drawZ = WalkRules::CellDrawZ(x, y, cz, offset, dir);
    DrawManager::Scene().FollowPlayer(locX, locY, drawZ, view);
}

namespace {
WalkHooks g_noWalkHooks;
WalkHooks* g_walkHooks = &g_noWalkHooks;
}  // namespace
void SetWalkHooks(WalkHooks* hooks) { g_walkHooks = hooks ? hooks : &g_noWalkHooks; }
WalkHooks& WalkHooked() { return *g_walkHooks; }

void SetPlayerPosition(int32_t sequence, int32_t x, int32_t y, int32_t z) { (void)sequence, (void)x, (void)y, (void)z; }
void HandleForcedStep(uint8_t direction) { (void)direction; }
void PathfindTo(int32_t x, int32_t y, int32_t z) { (void)x, (void)y, (void)z; }
bool WalkInvariantsHold(std::string* why) {
    if (why) why->clear();
    return true;
}
