// The senders of the player's requests on the world (look, use, attack, status, walk, lift, drop,
// equip, greeting card) and
// the sinks through which the world code reaches them: each builds its message with the message's
// builder and hands it to the one connection. A sender answers false when there is no connection
// or the connection refused the message.
#pragma once
#include <cstdint>

#include "world/object_manager.h"  // GumpHandle, as the object actions use it

struct HeldItemRecord;

namespace PacketManager {
bool sendClickObject(uint32_t serial);  // 0x09
bool sendUseObject(uint32_t serial);  // 0x06
bool sendAttack(uint32_t serial);  // 0x05
bool sendStatusRequest(uint8_t type, uint32_t serial);  // 0x34
bool sendLiftItem(uint32_t serial, uint16_t amount);  // 0x07
bool sendWalk(uint8_t direction, uint8_t sequence, uint32_t key);  // 0x02
bool sendMoveAck();  // 0x22 from the client: the resync request
// 0x08: x, y 0xFFFF and z 0 put the item into the container (or on the mobile) whole; a ground
// drop names container 0xFFFFFFFF.
bool sendDropItem(uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container);
bool sendEquipItem(uint32_t serial, uint8_t layer, uint32_t wearer);  // 0x13
bool sendGreetingCard(uint32_t serial);  // 0xBB
bool sendRenameMobile(uint32_t serial, const char* name);  // 0x75, the name in 30 bytes
}  // namespace PacketManager

// Installs the walk's and the object actions' sinks.
void InstallWorldRequests();

// The windows of a lift, which the item windows install (they stand above the world): the
// amount window of a pile lift follows the mouse, and the picture of the held item is made.
// Without them a lift shows no window.
class LiftWindows {
  public:
    virtual ~LiftWindows() = default;
    virtual void CaptureMouse(CGump* window) { (void)window; }
    virtual GumpHandle BeginDrag(const HeldItemRecord& item) { return (void)item, GumpHandle(); }
};
void SetLiftWindows(LiftWindows* windows);  // null: none
