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
