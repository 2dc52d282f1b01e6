#include "world/targeting.h"

#include "gumps/gump.h"
#include "input/mouse_manager.h"

namespace {
bool g_targeting = false;
TargetReply g_reply = nullptr;
LastTarget g_lastTarget;
}  // namespace

bool IsTargeting() { return g_targeting; }

void EnterTargetMode() {
    g_targeting = true;
    MouseManager::SetCursorKind(MouseManager::kCursorTarget);
}

void LeaveTargetMode() {
    g_targeting = false;
    MouseManager::SetCursorKind(MouseManager::kCursorPointer);
}

// The cancel message comes with the targeting replies; ending target mode is what the player sees.
void CancelTarget() { LeaveTargetMode(); }

void SetTargetReply(TargetReply reply) { g_reply = reply; }
TargetReply GetTargetReply() { return g_reply; }
LastTarget& LastTargetState() { return g_lastTarget; }

namespace {
GumpHandle g_nameWaiting;
}  // namespace
void SetNameWaitingField(CGump* field) { g_nameWaiting = field ? GumpHandle(field) : GumpHandle(); }
CGump* NameWaitingField() { return g_nameWaiting.get(); }

namespace {
TargetingHooks g_noTargetingHooks;
TargetingHooks* g_targetingHooks = &g_noTargetingHooks;
}  // namespace
void SetTargetingHooks(TargetingHooks* hooks) { g_targetingHooks = hooks ? hooks : &g_noTargetingHooks; }
TargetingHooks& Targeting() { return *g_targetingHooks; }
