// The server's messages about the player's position and walk: the rejected step (0x21), the
// acknowledged step (0x22), the step the server orders (0x97), the server's path request (0x38),
// following (0x15) and grouping (0x39). Each reads its fields through MessageReader and hands them
// to the walk (world/player_movement.h); a message cut inside a field, or one that comes before
// the player exists, is logged and skipped.
#pragma once
#include "net/message_dispatch.h"

namespace PacketManager {
void handleMoveReject(MessageView message, CClientSock& connection);  // 0x21
void handleMoveAck(MessageView message, CClientSock& connection);  // 0x22
void handleMovePlayer(MessageView message, CClientSock& connection);  // 0x97
void handlePathfind(MessageView message, CClientSock& connection);  // 0x38
void handleFollow(MessageView message, CClientSock& connection);  // 0x15
void handleGroup(MessageView message, CClientSock& connection);  // 0x39
}  // namespace PacketManager

// Installs the six handlers and the path walker of the server's path request (start-up, beside
// InstallWorldRequests).
void InstallPositionMessages();
