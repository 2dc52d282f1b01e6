// The handlers of the server's status and combat messages and of the paperdoll: MobileStatus
// 0x11, MobileAttributes 0x2D, HitsUpdate 0xA1, ManaUpdate 0xA2, StaminaUpdate 0xA3, Swing 0x2F,
// CombatantSet 0x30, CombatantClear 0x31, Combatant 0xAA, WarMode 0x72, OpenPaperdoll 0x88 and
// FeatureFlags 0xB9. They store what the server says into the world and into the status windows,
// target bars and paperdolls of the mobile named, and redraw them. A message too short for its
// fields is logged and dropped; a serial that names no mobile changes nothing.
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

namespace CharacterMessageIds {
constexpr uint8_t kMobileStatus = 0x11;
constexpr uint8_t kMobileAttributes = 0x2D;
constexpr uint8_t kHitsUpdate = 0xA1, kManaUpdate = 0xA2, kStaminaUpdate = 0xA3;
constexpr uint8_t kSwing = 0x2F;
constexpr uint8_t kCombatantSet = 0x30, kCombatantClear = 0x31;
constexpr uint8_t kCombatant = 0xAA;
constexpr uint8_t kWarMode = 0x72;
constexpr uint8_t kOpenPaperdoll = 0x88;
constexpr uint8_t kFeatureFlags = 0xB9;
}  // namespace CharacterMessageIds

// The paperdolls of other mobiles that 0x88 keeps open at once; past it the oldest closes (the
// player's own doll is never one of them). A doll closes with its mobile.
constexpr int32_t kMaxOtherPaperdolls = 8;

// The stat reports of the player's 0x11 ("Your strength has changed by %d.  It is now %d.", and
// of dexterity and intelligence) in this hue and font.
namespace CharacterTexts {
constexpr uint16_t kStatReportHue = 368;
constexpr int kStatReportFont = 3;
}  // namespace CharacterTexts

namespace PacketManager {
void handleMobileStatus(MessageView message, CClientSock& connection);
void handleMobileAttributes(MessageView message, CClientSock& connection);
void handleHitsUpdate(MessageView message, CClientSock& connection);
void handleManaUpdate(MessageView message, CClientSock& connection);
void handleStaminaUpdate(MessageView message, CClientSock& connection);
void handleSwing(MessageView message, CClientSock& connection);
void handleCombatantSet(MessageView message, CClientSock& connection);
void handleCombatantClear(MessageView message, CClientSock& connection);
void handleCombatant(MessageView message, CClientSock& connection);
void handleWarMode(MessageView message, CClientSock& connection);
void handleOpenPaperdoll(MessageView message, CClientSock& connection);
void handleFeatureFlags(MessageView message, CClientSock& connection);
}  // namespace PacketManager

// The server's answer to a war-mode request: the player's war flag (re-listed), its status
// windows redrawn and its paperdolls' war/peace button.
void ApplyWarMode(int mode);

// Installs the handlers above, the game view's part of a war-mode request and the target bar of
// the targeting code and the macros. Once at start-up.
void InstallCharacterMessages();
