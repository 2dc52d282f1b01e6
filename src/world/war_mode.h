// The player's war mode and the combat state the server keeps the client told of: the war-mode
// request (unanswered until the server's war-mode message, which then counts as the state), the
// three fighting-style values that travel with every request, the facing target of the last swing
// and the combatant of the combatant message.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "core/app/fighting_style.h"  // the style bytes that travel with every request

// 0 peace, 1 war, -1 the opposite of the player's war flag. A ghost first says it plays on as a
// ghost (death status, choice 0); then the war-mode message goes with the fighting-style bytes,
// and the flagged mobiles and the game view's highlighted mobile are forgotten.
void RequestWarMode(int mode);
bool IsWarModeOn();
// -1 when no request waits for its answer, else the requested 0 or 1.
int PendingWarModeRequest();
// How many requests were made since the last reset (what the network was asked to send).
uint32_t WarModeRequestCount();
// The world's part of the server's answer: the pending request is answered when it asked for
// this mode; the player's war flag is set (the player re-listed, so it is redrawn). The windows'
// part is ApplyWarMode (charwin/character_messages.h).
void ApplyPlayerWarFlag(int mode);

// The defender of the last swing: the player turns toward it.
uint32_t FacingTargetSerial();
void SetFacingTargetSerial(uint32_t serial);
// The combatant of the combatant message (apart from the player's own combatant of 0x30/0x31).
uint32_t CombatantSerial();
void SetCombatantSerial(uint32_t serial);

// The game view (above the world) forgets its highlighted mobile when war mode is asked for; it
// installs this once. Null: nothing to forget.
using ForgetHighlightedMobileFn = void (*)();
void SetForgetHighlightedMobile(ForgetHighlightedMobileFn fn);

void ResetWarModeForTest();
