// The server's messages about the surroundings: the global light (0x4F), the weather (0x65), the
// music (0x6D), the game time (0x5B) and the picture of an item carried between two places
// (0x23). Each reads its fields through MessageReader; a short message is logged and skipped.
#pragma once
#include "net/message_dispatch.h"

namespace PacketManager {
void handleGlobalLight(MessageView message, CClientSock& connection);  // 0x4F
void handleWeather(MessageView message, CClientSock& connection);  // 0x65
void handlePlayMusic(MessageView message, CClientSock& connection);  // 0x6D
void handleGameTime(MessageView message, CClientSock& connection);  // 0x5B
void handleDragEffect(MessageView message, CClientSock& connection);  // 0x23
}  // namespace PacketManager

// The radar window is redrawn when the global light changes; the window's module installs this
// (LogRadarRedraw only logs the request).
class RadarRedraw {
  public:
    virtual ~RadarRedraw() = default;
    virtual void Redraw() = 0;
};
class LogRadarRedraw final : public RadarRedraw {
  public:
    void Redraw() override;
};
void SetRadarRedraw(RadarRedraw* radar);  // null: LogRadarRedraw

// Installs the five handlers (start-up).
void InstallSurroundingsMessages();
