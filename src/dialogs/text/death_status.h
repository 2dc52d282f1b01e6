// The handler of the server's death-status message (0x2C): the disposable windows close; action 1
// (the resurrection went through) closes the death menu; any other (death) takes the held item's
// picture away, closes the modal window, starts the death fade, deletes every text over objects
// and on the system-message stack, plays the death song and asks for peace when at war.
#pragma once
#include <cstdint>

#include "net/message_dispatch.h"

namespace DeathStatusText {
constexpr uint8_t kDeathStatus = 0x2C;
constexpr int kDeathSong = 42;
}  // namespace DeathStatusText

namespace PacketManager {
void handleDeathStatus(MessageView message, CClientSock& connection);
}

void InstallDeathStatusMessage();
