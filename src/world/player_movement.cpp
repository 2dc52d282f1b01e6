#include "world/player_movement.h"

#include <algorithm>
#include <cstdio>

#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/gfx/graphic_manager.h"
#include "platform/clock.h"
#include "world/draw_item.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/targeting.h"
#include "world/walk_surfaces.h"

namespace {
WalkState g_walk;
WalkSink g_noWalkSink;
WalkSink* g_walkSink = &g_noWalkSink;
WalkTileTest* g_tileTest = nullptr;
WalkHooks g_noWalkHooks;
WalkHooks* g_walkHooks = &g_noWalkHooks;
WalkPathSink g_noPathSink;
WalkPathSink* g_pathSink = &g_noPathSink;

constexpr uint16_t kBarkHue = 0, kBarkFont = 3;
constexpr int32_t kPathfindEvery = 20;  // the countdown of the server's path requests
constexpr int32_t kPathfindLimit = 500, kPathfindTolerance = 1;
constexpr int32_t kBigDrop = 10;  // a move more than this far down is shown as a fall
constexpr int32_t kOuchDrop = 22;
constexpr uint32_t kAutoRepeat = 0x40000000;
constexpr int32_t kFallSoundsEven = 340, kFallSoundsOdd = 331, kFallSounds = 5;
constexpr uint32_t kAckAverageWindow = 60000;
// The cell offsets of directions 0..7 (north, clockwise).
constexpr int32_t kDirX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDirY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// The facing the next step starts from: the last queued step's, or the player's own.
uint8_t CurrentFacing() {
    if (g_walk.count > 0) return g_walk.entries[g_walk.count - 1].direction;
    return pPlayerObject ? uint8_t(pPlayerObject->direction & 7) : 0;
}

void BarkOverPlayer(const char* text, uint16_t hue = kBarkHue, uint16_t font = kBarkFont) {
    if (pPlayerObject) pPlayerObject->AddBark(text, hue, font, nullptr, false);
}

// Walking by hand ends following, and says so only when the player was following.
void StopFollowing() {
    CPlayerMobile* p = pPlayerObject;
    if (!p || !p->following) return;
    BarkOverPlayer("Stopped following.");
    p->following = 0;
    g_walk.acknowledgedOnly = false;
}

// A key's or mouse sector's screen direction 0..7 (8 wraps to 7) is the walk's direction code;
// anything else (the mouse outside the view gives -1) is no direction at all.
bool IsDirectionCode(int32_t code) { return code >= 0 && code <= 8; }

void RemoveEntry(int32_t index) {
    for (int32_t i = index + 1; i < g_walk.count; ++i) g_walk.entries[i - 1] = g_walk.entries[i];
    if (g_walk.count > 0) --g_walk.count;
}

void EmptyQueue() {
    g_walk.count = 0;
    g_walk.shown = 0;
    g_walk.stepFrame = 0;
    g_walk.viewOffset = Point{};
    g_walk.bigDrop = false;
    if (pPlayerObject) pPlayerObject->stepInProgress = 0;
}

void Resynchronise() {
    if (!g_walk.resyncSent) {
        g_walkSink->SendResync();
        g_walk.resyncSent = true;
    }
    g_walk.refuse = true;
    EmptyQueue();
}

int32_t WrapX(int32_t x) {
    if (MapManager::CenterX() >= MapManager::kSurfaceWidth) return x;
    const int32_t m = x % MapManager::kSurfaceWidth;
    return m < 0 ? m + MapManager::kSurfaceWidth : m;
}
int32_t WrapY(int32_t y) {
    if (MapManager::CenterX() >= MapManager::kSurfaceWidth) return y;
    const int32_t m = y % MapManager::kSurfaceHeight;
    return m < 0 ? m + MapManager::kSurfaceHeight : m;
}

// Fills the next entry for a step in code's direction (CheckStep decides); false when refused.
// *slid tells whether CheckStep took another direction than the one asked for.
bool FillEntry(int32_t code, int32_t run, int32_t check, bool* slid) {
    const uint8_t facing = CurrentFacing();
    const int32_t asked = (code - 1) & 7;
    int32_t d = asked, z = 0;
    if (!CheckStep(&d, &z, check)) return false;
    if (slid) *slid = d != asked;
    StepQueueEntry& e = g_walk.entries[g_walk.count];
    e = StepQueueEntry{};
    e.sequence = g_walk.nextSequence;
    e.run = run < 0 ? (Mouse().IsNearCenter() ? 0 : 1) : (run ? 1 : 0);
    e.previousDirection = facing;
    e.tick = g_walk.lastRequestTick;
    e.direction = uint8_t(d);
    e.z = int8_t(z);
    e.bigDrop = e.isMove() && pPlayerObject->z - z > kBigDrop;
    ++g_walk.count;
    return true;
}

void AdvanceSequence(uint8_t sent) {
    g_walk.nextSequence = uint8_t(sent + 1);
    if (g_walk.nextSequence == 0) g_walk.nextSequence = 1;
}

// Takes the acknowledgement of entry i (the oldest unacknowledged one).
void Acknowledge(int32_t i, uint32_t now) {
    StepQueueEntry& e = g_walk.entries[i];
    const uint32_t took = now - e.tick;
    if (took < kAckAverageWindow) g_walk.averageAck = (took + g_walk.averageAck) / 2;
    if (e.isMove()) MapManager::MoveCenter(kDirX[e.direction & 7], kDirY[e.direction & 7], e.z);
    if (i >= g_walk.shown) {
        e.acknowledged = 1;
        return;
    }
    // Shown entries stay at the front until acknowledged: this one is the first.
    RemoveEntry(i);
    --g_walk.shown;
}

int32_t OldestUnacknowledged() {
    for (int32_t i = 0; i < g_walk.count; ++i)
        if (!g_walk.entries[i].acknowledged) return i;
    return -1;
}

int32_t FramesPerTile(const CPlayerMobile* p) {
    const GraphicManager::StepFrames f = GraphicManager::stepFrames(p->graphic);
    const int32_t byRun = g_walk.lastRun ? f.run : f.walk;
    int32_t n = byRun;
    if (p->mounted)
        n = byRun / 2;
    else if (g_walk.bigDrop)
        n = f.walk + (g_walk.dropStartZ - g_walk.dropTargetZ) / 11 * 2;
    return std::max(n, 1);
}

void Fall(CPlayerMobile* p) {
    const int32_t drop = g_walk.dropStartZ - g_walk.dropTargetZ;
    g_walk.bigDrop = false;
    if (drop < kOuchDrop || WalkRules::PlayerIsGhost()) return;
    BarkOverPlayer("ouch!", g_playerSpeech.speechHue, g_playerSpeech.speechFont);
    const int32_t pick = int32_t(platform::GetRandom().Next() % kFallSounds);
    g_walkHooks->PlaySound(((p->graphic & 1) ? kFallSoundsOdd : kFallSoundsEven) + pick);
}

// The shown entry is done: the player stands where it leads.
void CompleteEntry(CPlayerMobile* p) {
    const StepQueueEntry e = g_walk.entries[g_walk.shown];
    if (g_walk.bigDrop) Fall(p);
    g_walk.stepFrame = 0;
    g_walk.lastRun = e.run;
    p->direction = e.direction;
    p->running = e.run;
    p->stepInProgress = 0;
    if (e.isMove()) {
        p->locX = int16_t(p->locX + kDirX[e.direction & 7]);
        p->locY = int16_t(p->locY + kDirY[e.direction & 7]);
        p->z = e.z;
    }
    if (e.acknowledged)
        RemoveEntry(g_walk.shown);
    else
        ++g_walk.shown;
}
}  // namespace

