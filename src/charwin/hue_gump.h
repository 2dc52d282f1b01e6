// The hue picker window: a palette of 200 hues in 5 shades, a shade slider with two arrows, a
// preview and OK. Two forms: the server's dye request (0x95), answered with the chosen hue when
// the window closes; and the options screen's colour rows, which hear the hue (or -1 when the
// picker was closed with the right button) through HuePickerSink when it closes.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CThumbGump;

namespace HueGumpArt {
constexpr int32_t kFrame = 2310;
constexpr int32_t kOkUp = 2311, kOkDown = 2312, kOkHover = 2313;
constexpr int32_t kThumb = 2117, kThumbHover = 2118;
constexpr int32_t kPaletteLeft = 34, kPaletteTop = 34, kPaletteRight = 193, kPaletteBottom = 113;
constexpr int32_t kSwatch = 8, kColumns = 20, kRows = 10, kShades = 5;
constexpr int32_t kFirstHue = 2, kLastHue = 1001;
constexpr int32_t kSwatchColour = 16;
constexpr uint16_t kMarkerPixel = 0x7fff;
constexpr Rect kPreviewBox{200, 50, 255, 101};  // right and bottom exclusive
constexpr int32_t kTextFont = 3, kTextWidth = 54;
constexpr int32_t kPointerCursor = 17;
}  // namespace HueGumpArt

// Called after a dye window has sent its answer, with whether every window is going (the dye
// messages install it: the next waiting request opens, or the waiting ones are dropped).
void SetDyeAnsweredHook(void (*hook)(bool tearingDown));

class CHueGump : public CGump {
  public:
    // The dye window, centred on the screen: item preview of model, hue 3, shade 1.
    CHueGump(uint32_t itemSerial, uint16_t echoValue, uint16_t model);
    // The options screen's picker at (x, y): an art preview when textMode is 0, else the text.
    CHueGump(int32_t x, int32_t y, int32_t previewArt, int32_t textMode, const char* text, int32_t initialHue);
    ~CHueGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    bool IsHueGump() override { return true; }
    // The answer: the dye message, or the option sink's hue.
    void OnClose() override;

    void Redraw();
    CThumbGump* Slider() const;
    // The hue of the palette point (window coordinates) under the current shade.
    int32_t HueAt(int32_t x, int32_t y) const;
    static bool InPalette(int32_t x, int32_t y);

    GumpHandle slider;
    int32_t buttonDown = 0;
    int32_t artPreview = 0, textPreview = 0, itemPreview = 0;
    int32_t dyeReply = 0;
    uint8_t optionCallback = 0;
    uint32_t itemSerial = 0;
    uint16_t echoValue = 0;
    uint16_t model = 0;
    int32_t previewArt = 0;
    std::string previewText;
    uint16_t hue = 3;
    uint16_t shade = 1;
    int32_t palettePress = 0;
    Point downPoint;

  private:
    void Build();
    bool answered_ = false;
};

// Set by a right-button close of an options picker, cleared by every picker when it closes.
bool& HuePickerCancelled();

void BtnHueShadeDown(CGump* picker);
void BtnHueShadeUp(CGump* picker);
