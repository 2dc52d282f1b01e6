// The login road's server messages: the refusals (0x82, 0x53, 0x85), the lists (0xA8, 0x81,
// 0xA9, 0x86), the relay to the game server (0x8C), the version requests (0xBD, 0xBE) and the
// end of the road (0x55 and PacketManager::enterGame). Each handler reads its message through
// MessageReader, touches only the login screens that exist, and leaves a refusal in the one
// message box slot; nothing a server sends ends the program or opens a native box.
//
// Main thread only: the handlers run inside CClientSock::poll.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "net/message_dispatch.h"

class CClientSock;

// Installs the handlers of 0x82 0x53 0xA8 0x8C 0xA9 0x81 0x86 0x85 0x55 0xBD 0xBE and those of
// entering the world (0x1B 0x76 0x20, enter_world.h).
void InstallLoginMessages();

namespace PacketManager {
void handleLoginRefused(MessageView message, CClientSock& connection);  // 0x82
void handleErrorMessage(MessageView message, CClientSock& connection);  // 0x53
void handleServerList(MessageView message, CClientSock& connection);  // 0xA8
void handleRelay(MessageView message, CClientSock& connection);  // 0x8C
void handleCharacterList(MessageView message, CClientSock& connection);  // 0xA9
void handleCharacterServerList(MessageView message, CClientSock& connection);  // 0x81
void handleCharacterListUpdate(MessageView message, CClientSock& connection);  // 0x86
void handleDeleteRefused(MessageView message, CClientSock& connection);  // 0x85
void handleLoginComplete(MessageView message, CClientSock& connection);  // 0x55
void handleClientVersion(MessageView message, CClientSock& connection);  // 0xBD
void handleAssistVersion(MessageView message, CClientSock& connection);  // 0xBE
// Turns the client from the login screens to the game.
void enterGame();
}  // namespace PacketManager

namespace Login {

// The texts of the refusals (the default text for an unknown code).
const char* LoginRefusedText(uint8_t reason);
const char* DeleteRefusedText(uint8_t reason);
constexpr char kServersDownText[] = "The Moravel servers are currently down.  Please try again in a few moments.";
constexpr char kServerFullText[] =
    "The server you have selected is full, sorry for the inconvenience.  Please use another server or try "
    "again later.";
constexpr char kCouldNotAttachText[] =
    "The client could not attach to the game server. It must have been taken down, please wait a few "
    "minutes and try again.";
constexpr int kRelayConnectTries = 3;

// The relay's connection to the game server. The default makes a CClientSock and connects it
// (each try is one CClientSock::connect); a test or the fuzz target installs its own. Null
// from the connector means every try failed.
using RelayConnector = std::function<std::unique_ptr<CClientSock>(uint32_t address, uint16_t port, uint32_t seed)>;
void SetRelayConnector(RelayConnector connector);  // empty: the default
std::unique_ptr<CClientSock> ConnectRelay(uint32_t address, uint16_t port, uint32_t seed);

// The window title of the lists: account, a space, AcctLastName, and in the game-server phase
// " (" server ")".
void SetLoginTitle();

}  // namespace Login