WalkState& Walk() { return g_walk; }

void ResetWalkState() {
    // Everything goes, the sent resync too: the next episode may ask again.
    g_walk = WalkState{};
    if (pPlayerObject) pPlayerObject->stepInProgress = 0;
}

void SetWalkSink(WalkSink* sink) { g_walkSink = sink ? sink : &g_noWalkSink; }
void SetWalkTileTest(WalkTileTest* test) { g_tileTest = test; }
bool WalkTileTestInstalled() { return g_tileTest != nullptr; }
void SetWalkHooks(WalkHooks* hooks) { g_walkHooks = hooks ? hooks : &g_noWalkHooks; }
WalkHooks& WalkHooked() { return *g_walkHooks; }
void SetWalkPathSink(WalkPathSink* sink) { g_pathSink = sink ? sink : &g_noPathSink; }

bool TestWalkTile(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t& zOut) {
    if (g_tileTest) return g_tileTest->Test(x, y, z, direction, zOut);
    return WalkRules::TestWalkCell(x, y, z, direction, &zOut);
}

int32_t WalkFacing() { return CurrentFacing(); }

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
    if (!FillEntry(code, run, check, nullptr)) return 0;
    const StepQueueEntry& e = g_walk.entries[g_walk.count - 1];
    g_walkSink->SendWalk(uint8_t(e.direction | (e.run ? 0x80 : 0)), e.sequence, pPlayerObject->TakeWalkKey());
    ++g_walk.unacknowledged;
    AdvanceSequence(e.sequence);
    g_walkHooks->CloseContainersOnWalk();
    return 1;
}

