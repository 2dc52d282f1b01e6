// Entering the world and the player's position from the server: EnterWorld (0x1B) ends the
// login screens, places the player and sends the first requests of the game phase; ServerChange
// (0x76) takes a new map area; PlayerUpdate (0x20) is the server's hard reset of the player's
// position. ResetWorldState forgets the world of a previous connection.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

class CClientSock;

namespace Login {
constexpr char kWelcomeText[] = "Welcome to Moravel!";
}  // namespace Login

// The map area that EnterWorld and ServerChange store.
struct MapArea {
    uint16_t x = 0, y = 0, width = 0, height = 0;
};
MapArea& CurrentMapArea();
// The player serial (0 before the first EnterWorld).
uint32_t PlayerSerial();

// Forget the world at (re)login: game-area offset and ring start, every object, the map, the
// walk state.
void ResetWorldState();

namespace PacketManager {
void handleEnterWorld(MessageView message, CClientSock& connection);  // 0x1B
void handleServerChange(MessageView message, CClientSock& connection);  // 0x76
void handlePlayerUpdate(MessageView message, CClientSock& connection);  // 0x20
}  // namespace PacketManager

// SetHandler for 0x1B 0x76 0x20 (InstallLoginMessages calls it).
void InstallEnterWorldMessages();
