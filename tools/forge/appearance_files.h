// The forged pictures and texts of the appearance screen: the gender buttons (up, pressed and
// hover faces of their own), the preview's framed panels (3600-3608 around the login tile 3604) and the pictures around the
// doll, the doll's layers (bodies, the plain under-layer, pants, skirt, shirts, every hair and
// facial-hair style) and the screen's own art, with the tooltips of its controls.
//
// The layers that the screen hues are grey with red channel kLayerIntensity, so a hued pixel is
// colour 16 of its hue, the colour of the swatch beside it; each layer covers a region of its own
// (LayerProbe gives a point where only that layer, and the layers above it, lie).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace forge {

constexpr int kLayerIntensity = 16;
constexpr int kDollWidth = 160, kDollHeight = 290;

enum class AppearanceLook : uint8_t {
    Button,  // a face with a mark
    PanelPiece,  // a piece of the preview's frame set
    Backdrop,  // the plaque behind the doll
    Strip,  // the small pictures above the doll
    Body,
    Under,  // the plain under-layer, not hued
    Pants,
    Skirt,
    Shirt,
    Hair,
    Facial,
    Screen,  // the screen's own art (not drawn)
};

struct AppearanceArt {
    uint32_t id;
    int width, height;
    AppearanceLook look;
    uint16_t colour;  // faces and plain pieces; the layers are grey
};

const std::vector<AppearanceArt>& AppearanceArts();
const AppearanceArt* FindAppearanceArt(uint32_t id);
uint16_t AppearanceArtPixel(const AppearanceArt& art, int x, int y);

// A point of the doll (relative to its top-left) that the layer's art covers and no later layer
// of the doll does, except those named as covering it: body (the neck), shirt (the chest), pants
// or skirt (a leg or the hem), hair (the crown), facial hair (the chin), under (the hip).
Point LayerProbe(AppearanceLook layer);

// The tooltip texts 100035-100045 by index in the "tooltips" section, or "".
std::u16string AppearanceTooltipText(int index);

bool WriteAppearanceArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
