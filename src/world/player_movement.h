// The player's walking with step prediction: the step queue, the walk request and its
// acknowledgement. Each step is queued, shown and sent with a sequence number; the server
// acknowledges it (HandleWalkAck) or puts the player back (SetPlayerPosition).
//
// A step is tested against the scene's cell lists (walk_surfaces.h; a test may install its own
// cell test). Each game tick shows the waiting step frame by frame (frames per tile from the
// body's walk and run values); the view follows the player pixel by pixel.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "core/gfx/geometry.h"

struct StepQueueEntry {
    uint8_t direction = 0;  // 0..7
    uint8_t previousDirection = 0;  // the facing before it: equal for a move, different for a turn
    uint8_t sequence = 0;
    int32_t acknowledged = 0;
    uint8_t run = 0;
    uint8_t bigDrop = 0;
    uint32_t tick = 0;
    int8_t z = 0;
    bool isMove() const { return direction == previousDirection; }
};

struct WalkState {
    static constexpr int32_t kQueue = 4;
    StepQueueEntry entries[kQueue];
    int32_t count = 0;
    int32_t shown = 0;  // entries [0, shown) have been shown
    uint8_t nextSequence = 0;
    int32_t unacknowledged = 0;
    bool refuse = false;  // resynchronising: walking waits for the server's position
    bool resyncSent = false;
    uint32_t lastRequestTick = 0;
    // The shown step: its frame and frames per tile (the player's draw height and view offset).
    int32_t stepFrame = 0;
    int32_t framesPerTile = 4;
    // The big drop of the shown step.
    bool bigDrop = false;
    int32_t dropStartZ = 0, dropTargetZ = 0;
    // Set while the server makes the player follow (message 0x15): a step is shown only once the
    // server acknowledged it.
    bool acknowledgedOnly = false;
    int32_t lastRun = 0;  // the run flag of the last completed step
    int32_t animFrame = 0;  // the player's walking frames and footsteps
    uint32_t averageAck = 0;  // ms from request to acknowledgement
    Point viewOffset;  // the view's pixel offset of the shown step
    int32_t pathfindCountdown = 20;  // the server's path requests: one in 19 acts
};
WalkState& Walk();
void ResetWalkState();

// What a walk request needs of the connection (the network installs it; without one there is no
// connection and nothing walks).
class WalkSink {
  public:
    virtual ~WalkSink() = default;
    virtual bool Connected() { return false; }
    // direction with 0x80 added when running, the sequence, the walk key.
    virtual void SendWalk(uint8_t direction, uint8_t sequence, uint32_t key) {
        (void)direction, (void)sequence, (void)key;
    }
    virtual void SendResync() {}
};
void SetWalkSink(WalkSink* sink);  // null: none

// The cell test of the walk code: whether a step in `direction` onto (x, y) from height z can be
// taken, and the height it stands at. Tests install their own map of the cells.
class WalkTileTest {
  public:
    virtual ~WalkTileTest() = default;
    virtual bool Test(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t& zOut) = 0;
};
void SetWalkTileTest(WalkTileTest* test);  // null: the scene's cell lists
bool WalkTileTestInstalled();
// Accepts every cell at its z (tests of the queue that need no world install it).
class OpenWalkTileTest : public WalkTileTest {
  public:
    bool Test(int32_t, int32_t, int32_t z, int32_t, int32_t& zOut) override {
        zOut = z;
        return true;
    }
};
bool TestWalkTile(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t& zOut);
// Where the next step starts: the view centre moved through every queued move not yet
// acknowledged.
void WalkStart(int32_t* x, int32_t* y, int32_t* z);
// The facing the next step starts from: the last queued step's direction, or the player's own.
int32_t WalkFacing();
// Whether the step in *direction (0..7) can be taken from WalkStart: a straight step needs its
// cell; a diagonal needs its cell and both side cells, else it slides to the open side (+1 first;
// direction and z replaced); a refused step still turns the player when it faces another way.
// With check 0 only a turn is possible. *z: the height stepped onto (the start's for a turn).
bool CheckStep(int32_t* direction, int32_t* z, int32_t check);

// Queue and send one step: direction code 1..8, run 1/0 or -1 (decide by the mouse). Nonzero when
// the step was queued and sent; refused while resynchronising, with 4 steps queued or without a
// connection.
int32_t RequestWalk(int32_t code, int32_t run, int32_t check = 1);
// The game view's entry: stops following, and steps only when every queued step has been shown
// and no resync is pending.
int32_t RequestWalkByMouse(int32_t code, int32_t run);
// The keyboard's entry: a walking key of the speech line. Ctrl held at the press runs.
int32_t RequestWalkByKey(int32_t direction, uint32_t keyFlags, bool ctrlHeld);
// The walk is waiting for the server's position update.
bool IsWalkResyncing();
int32_t UnacknowledgedSteps();
// Message 0x22: the step of that sequence is acknowledged. Only the oldest unacknowledged step
// can be: any other sequence resynchronises.
void HandleWalkAck(uint8_t sequence);
// Messages 0x21 (the rejected sequence) and 0x20 (-1: the centre and the player are set already).
void SetPlayerPosition(int32_t sequence, int32_t x, int32_t y, int32_t z);
void HandleForcedStep(uint8_t direction);  // message 0x97
void PathfindTo(int32_t x, int32_t y, int32_t z);  // message 0x38 (acts on one request in 19)
// The walk's invariants (outside a resync): the unacknowledged count equals the unacknowledged
// entries; the player's cell plus the unshown moves equals the centre plus the unacknowledged
// moves. False with the reason in *why. Tests and the fuzz target call it after every step.
bool WalkInvariantsHold(std::string* why);

// What the walk asks of the modules around it (sounds, item windows); the defaults do nothing.
class WalkHooks {
  public:
    virtual ~WalkHooks() = default;
    // A sound effect when sounds are on (the fall sounds).
    virtual void PlaySound(int32_t sound) { (void)sound; }
    // After a walk request: the container window of the item worn in layer 29 closes, and every
    // container window whose container is out of reach.
    virtual void CloseContainersOnWalk() {}
};
void SetWalkHooks(WalkHooks* hooks);  // null: the defaults

// The path search and the client-side walker for the server's path request (the path module
// stands on this one, so the network installs them here with the position messages). Without
// one nothing is searched.
class WalkPathSink {
  public:
    virtual ~WalkPathSink() = default;
    // Search from (fromX, fromY, fromZ) to within `tolerance` of (x, y, z) in at most `limit`
    // expansions and start walking it facing `facing`; false when none is found.
    virtual bool WalkPathTo(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t x, int32_t y, int32_t z, int32_t limit,
                            int32_t tolerance, int32_t facing) {
        return (void)fromX, (void)fromY, (void)fromZ, (void)x, (void)y, (void)z, (void)limit, (void)tolerance,
               (void)facing, false;
    }
    // No path: a path walk in progress stops.
    virtual void StopPathWalk() {}
};
void SetWalkPathSink(WalkPathSink* sink);  // null: none
WalkHooks& WalkHooked();

// The player's step of one game tick.
void UpdatePlayerStep();
