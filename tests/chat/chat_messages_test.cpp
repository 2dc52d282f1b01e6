// The chat's server messages go to the chat's handlers.
#include "chat/chat_messages.h"

#include <gtest/gtest.h>

#include "net/message_dispatch.h"

TEST(ChatHandlers, StartUpPutsThemIntoTheDispatchTable) {
    InstallChatHandlers();
    EXPECT_EQ(PacketManager::HandlerFor(kChatMessage), &HandleChatMessage);
    EXPECT_EQ(PacketManager::HandlerFor(kChatText), &HandleChatText);
    EXPECT_EQ(PacketManager::HandlerFor(kChatOpen), &HandleChatOpen);
}
