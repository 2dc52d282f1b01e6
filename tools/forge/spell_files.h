// The forged files of the spell, map, radar and pointer windows: the gump arts of the spellbook
// (2220-2236), the spell icons (2240-2303, each its own colour), the radar frames (5010, 5011: a
// diamond of marker pixels 0x0421 inside a frame), the course map's buttons, pin and corner art
// (5016-5021) and frame set (5170-5178), and the quest pointer's eight arrows (4500-4507);
// "radarcol.mul" (65536 little-endian 5-5-5 colours, land by tile id, items from 0x4000);
// "mdarivup.rle" (a 640 x 512 island of four densities, in runs of at most 127 pixels); the
// macros Alt+R "Open Overview" and Alt+S "Open Spellbook".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint32_t kSpellbookArt = 2220, kSpellbookMinimisedArt = 2234, kFirstSpellIconArt = 2240;
constexpr int kSpellbookWidth = 380, kSpellbookHeight = 200;
constexpr int kSpellIconSize = 44;
constexpr int kRadarSmallSide = 160, kRadarLargeSide = 260;
constexpr uint16_t kRadarMarker = 0x0421;
constexpr uint32_t kFirstPointerArt = 4500;
constexpr int kPointerSize = 24;
constexpr int kPinSize = 11;
constexpr int kDensityWidth = 640, kDensityHeight = 512;
constexpr const char* kRadarColourFile = "radarcol.mul";
constexpr const char* kDensityFile = "mdarivup.rle";
constexpr const char* kOverviewMacroHeader = "R 0 1 0";
constexpr const char* kSpellbookMacroHeader = "S 0 1 0";

// The spell icon's colour (never 0) and the pointer arrow's, each distinct.
uint16_t SpellIconColour(int spell);
uint16_t PointerArtColour(int octant);
// A radar frame pixel: the marker inside the diamond, the frame outside it.
uint16_t RadarFramePixel(int x, int y, int side);

void AddSpellWindowArts(std::vector<IndexedItem>& items);

// The radar colour of entry i as written: land ids and item graphics each their own colour; the
// course wall (kSceneWallGraphic) is 0x7FFF, the one brightest entry.
uint16_t ForgedRadarColour(uint32_t entry);
std::vector<uint8_t> RadarColourBytes();
// The island, 640 x 512 pixels in four rings of falling density toward its coast: at r =
// ((x - 320) / 280)^2 + ((y - 256) / 200)^2 of a 2 x 2 block's first pixel, 4 of its pixels are land
// below 0.2, 3 below 0.45, 2 below 0.7, 1 below 1 (DensityRing), none outside. The whole world in
// 320 x 256 cells thus counts 4, 3, 2 and 1 by ring: four colours of the density hue.
int DensityRing(int x, int y);
bool DensityLand(int x, int y);
std::vector<uint8_t> DensityBytes(int width, int height, bool (*land)(int, int));

// The demo character's saved desktop with the icons of spells 0 and 17 open (forge --desktop
// spells), at kSavedIcon and kSavedIcon + (60, 0).
constexpr int32_t kSavedIconX = 470, kSavedIconY = 40;
bool WriteSpellsDesktop(const std::string& installDir, std::string* error);

bool WriteSpellFiles(const std::string& installDir, std::string* error);

}  // namespace forge
