/*
 * Keeps the war mode asked for apart from the mode the server has confirmed, along with two combat
 * serials. A request is sent and recorded as pending, and from then on the pending value is what
 * IsWarModeOn reports; when ApplyPlayerWarFlag receives the same mode, the player's own flag takes
 * over again.
 */
#include "world/war_mode.h"

#include "core/app/mv_report.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/flagged_mobile_list.h"
#include "world/mobile.h"

namespace {
int g_pending = -1;
uint32_t g_requests = 0;
uint32_t g_facingTarget = 0;
uint32_t g_combatant = 0;
ForgetHighlightedMobileFn g_forgetHighlight = nullptr;

bool Send(const uint8_t* message, size_t length) {
    return length && g_clientSock && g_clientSock->isConnected() && g_clientSock->sendPacket(message, length);
}

bool PlayerAtWar() { return pPlayerObject && pPlayerObject->warMode; }
}  // namespace

void RequestWarMode(int mode) {
    uint8_t m[8];
    if (pPlayerObject && pPlayerObject->IsGhost()) Send(m, PacketManager::buildDeathStatus(m, sizeof m, 0));
    // The toggle starts from the player's flag, not from a pending request, so two toggles before
    // the answer ask for the same mode.
    if (mode == -1) mode = PlayerAtWar() ? 0 : 1;
    g_pending = mode != 0 ? 1 : 0;
    ++g_requests;
    Send(m, PacketManager::buildWarMode(m, sizeof m, uint8_t(g_pending), FightingStyle().style, FightingStyle().valueA,
                                        FightingStyle().valueB));
    FlaggedMobileList::Clear();
    if (g_forgetHighlight) g_forgetHighlight();
    MVReport::outputText("RequestWarMode: %d.\n", g_pending);
}

bool IsWarModeOn() { return g_pending != -1 ? g_pending == 1 : PlayerAtWar(); }
int PendingWarModeRequest() { return g_pending; }
uint32_t WarModeRequestCount() { return g_requests; }

void ApplyPlayerWarFlag(int mode) {
    const int war = mode != 0 ? 1 : 0;
    // An answer for the other mode leaves the request pending.
    if (g_pending == war) g_pending = -1;
    CPlayerMobile* p = pPlayerObject;
    if (!p) return;
    const bool listed = p->inList != 0;
    // Taken out before the change and put back after it; a player outside the lists stays outside.
    if (listed) p->RemoveFromDrawList();
    p->warMode = war;
    if (war)
        p->serverFlags |= 0x40;
    else
        p->serverFlags &= uint8_t(~0x40);
    if (listed) p->AddToDrawList();
}


uint32_t FacingTargetSerial() { return g_facingTarget; }
void SetFacingTargetSerial(uint32_t serial) { g_facingTarget = serial; }
uint32_t CombatantSerial() { return g_combatant; }
void SetCombatantSerial(uint32_t serial) { g_combatant = serial; }

void SetForgetHighlightedMobile(ForgetHighlightedMobileFn fn) { g_forgetHighlight = fn; }

// The installed highlight callback is kept.
void ResetWarModeForTest() {
    g_pending = -1;
    g_requests = 0;
    FightingStyle() = {};
    g_facingTarget = 0;
    g_combatant = 0;
}
