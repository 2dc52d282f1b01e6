// The radar (art 5010 or 5011): an overview map of the world around the player, one pixel a cell,
// coloured from "radarcol.mul" (land colours by tile number, items and statics from 0x4000),
// statics and world objects drawn where they stand highest, shaded for the light level, and laid
// diagonally onto the frame art's marker pixels (0x0421) so that it lies like the game view. The
// centre blinks. One of a kind: CGumpManager::Singles().radar holds it. The world asks for a
// redraw when the view centre changes; the manager's per-frame update refreshes it at most every
// 500 ms and steps the blink.
#pragma once
#include <cstdint>
#include <vector>

#include "gumps/gump.h"
#include "gumps/window_factory.h"

class CRadarGump : public CGump {
  public:
    static constexpr int32_t kSmallArt = OpenGumpArt::kSmallRadar, kLargeArt = OpenGumpArt::kLargeRadar;
    static constexpr uint32_t kRefreshMs = 500;
    static constexpr uint16_t kWhite = 0x7FFF;
    static constexpr uint16_t kMarker = 0x0421;  // the frame art's radar area; unknown cells
    static constexpr uint16_t kMinimisedPixel = 0x1414;
    static constexpr int32_t kMinimisedWidth = 40, kMinimisedHeight = 20;
    static constexpr int32_t kColourCount = 65536;
    static constexpr int32_t kFarAreaX = 5120, kFarAreaRight = 6144;
    static constexpr int32_t kKeepOnScreen = 160;
    static constexpr const char* kColourFile = "radarcol.mul";

    CRadarGump(int32_t x, int32_t y, int32_t art);
    ~CRadarGump() override;

    void Draw(const Rect& dirty) override;
    uint32_t MsUntilTickWork(uint32_t) override { return 0; }  // the centre blinks
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    bool IsRadarGump() override { return true; }

    // Rebuilds the picture around the player now.
    static void Redraw(CRadarGump* window);
    // Redraws when at least kRefreshMs passed since the last redraw.
    static void Refresh(CRadarGump* window);
    // The blink step: every fifth call the centre pixel turns white or back.
    static void BlinkPlayer(CRadarGump* window);

    // The shaded colour of a land tile, or of a static or object graphic with its hue (bit 0 set).
    uint16_t LandColour(uint16_t tile, int32_t level) const;
    uint16_t ItemColour(uint16_t graphic, uint16_t hue, int32_t level) const;
    // The picture's pixel of cell (c, r), 0 outside.
    uint16_t PicturePixel(int32_t c, int32_t r) const;
    // Builds the window picture from the frame art and the picture (the lay-in).
    void BuildWindowPicture();

    int32_t pressed = 0, dragged = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    std::vector<uint16_t> colours;  // kColourCount entries, 0 when the file lacks them
    int32_t cornerX = 0, cornerY = 0;
    int32_t pictureWidth = 0, pictureHeight = 0;
    Bitmap16 windowPicture;
    std::vector<uint8_t> heights;  // height + 128 per picture cell
    int32_t blinkCounter = 0;
    uint16_t savedCentre = 0;
    bool centreSaved = false;
    uint32_t lastRedraw = 0;
    int32_t redrawCount = 0;
    int32_t pressX = 0, pressY = 0;

  private:
    std::vector<uint16_t> art_;  // the frame art as drawn, for the lay-in's marker test
};

// The light message redraws the open radar through this (start-up, after the surroundings messages).
void InstallRadarLightRedraw();
