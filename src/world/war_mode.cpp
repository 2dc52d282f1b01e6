#include "world/war_mode.h"

#include "core/app/mv_report.h"

namespace {
int g_pending = -1;
bool g_playerWar = false;  // the player's war flag (set by the server's answer)
uint32_t g_requests = 0;
}  // namespace

// The war-mode message itself comes with the client's message builders; the request is kept so
// that the key path sees the state it asked for.
void RequestWarMode(int mode) {
    if (mode == -1) mode = g_playerWar ? 0 : 1;
    g_pending = mode != 0 ? 1 : 0;
    ++g_requests;
    MVReport::outputText("RequestWarMode: %d.\n", g_pending);
}

bool IsWarModeOn() { return g_pending != -1 ? g_pending == 1 : g_playerWar; }
int PendingWarModeRequest() { return g_pending; }
uint32_t WarModeRequestCount() { return g_requests; }

void ResetWarModeForTest() {
    g_pending = -1;
    g_playerWar = false;
    g_requests = 0;
}