int32_t RequestWalkByMouse(int32_t code, int32_t run) {
    StopFollowing();
    if (!IsDirectionCode(code)) return 0;
    if (g_walk.shown < g_walk.count || g_walk.refuse) return 0;
    return RequestWalk(code, run);
}

int32_t RequestWalkByKey(int32_t code, uint32_t keyFlags, bool ctrlHeld) {
    StopFollowing();
    if (!IsDirectionCode(code)) return 0;
    // A held key repeats faster than steps are shown: it waits until the queue is shown.
    if ((keyFlags & kAutoRepeat) && g_walk.shown < g_walk.count) return 0;
    return RequestWalk(code, ctrlHeld ? 1 : 0, 1);
}

bool IsWalkResyncing() { return g_walk.refuse; }
int32_t UnacknowledgedSteps() { return g_walk.unacknowledged; }

void HandleWalkAck(uint8_t sequence) {
    if (g_walk.unacknowledged > 0) --g_walk.unacknowledged;
    // Acknowledgements come in the order of the requests: one for any step but the oldest
    // unacknowledged means one was lost (or never sent), and the sides no longer agree.
    const int32_t i = OldestUnacknowledged();
    if (i < 0 || g_walk.entries[i].sequence != sequence || (i < g_walk.shown && i != 0)) {
        MVReport::warning("HandleWalkAck: sequence %u is not the oldest step waiting; resynchronising.\n",
                          unsigned(sequence));
        Resynchronise();
        return;
    }
    Acknowledge(i, platform::GetClock().TickCount());
}

void SetPlayerPosition(int32_t sequence, int32_t x, int32_t y, int32_t z) {
    (void)sequence;  // everything queued goes, the rejected step with the rest
    CPlayerMobile* p = pPlayerObject;
    g_walk.unacknowledged = 0;
    g_walk.nextSequence = 0;
    g_walk.refuse = false;
    g_walk.resyncSent = false;  // the episode is over, whichever message ended it
    EmptyQueue();
    if (!p) return;
    const bool listed = p->inList != 0;
    if (listed) p->RemoveFromDrawList();
    if (sequence == -1) {
        p->locX = int16_t(MapManager::CenterX());
        p->locY = int16_t(MapManager::CenterY());
    } else {
        MapManager::SetCenter(x, y, z, MapManager::MapId());
        p->locX = int16_t(x), p->locY = int16_t(y), p->z = int16_t(z);
    }
    if (listed) p->AddToDrawList();
    DrawManager::Scene().InvalidateView();
    p->ComputeStepOffset();
    DrawManager::Scene().UpdateRoofClip();
}

void HandleForcedStep(uint8_t direction) {
    if (g_walk.refuse || !pPlayerObject) return;
    if (g_walk.count >= WalkState::kQueue) {
        MVReport::warning("HandleForcedStep: the step queue is full; resynchronising.\n");
        Resynchronise();
        return;
    }
    if (!g_walkSink->Connected()) return;
    g_walk.lastRequestTick = platform::GetClock().TickCount();
    bool slid = false;
    // The server has moved the player already: a step the cells refuse, or one that slides
    // elsewhere, leaves the two sides on different cells.
    if (!FillEntry(int32_t(direction & 7) + 1, -1, 1, &slid) || slid) {
        if (slid) --g_walk.count;
        MVReport::warning("HandleForcedStep: direction %u cannot be walked here; resynchronising.\n",
                          unsigned(direction));
        Resynchronise();
        return;
    }
    // Never sent, so never counted: it is acknowledged here and now.
    AdvanceSequence(g_walk.entries[g_walk.count - 1].sequence);
    Acknowledge(g_walk.count - 1, g_walk.lastRequestTick);
}

void PathfindTo(int32_t x, int32_t y, int32_t z) {
    if (--g_walk.pathfindCountdown > 1) return;
    g_walk.pathfindCountdown = kPathfindEvery;
    if (!pPlayerObject) return;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d", int(x), int(y), int(z));
    BarkOverPlayer(text);
    // From where the next step would start, as the step check sees it.
    int32_t sx = 0, sy = 0, sz = 0;
    WalkStart(&sx, &sy, &sz);
    if (!g_pathSink->WalkPathTo(sx, sy, sz, x, y, z, kPathfindLimit, kPathfindTolerance, CurrentFacing())) {
        g_pathSink->StopPathWalk();
        return;
    }
    std::snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", int(x), int(y), int(z));
    BarkOverPlayer(text);
}

