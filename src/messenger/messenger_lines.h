// The messenger module's side of the link: the handler of every line the messenger program sends
// (PacketManager::handleMessengerCommand), the greeting card 0xBB of the game connection, the
// implementation of the gump framework's MessengerWindowHooks, and the one install that puts them
// all in place at start-up.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <string>

#include "net/message_dispatch.h"

namespace PacketManager {
// One line of the link (the zero unit not included; at most 60,000 bytes).
void handleMessengerCommand(const std::u16string& line);
// 0xBB GreetingCard: serial (32 bits), messenger user id (32 bits).
void handleGreetingCard(MessageView message, CClientSock& connection);
}  // namespace PacketManager

namespace Messenger {
// The screen texts of the link.
inline constexpr char kNpcCard[] = "You cannot give your email address to an NPC.";
inline constexpr char kCardGiven[] = "You have given your greeting card to someone.";
inline constexpr char kNewMessage[] = "You have a new message.";
inline constexpr char16_t kPageFailed[] = u"Cannot load the requested page.";
inline constexpr char16_t kGMRequest[] = u"A GM is requesting a chat session.";
inline constexpr char16_t kGMEnded[] = u"The GM has ended this chat session.";
constexpr int32_t kGMRequestPurpose = 51;
constexpr int32_t kBoxWidth = 150, kBoxHeight = 100;

// The line sink of the link, the framework's hooks, the 0xBB handler and the store's start;
// win_main calls it once. Uninstall puts the defaults back (tests).
void Install();
void Uninstall();

// Host, HostUnits, OwnAddress, PlayerFrom and AccountName: messenger_mail.h.
}  // namespace Messenger
