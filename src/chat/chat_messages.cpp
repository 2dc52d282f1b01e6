#include "chat/chat_messages.h"

#include "core/app/mv_report.h"
#include "net/packet_manager.h"

namespace {
void noteChatMessage(MessageView message) {
    MVReport::outputText("Chat: message 0x%02x (%u bytes) arrived; no chat window yet.\n", message.id(),
                         unsigned(message.size));
}
}  // namespace

void InstallChatHandlers() {
    PacketManager::SetHandler(kChatMessage, HandleChatMessage);
    PacketManager::SetHandler(kChatText, HandleChatText);
    PacketManager::SetHandler(kChatOpen, HandleChatOpen);
}

void HandleChatMessage(MessageView message, CClientSock&) { noteChatMessage(message); }
void HandleChatText(MessageView message, CClientSock&) { noteChatMessage(message); }
void HandleChatOpen(MessageView message, CClientSock&) { noteChatMessage(message); }

size_t BuildChatOpen(uint8_t* buffer, size_t capacity, const char16_t* name) {
    using namespace PacketManager;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kChatOpen);
    putByte(m, 0);
    size_t i = 0;
    for (; name && i < kChatNameUnits && name[i]; ++i) putShort(m, name[i]);
    for (; i < kChatNameUnits; ++i) putShort(m, 0);
    putShort(m, 0);
    return messageLength(m);
}
