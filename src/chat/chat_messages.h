// The conference chat's side of the wire: the handlers of the chat's server messages and the
// builder of ChatOpen. The chat window itself comes with the chat subsystem; until then the
// handlers only note what arrived.
#pragma once
#include <cstddef>
#include <cstdint>

#include "net/message_dispatch.h"

constexpr uint8_t kChatMessage = 0xB2;
constexpr uint8_t kChatText = 0xB3;
constexpr uint8_t kChatOpen = 0xB5;
constexpr size_t kChatNameUnits = 30;

// Puts the three handlers into the dispatch table (at start-up).
void InstallChatHandlers();

void HandleChatMessage(MessageView message, CClientSock& connection);
void HandleChatText(MessageView message, CClientSock& connection);
void HandleChatOpen(MessageView message, CClientSock& connection);

// ChatOpen: a 0 byte, the name (zero-terminated UTF-16, null = empty) as 30 big-endian units cut
// or zero-padded, then a 0 unit. Returns the length, or 0 when the buffer is too small.
size_t BuildChatOpen(uint8_t* buffer, size_t capacity, const char16_t* name);
