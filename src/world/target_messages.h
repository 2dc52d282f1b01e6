// The server's target requests and the client's target replies. Target (0x6C), MultiTarget (0x99)
// and TargetObjectList (0xB4) put the client into target mode with sendTargetObject as the reply
// function (the two placement requests also load the placement preview); the game view calls the
// reply with what the player picked, and sendTargetCancel answers "nothing".
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

class CDrawItem;

namespace PacketManager {
// 0x6C (19): type, cursor id and flag are stored; target mode goes on.
void handleTarget(MessageView message, CClientSock& connection);
// 0x99 (26): type and cursor id are stored (the flag keeps its value); the multi is loaded into
// the placement preview at its offsets.
void handleMultiTarget(MessageView message, CClientSock& connection);
// 0xB4 (variable): as 0x99 with a list of objects; takes min(count, whole entries present).
void handleTargetObjectList(MessageView message, CClientSock& connection);

// The reply function of server requests. picked is used only during the call, never kept; null
// sends nothing. Land, statics and objects answer as the last target (world/targeting.h) records
// them; the player may be targeted without becoming the last target.
void sendTargetObject(CDrawItem* picked);
// A cancelled target (x and y 0xFFFF) with the stored cursor id and flag; target mode ends, the
// flag becomes 0 and the reply function is dropped.
void sendTargetCancel();
}  // namespace PacketManager

// Installs the three request handlers; called once at start-up.
void InstallTargetMessages();
