#include "net/message_dispatch.h"

#include "core/app/mv_report.h"

namespace {
MessageHandler g_handlers[256] = {};
}

namespace PacketManager {

void SetHandler(uint8_t id, MessageHandler handler) { g_handlers[id] = handler; }
MessageHandler HandlerFor(uint8_t id) { return g_handlers[id]; }

void DispatchMessage(MessageView message, CClientSock& connection) {
    if (!message.data || message.size == 0) return;
    if (MessageHandler h = g_handlers[message.id()]) {
        h(message, connection);
        return;
    }
    MVReport::outputText("PacketManager: message 0x%02x (%u bytes) has no handler yet; skipped.\n", message.id(),
                         unsigned(message.size));
}

}  // namespace PacketManager
