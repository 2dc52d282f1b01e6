// The radar window (art 5010 or 5011): a picture of the land around the player with the player's
// pixel blinking in its centre. One of a kind: CGumpManager::Singles().radar holds it.
#pragma once
#include <cstdint>

#include "gumps/gump.h"
#include "gumps/window_factory.h"

class CRadarGump : public CGump {
  public:
    static constexpr int32_t kSmallArt = OpenGumpArt::kSmallRadar, kLargeArt = OpenGumpArt::kLargeRadar;
    static constexpr uint32_t kRefreshMs = 500;
    static constexpr int32_t kBlinkCalls = 5;
    static constexpr uint16_t kWhite = 0x7FFF;

    CRadarGump(int32_t x, int32_t y, int32_t art);

    bool IsRadarGump() override { return true; }

    // Rebuilds the picture around the player.
    static void Redraw(CRadarGump* window);
    // Redraws only when at least kRefreshMs passed since the last redraw.
    static void Refresh(CRadarGump* window);
    // Every fifth call toggles the centre pixel between white and the colour it had.
    static void BlinkPlayer(CRadarGump* window);

    uint32_t lastRedraw = 0;
    int32_t redrawCount = 0;
    int32_t blinkCalls = 0;
    bool blinkOn = false;
    uint16_t savedCentre = 0;
};
