// The conference chat's side of the wire: the handlers of the chat's server messages (the
// builder of ChatOpen is with the other builders, net/window_builders.h). The chat window itself
// comes with the chat subsystem; until then the handlers only note what arrived.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/message_dispatch.h"
#include "net/window_builders.h"

constexpr uint8_t kChatMessage = 0xB2;
constexpr uint8_t kChatText = 0xB3;

// Puts the three handlers into the dispatch table (at start-up).
void InstallChatHandlers();

void HandleChatMessage(MessageView message, CClientSock& connection);
void HandleChatText(MessageView message, CClientSock& connection);
void HandleChatOpen(MessageView message, CClientSock& connection);
