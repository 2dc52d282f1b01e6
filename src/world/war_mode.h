// The player's war mode as the client asks for it: the pending request (unanswered until the
// server's war-mode message) counts as the state; else the player's own war flag.
#pragma once
#include <cstdint>

// 0 peace, 1 war, -1 the opposite of the player's war flag.
void RequestWarMode(int mode);
bool IsWarModeOn();
// -1 when no request waits for its answer, else the requested 0 or 1.
int PendingWarModeRequest();
// How many requests were made since the last reset (what the network will send).
uint32_t WarModeRequestCount();
void ResetWarModeForTest();
