/*
 * Turns the player's requests into network messages and plugs those senders into the world code.
 * Each sender fills a small stack buffer through its builder and passes the resulting length to
 * one shared gate, which checks the connection before sending. Two stateless adapters expose some
 * of the senders, along with path following, targeting and the lift windows, through the walk and
 * object-action interfaces. They take effect once installed, while the lift windows are looked up
 * at each call and so may be set before or after.
 */
#include "world/world_requests.h"

#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/object_manager.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/targeting.h"
#include "world/war_mode.h"

namespace {
LiftWindows* g_liftWindows = nullptr;

// The checks run left to right, so a zero length or a missing connection answers false before
// sendPacket is reached. The bytes lie in the caller's stack buffer and are valid only during this
// call.
bool Send(const uint8_t* message, size_t length) {
    return length && g_clientSock && g_clientSock->isConnected() && g_clientSock->sendPacket(message, length);
}

class NetWalkSink final : public WalkSink {
  public:
    bool Connected() override { return g_clientSock && g_clientSock->isConnected(); }
    // The interface returns nothing, so a failed send is not reported here; Connected() is how the
    // walk code can ask beforehand.
    void SendWalk(uint8_t direction, uint8_t sequence, uint32_t key) override {
        PacketManager::sendWalk(direction, sequence, key);
    }
    void SendResync() override { PacketManager::sendMoveAck(); }
};

class NetObjectActions final : public ObjectActionSink {
  public:
    void SendLift(uint32_t serial, uint16_t amount) override { PacketManager::sendLiftItem(serial, amount); }
    void SendUse(uint32_t serial) override { PacketManager::sendUseObject(serial); }
    // The follow rule's path goes to the client-side walker.
    bool FollowPath(int32_t x, int32_t y, int32_t z) override { return StartFollowPath(x, y, z); }
    void CaptureMouse(CGump* window) override {
        if (g_liftWindows) g_liftWindows->CaptureMouse(window);
    }
    // With no windows installed the handle is empty.
    GumpHandle BeginDrag(const HeldItemRecord& item) override {
        return g_liftWindows ? g_liftWindows->BeginDrag(item) : GumpHandle();
    }
    // A command scroll: its text command, after a target when its kind wants one.
    void BeginCommandTarget(const char* command, int32_t kind, uint32_t serial) override {
        Targeting().BeginCommandTarget(command, kind, serial);
    }
    uint32_t SwingTargetSerial() override { return FacingTargetSerial(); }
};

// Static storage keeps the addresses given out by InstallWorldRequests valid after it returns.
NetWalkSink g_walkSink;
NetObjectActions g_actions;

}  // namespace

namespace PacketManager {
bool sendClickObject(uint32_t serial) {
    uint8_t m[8];
    return Send(m, buildClickObject(m, sizeof m, serial));
}
bool sendUseObject(uint32_t serial) {
    uint8_t m[8];
    return Send(m, buildUseObject(m, sizeof m, serial));
}
bool sendAttack(uint32_t serial) {
    uint8_t m[8];
    return Send(m, buildAttack(m, sizeof m, serial));
}
bool sendStatusRequest(uint8_t type, uint32_t serial) {
    uint8_t m[16];
    return Send(m, buildStatusRequest(m, sizeof m, type, serial));
}
bool sendLiftItem(uint32_t serial, uint16_t amount) {
    uint8_t m[16];
    return Send(m, buildLiftItem(m, sizeof m, serial, amount));
}
bool sendWalk(uint8_t direction, uint8_t sequence, uint32_t key) {
    uint8_t m[16];
    return Send(m, buildWalk(m, sizeof m, direction, sequence, key));
}
bool sendMoveAck() {
    uint8_t m[8];
    return Send(m, buildMoveAck(m, sizeof m));
}
bool sendDropItem(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container) {
    // The arguments take 4+2+2+1+4 = 13 bytes, 14 with the message number, so 16 is enough.
    uint8_t m[16];
    return Send(m, buildDropItem(m, sizeof m, serial, x, y, z, container));
}
bool sendEquipItem(uint32_t serial, uint8_t layer, uint32_t wearer) {
    uint8_t m[16];
    return Send(m, buildEquipRequest(m, sizeof m, serial, layer, wearer));
}
bool sendGreetingCard(uint32_t serial) {
    uint8_t m[16];
    return Send(m, buildGreetingCard(m, sizeof m, serial));
}
bool sendRenameMobile(uint32_t serial, const char* name) {
    uint8_t m[64];
    return Send(m, buildRenameMobile(m, sizeof m, serial, name));
}
}  // namespace PacketManager

void InstallWorldRequests() {
    SetWalkSink(&g_walkSink);
    SetObjectActionSink(&g_actions);
}

// Only the pointer is kept: the caller still owns the object and must pass null before destroying
// it.
void SetLiftWindows(LiftWindows* windows) { g_liftWindows = windows; }
