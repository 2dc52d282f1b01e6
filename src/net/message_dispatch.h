// The hand-over from the connection's framing to the handlers: every complete server message is
// lent to exactly one handler as a bounded view, valid only for the call. Subsystems install their
// handlers by id at start-up; an id without one is framed, logged and skipped.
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
void SetHandler(uint8_t id, MessageHandler handler);
MessageHandler HandlerFor(uint8_t id);
// Calls the id's handler; an id without one is logged and skipped.
void DispatchMessage(MessageView message, CClientSock& connection);
}  // namespace PacketManager
