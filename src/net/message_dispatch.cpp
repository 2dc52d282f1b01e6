/*
 * Routes each message to a handler by its first byte, through a table with one slot for each of
 * the 256 ids. The table starts with the ignored ids filled in and SetHandler changes single
 * slots. DispatchMessage calls the slot's handler and then the message-done hook, or logs the
 * message when the slot is empty.
 */
#include "net/message_dispatch.h"

#include <array>

#include "core/app/mv_report.h"
#include "net/packet_length_table.h"

namespace {
constexpr uint8_t kIgnoredIds[] = {0x69, 0x6A, 0x73, 0xBC};

constexpr bool isIgnored(uint8_t id) {
    for (uint8_t i : kIgnoredIds)
        if (i == id) return true;
    return false;
}

std::array<MessageHandler, 256> makeTable() {
    std::array<MessageHandler, 256> t{};
    for (uint8_t id : kIgnoredIds) t[id] = PacketManager::IgnoreMessage;
    return t;
}

std::array<MessageHandler, 256> g_handlers = makeTable();
void (*g_messageDone)() = nullptr;
}  // namespace

namespace PacketManager {

void IgnoreMessage(MessageView, CClientSock&) {}

void SetHandler(uint8_t id, MessageHandler handler) {
    g_handlers[id] = handler ? handler : (isIgnored(id) ? IgnoreMessage : nullptr);
}

MessageHandler HandlerFor(uint8_t id) { return g_handlers[id]; }
void SetMessageDoneHook(void (*hook)()) { g_messageDone = hook; }

void DispatchMessage(MessageView message, CClientSock& connection) {
    if (!message.data || message.size == 0) return;
    uint8_t id = message.id();
    // The handler is copied out before the call, so it may replace its own slot while running. The
    // hook also follows IgnoreMessage, but not a message that is skipped.
    if (MessageHandler h = g_handlers[id]) {
        h(message, connection);
        if (g_messageDone) g_messageDone();
        return;
    }
    if (PacketLengthOf(id) == 0)
        MVReport::warning("PacketManager: unknown message id 0x%02x (%u bytes); skipped.\n", id,
                          unsigned(message.size));
    else
        MVReport::outputText("PacketManager: message 0x%02x (%u bytes) has no handler yet; skipped.\n", id,
                             unsigned(message.size));
}

}  // namespace PacketManager
