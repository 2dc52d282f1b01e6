// The gump arts of the controls' fixtures: a button set (up, down, hover, blink) with transparent
// corners, a thumb and its hover art, the six arts of a check box, and an art whose index record
// gives it no size (0 x 0). They are added to the gump files that the writers before them made, so
// the call stands after theirs in WriteInstall.
#pragma once
#include <cstdint>
#include <string>

namespace forge {

// Button arts: 24 x 16, each a solid colour of its own, transparent in a 3-pixel triangle at
// every corner (pixel (x, y) is clear when x + y < 3 measured from that corner).
constexpr uint32_t kButtonUpArt = 21500, kButtonDownArt = 21501, kButtonHoverArt = 21502, kButtonBlinkArt = 21503;
constexpr int32_t kButtonArtWidth = 24, kButtonArtHeight = 16;
constexpr uint16_t kButtonUpColour = 0x7C00, kButtonDownColour = 0x03E0, kButtonHoverColour = 0x001F,
                   kButtonBlinkColour = 0x7FE0;
// An item whose index record says 0 x 0 (its bytes are there).
constexpr uint32_t kZeroSizeArt = 21510;
// Thumb arts: 12 x 10 solid.
constexpr uint32_t kThumbArt = 21520, kThumbHoverArt = 21521;
constexpr int32_t kThumbArtWidth = 12, kThumbArtHeight = 10;
constexpr uint16_t kThumbColour = 0x4210, kThumbHoverColour = 0x5294;
// Check-box arts: 13 x 13 solid, colours 0x0401 + index (unchecked, checked, disabled,
// disabled checked, hover, hover checked).
constexpr uint32_t kToggleArtFirst = 21530;
constexpr int32_t kToggleArtSize = 13;
inline constexpr uint16_t ToggleArtColour(uint32_t art) { return uint16_t(0x0401 + (art - kToggleArtFirst)); }

// Adds the arts above to "gumpidx.mul" / "gumpart.mul" (in the CD folder when given, as the
// data files put them there).
bool WriteControlArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
