// The hand-over from the connection's framing to the handlers: every complete server message is
// lent to exactly one handler as a bounded view, valid only for the call. Subsystems install their
// handlers by id at start-up; an id without one is framed, logged and skipped. Handlers read the
// view through MessageReader (net/message_reader.h), never past its size.
#pragma once
#include <cstddef>
#include <cstdint>

class CClientSock;

struct MessageView {
    const uint8_t* data = nullptr;
    size_t size = 0;  // the whole message, id (and length field) included
    uint8_t id() const { return size ? data[0] : 0; }
};

using MessageHandler = void (*)(MessageView message, CClientSock& connection);

namespace PacketManager {
// The handler of ids that the server sends but the client has no use for (0x69, 0x6A, the
// keep-alive answer 0x73 and 0xBC): they are taken silently, unlike ids with no handler.
void IgnoreMessage(MessageView message, CClientSock& connection);

// Installs (or, with null, removes) the handler of id. Removing the handler of an ignored id
// puts IgnoreMessage back.
void SetHandler(uint8_t id, MessageHandler handler);
MessageHandler HandlerFor(uint8_t id);
// Calls the id's handler; an id without one, or with no row in the length table, is logged and
// skipped.
void DispatchMessage(MessageView message, CClientSock& connection);
// What runs after each handler that DispatchMessage called (the window manager frees there the
// windows the message closed, so that a burst of messages keeps none of them); null: nothing.
void SetMessageDoneHook(void (*hook)());
}  // namespace PacketManager
