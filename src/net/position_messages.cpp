/*
 * Supplies message handlers that return without reading the message or changing any state, and an
 * install function that registers none of them.
 */
#include "net/position_messages.h"

#include "net/packet_manager.h"

namespace PacketManager {
void handleMoveReject(MessageView, CClientSock&) {}
void handleMoveAck(MessageView, CClientSock&) {}
void handleMovePlayer(MessageView, CClientSock&) {}
void handlePathfind(MessageView, CClientSock&) {}
void handleFollow(MessageView, CClientSock&) {}
void handleGroup(MessageView, CClientSock&) {}
}  // namespace PacketManager

void InstallPositionMessages() {}
