// The conference chat's side of the wire: the handlers of the chat's server messages, their
// readers, and the sending of typed chat commands (the builder of ChatOpen is with the other
// builders, net/window_builders.h). The handlers act on the one live chat window and do nothing
// that needs it while none is open.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/message_dispatch.h"
#include "net/window_builders.h"

constexpr uint8_t kChatMessage = 0xB2;
constexpr uint8_t kChatText = 0xB3;
// Both server messages carry at least id, length and their fixed fields before the texts.
constexpr size_t kChatMinMessageSize = 9;

// A numbered chat message (0xB2) as read from the wire: texts cut at 1023 units, control
// units made blanks.
struct ChatMessageRecord {
    uint16_t number = 0;
    char language[4] = {};  // three letters and a zero
    std::u16string first, second;
};
// False (logged) for a message too short to hold its fixed fields.
bool ReadChatMessage(MessageView message, ChatMessageRecord& out);

// Plain chat text (0xB3 from the server).
struct ChatTextRecord {
    uint16_t kind = 0;
    std::u16string text;
};
bool ReadChatText(MessageView message, ChatTextRecord& out);

// A zero-terminated UTF-16 text at offset of data: ends at its zero, at the end of the data (an
// odd last byte ignored) or after kChatLineUnits units, the rest up to its zero skipped. offset
// moves past what was read; cut tells whether the text was longer than kept.
std::u16string ReadChatUnits(const uint8_t* data, size_t size, size_t& offset, bool* cut);

// A text made printable for the log (UTF-8; control units shown as blanks).
std::string ChatTextForLog(const std::u16string& text);

// Puts the three handlers into the dispatch table (at start-up).
void InstallChatHandlers();

void HandleChatMessage(MessageView message, CClientSock& connection);
void HandleChatText(MessageView message, CClientSock& connection);
void HandleChatOpen(MessageView message, CClientSock& connection);