bool WalkInvariantsHold(std::string* why) {
    auto fail = [why](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (why) why->clear();
    if (g_walk.refuse) return true;
    if (g_walk.count < 0 || g_walk.count > WalkState::kQueue || g_walk.shown < 0 || g_walk.shown > g_walk.count)
        return fail("queue bounds: count " + std::to_string(g_walk.count) + ", shown " + std::to_string(g_walk.shown));
    int32_t unacked = 0;
    int32_t px = pPlayerObject ? pPlayerObject->locX : MapManager::CenterX();
    int32_t py = pPlayerObject ? pPlayerObject->locY : MapManager::CenterY();
    int32_t cx = MapManager::CenterX(), cy = MapManager::CenterY();
    for (int32_t i = 0; i < g_walk.count; ++i) {
        const StepQueueEntry& e = g_walk.entries[i];
        if (!e.acknowledged) ++unacked;
        if (!e.isMove()) continue;
        const int32_t d = e.direction & 7;
        if (i >= g_walk.shown) px += kDirX[d], py += kDirY[d];
        if (!e.acknowledged) cx += kDirX[d], cy += kDirY[d];
    }
    if (unacked != g_walk.unacknowledged)
        return fail("unacknowledged count " + std::to_string(g_walk.unacknowledged) + " but " +
                    std::to_string(unacked) + " unacknowledged entries");
    if (!pPlayerObject) return true;
    if (WrapX(px) != WrapX(cx) || WrapY(py) != WrapY(cy))
        return fail("player plus unshown moves (" + std::to_string(px) + ", " + std::to_string(py) +
                    ") but centre plus unacknowledged moves (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
    return true;
}

void UpdatePlayerStep() {
    CPlayerMobile* p = pPlayerObject;
    if (!p || DrawManager::Scene().DeathFadeOn()) return;
    const bool waiting = g_walk.shown < g_walk.count;
    const StepQueueEntry* e = waiting ? &g_walk.entries[g_walk.shown] : nullptr;
    // 1. The fall of the step to show.
    if (e && e->isMove() && e->bigDrop) {
        if (!g_walk.bigDrop) g_walk.dropStartZ = p->z, g_walk.dropTargetZ = e->z;
        g_walk.bigDrop = true;
    } else {
        g_walk.bigDrop = false;
    }
    // 2. At rest while nothing is queued.
    if (p->inList) {
        if (g_walk.count == 0 && !p->atRest) {
            p->RemoveFromDrawList();
            p->atRest = 1;
            p->frameCounter = 3;
            p->AddToDrawList();
        } else if (g_walk.count > 0 && p->atRest) {
            p->RemoveFromDrawList();
            p->atRest = 0;
            p->AddToDrawList();
        }
    }
    // 3. The next frame of the waiting step (following shows only what the server took).
    if (!e || (g_walk.acknowledgedOnly && p->following && !e->acknowledged)) return;
    p->StopAction();
    for (CItemObj* worn : p->layers)
        if (worn) worn->DirtyScreenRect();
    p->RefreshAttachedRects();
    p->DirtyScreenRect();
    const bool listed = p->inList != 0;
    if (listed) p->RemoveFromDrawList();
    p->lastMoveTime = platform::GetClock().TickCount();
    p->frameCounter = ++g_walk.animFrame;
    ++g_walk.stepFrame;
    const int32_t beforeX = p->locX, beforeY = p->locY, beforeZ = p->z;
    const Point viewBefore = DrawManager::ViewCorner();
    const int32_t n = FramesPerTile(p);
    g_walk.framesPerTile = n;
    // 4. The step is done, or a turn (shown at once).
    if (g_walk.stepFrame >= n || !e->isMove())
        CompleteEntry(p);
    else
        p->stepInProgress = 1;
    // 5-6. The view's offset, the drawing height, the view following.
    p->ComputeStepOffset();
    if (DrawManager::ViewCorner() != viewBefore) Barks().StackBarks();
    if (listed) p->AddToDrawList();
    p->RefreshAttachedRects();
    if (p->locX != beforeX || p->locY != beforeY || p->z != beforeZ) DrawManager::Scene().UpdateRoofClip();
}

// The player's step is the walk's shown entry; the view follows it pixel by pixel. Past half the
// step the player is drawn over the cell it goes to, seen from the far side; the slope offset
// stays 0..2 whatever the frames per tile.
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
            x += kDirX[dir], y += kDirY[dir], cz = e->z;
            dir = (dir + 4) & 7;
        }
        view = WalkRules::ViewStepOffset(e->direction, g, n);
    }
    g_walk.viewOffset = view;
    if (e && e->isMove() && w.bigDrop)
        drawZ = WalkRules::DropZ(w.dropStartZ, w.dropTargetZ, g, n);
    else
        drawZ = WalkRules::CellDrawZ(x, y, cz, offset, dir);
    DrawManager::Scene().FollowPlayer(locX, locY, drawZ, view);
}
