/*
 * Holds the targeting state as file-level variables behind plain accessors. Entering and leaving
 * the mode set the flag first and then tell the installed mouse. The reply function, the last
 * target and the waiting name field are independent of the flag: changing the mode clears none of
 * them, so whoever ends a request drops its reply.
 */
#include "world/targeting.h"

#include "world/gump_handle.h"

namespace {
NoWorldMouse g_noMouse;
// Never null, as SetWorldMouse falls back to the default; callers need no check.
WorldMouse* g_mouse = &g_noMouse;
bool g_targeting = false;
TargetReply g_reply = nullptr;
LastTarget g_lastTarget;
}  // namespace

void SetWorldMouse(WorldMouse* mouse) { g_mouse = mouse ? mouse : &g_noMouse; }
WorldMouse& Mouse() { return *g_mouse; }

bool IsTargeting() { return g_targeting; }

void EnterTargetMode() {
    g_targeting = true;
    g_mouse->TargetModeChanged(true);
}

void LeaveTargetMode() {
    g_targeting = false;
    g_mouse->TargetModeChanged(false);
}

// The cancel message comes with the targeting replies; ending target mode is what the player sees.
void CancelTarget() { LeaveTargetMode(); }

void SetTargetReply(TargetReply reply) { g_reply = reply; }
TargetReply GetTargetReply() { return g_reply; }
LastTarget& LastTargetState() { return g_lastTarget; }

namespace {
GumpHandle g_nameWaiting;
}  // namespace
// Null stores an empty handle, so NameWaitingField then returns null.
void SetNameWaitingField(CGump* field) { g_nameWaiting = field ? GumpHandle(field) : GumpHandle(); }
CGump* NameWaitingField() { return g_nameWaiting.get(); }

namespace {
TargetingHooks g_noTargetingHooks;
TargetingHooks* g_targetingHooks = &g_noTargetingHooks;
}  // namespace
void SetTargetingHooks(TargetingHooks* hooks) { g_targetingHooks = hooks ? hooks : &g_noTargetingHooks; }
TargetingHooks& Targeting() { return *g_targetingHooks; }
