// The targeting state: on while the player is asked to pick a target (the target cursor shows),
// with the request's type, cursor id and flag and the reply function that gets the pick.
#pragma once
#include <cstdint>

#include "net/target_request.h"

class CDrawItem;

bool IsTargeting();
void EnterTargetMode();
void LeaveTargetMode();
// Escape while targeting: the target is cancelled and target mode ends.
void CancelTarget();

// What the world asks of the mouse: the cursor as target mode begins and ends, and whether the
// pointer stands near the centre of the game view (a walk by mouse that leaves the pace open then
// walks, else runs). The mouse manager implements it and src/app installs it once; without one
// (NoWorldMouse) the cursor is left alone and the pointer counts as far from the centre.
class WorldMouse {
  public:
    virtual ~WorldMouse() = default;
    virtual void TargetModeChanged(bool targeting) = 0;
    virtual bool IsNearCenter() = 0;
};
class NoWorldMouse : public WorldMouse {
  public:
    void TargetModeChanged(bool) override {}
    bool IsNearCenter() override { return false; }
};
void SetWorldMouse(WorldMouse* mouse);  // null: NoWorldMouse
WorldMouse& Mouse();

// Called with the draw item the player picked in the game view, or null. Server requests and
// typed commands install their own; a new request replaces the old one.
using TargetReply = void (*)(CDrawItem* picked);
void SetTargetReply(TargetReply reply);
TargetReply GetTargetReply();
// The request's type, cursor id and flag: CurrentTargetRequest (net/target_request.h).

// The input field whose picked mobile's name was asked of the server (0x98 answers it): set by
// the field, cleared by the name reply and by a cancelled target. Kept as a checked handle.
class CGump;
void SetNameWaitingField(CGump* field);
CGump* NameWaitingField();

// What the player last targeted: the target replies set it, the "last target" macro answers with
// it and the target bar compares against it. The player is never recorded.
struct LastTarget {
    static constexpr int32_t kNone = 0, kObject = 1, kLand = 2, kStatic = 3;
    int32_t kind = kNone;
    uint32_t serial = 0xFFFFFFFF;  // kObject: the object's serial; -1 while none was targeted
    int32_t x = 0, y = 0, z = 0;  // kLand, kStatic: the cell
    uint16_t graphic = 0;  // kStatic
};
LastTarget& LastTargetState();

// What targeting asks of the modules above the world, which install it once at start-up: the
// target bar shows a mobile the player targeted anew, and a command scroll begins its text
// command (after a target when its kind wants one). The default does neither.
class TargetingHooks {
  public:
    virtual ~TargetingHooks() = default;
    virtual void ShowTarget(uint32_t serial) { (void)serial; }
    virtual void BeginCommandTarget(const char* command, int32_t kind, uint32_t serial) {
        (void)command, (void)kind, (void)serial;
    }
};
void SetTargetingHooks(TargetingHooks* hooks);  // null: the default
TargetingHooks& Targeting();
