// The object manager: owns the world objects and their lists (world, dynamic, mobile, light,
// foliage, animated, multi components), finds objects by serial, creates and moves them as
// the server announces them, puts items into containers, lifts, uses and names objects, steps
// the mobiles once per tick and keeps the texts of objects that briefly leave.
//
// Releases that happen while one of the lists is being walked are deferred to the end of that
// walk (DeferRelease); nothing is freed under a walker.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"
#include "world/gump_handle.h"
#include "world/held_item.h"

class CObj;
class CItemObj;
class CMobile;

// Where a lift request and the lift's window go (the wire and the item windows implement it).
class ObjectActionSink {
  public:
    virtual ~ObjectActionSink() = default;
    virtual void SendLift(uint32_t serial, uint16_t amount) { (void)serial, (void)amount; }
    virtual void SendUse(uint32_t serial) { (void)serial; }
    virtual void BeginCommandTarget(const char* command, int32_t kind, uint32_t serial) {
        (void)command, (void)kind, (void)serial;
    }
    // A path from the player to (x, y, z) for the follow rule; false when none exists.
    virtual bool FollowPath(int32_t x, int32_t y, int32_t z) { return (void)x, (void)y, (void)z, false; }
    virtual void ShowScreenMessage(const char* text) { (void)text; }
    // The stack-amount window of a lift takes the mouse capture.
    virtual void CaptureMouse(CGump* window) { (void)window; }
    // The picture that follows the mouse while an item is held.
    virtual GumpHandle BeginDrag(const HeldItemRecord& item) { return (void)item, GumpHandle(); }
    // The player's turn toward its combat target: whether the walk code allows a turn now (no
    // unacknowledged steps, more than 3 ticks since the last walk request), the target (the
    // second serial of the last swing message) and the turn request.
    virtual bool MayTurnTowardTarget() { return false; }
    virtual uint32_t SwingTargetSerial() { return 0; }
    virtual void RequestTurn(int32_t direction) { (void)direction; }
};
void SetObjectActionSink(ObjectActionSink* sink);

namespace CObjectManager {
void startup();
void shutdown();

CObj* FindObject(uint32_t serial);
void HandleMove(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int32_t x, int32_t y,
                int32_t z, uint8_t direction, uint16_t hue, uint8_t flags);
void CreateObject(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int32_t x, int32_t y,
                  uint32_t containerSerial, uint16_t hue);
void DeleteAllObjects();
CObj* GetObjAtScreenLoc(int32_t x, int32_t y);
void GetObject(CObj* object, int32_t amount);
void UseObject(CObj* object);
void ShowStaticName(CObj* object);
void UpdateMovement();
// Milliseconds from tick count now until UpdateMovement changes something: 0 while anything
// walks, steps, plays an action or animates at rest (every tick), the next frame of an animated
// tile, UINT32_MAX when nothing waits on the clock (a resting mobile's idle action is drawn at
// the next step for every tick that went by).
uint32_t MsUntilMovementWork(uint32_t now);
void TurnToFacingTarget();

// Release now, or at the end of the walk in progress (lists stay intact for the walker).
void DeferRelease(CObj* object);
// Runs the releases deferred by the walk that just ended.
void FlushDeferredReleases();
bool InWalk();

// The last object used by a double click (the macros' "last object").
uint32_t LastUsedSerial();
uint16_t LastUsedGraphic();
}  // namespace CObjectManager

// The last placed object at cell (x, y) whose span z .. z + height (exclusive) holds z.
CObj* GetObjectAt(int32_t x, int32_t y, int32_t z);
// Highest z + height of the visible objects at a cell over the land's corner average.
int32_t GetTopZAt(int32_t x, int32_t y);
void KeepBarks(CObj* object);
void RestoreBarks(CObj* object);
// Once a second: the ageing of texts kept over objects.
void AgeKeptBarks();
// Kept texts wait to age.
bool KeptBarksAging();
uint16_t NormalizeHue(uint16_t hue);
bool IsContainerGraphic(int32_t graphic);
bool IsMapGraphic(int32_t graphic);
bool IsAmountArtGraphic(int32_t graphic);
bool IsScrollGraphic(int32_t graphic);
