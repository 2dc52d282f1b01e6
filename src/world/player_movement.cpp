#include "world/player_movement.h"

#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/mobile.h"

namespace {
uint8_t g_nextSequence = 0;
}  // namespace

void UpdatePlayerStep() {}

int RequestWalk(int code, int run, int check) {
    (void)check;
    if (!g_clientSock || !g_inGame) return 0;  // walking needs the game connection
    const uint8_t direction = static_cast<uint8_t>(((code - 1) & 7) | (run > 0 ? 0x80 : 0));
    const uint32_t key = pPlayerObject ? pPlayerObject->TakeWalkKey() : 0;
    uint8_t message[8];
    const size_t n = PacketManager::buildWalk(message, sizeof message, direction, g_nextSequence, key);
    if (n == 0 || !g_clientSock->sendPacket(message, n)) return 0;
    // 0 only for the first request after a reset, then 1 to 255 round.
    g_nextSequence = static_cast<uint8_t>(g_nextSequence + 1);
    if (g_nextSequence == 0) g_nextSequence = 1;
    return 1;
}

int RequestWalkByKey(int direction, uint32_t keyFlags, bool ctrlHeld) {
    (void)keyFlags;  // an auto-repeated key waits for the shown steps once the queue exists
    return RequestWalk(direction, ctrlHeld ? 1 : 0, 1);
}

void ResetWalkState() { g_nextSequence = 0; }
