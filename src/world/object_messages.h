// The handlers of the server messages that create, move, dress and remove the world objects other
// than the player: WorldItem 0x1A, DeleteObject 0x1D, MobileMoving 0x77, MobileIncoming 0x78,
// CorpseEquipment 0x89, DeathAnimation 0xAF and PersonalLight 0x4E. Each decodes its message
// through MessageReader and hands the fields to the object manager and the world objects; only
// 0x78 answers (the name request of a newly seen mobile).
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

namespace ObjectMessageIds {
constexpr uint8_t kWorldItem = 0x1A;
constexpr uint8_t kDeleteObject = 0x1D;
constexpr uint8_t kMobileMoving = 0x77;
constexpr uint8_t kMobileIncoming = 0x78;
constexpr uint8_t kCorpseEquipment = 0x89;
constexpr uint8_t kDeathAnimation = 0xAF;
constexpr uint8_t kPersonalLight = 0x4E;
}  // namespace ObjectMessageIds

namespace PacketManager {
void handleWorldItem(MessageView message, CClientSock& connection);  // 0x1A
void handleDeleteObject(MessageView message, CClientSock& connection);  // 0x1D
void handleMobileMoving(MessageView message, CClientSock& connection);  // 0x77
void handleMobileIncoming(MessageView message, CClientSock& connection);  // 0x78
void handleCorpseEquipment(MessageView message, CClientSock& connection);  // 0x89
void handleDeathAnimation(MessageView message, CClientSock& connection);  // 0xAF
void handlePersonalLight(MessageView message, CClientSock& connection);  // 0x4E
}  // namespace PacketManager

// Installs the seven handlers; called once at start-up.
void InstallObjectMessages();
