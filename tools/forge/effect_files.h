// The forged art of graphical effects: a missile framed by a one-pixel border with a marked nose
// (so that turning and flipping show), the two explosion arts and the ten lightning frames of the
// gump art. They are added to the art and gump files that the writers before them made, so the
// call stands after theirs in WriteInstall.
#pragma once
#include <cstdint>
#include <string>

namespace forge {

// Item art (graphic; the art id is 0x4000 + graphic): the missile is kEffectMissileWidth x
// kEffectMissileHeight, border kEffectBorderColour, inside kEffectFillColour, and its right-most
// inner column (the nose) kEffectNoseColour; the explosions are solid squares.
constexpr uint16_t kEffectMissileGraphic = 14036;
constexpr int32_t kEffectMissileWidth = 15, kEffectMissileHeight = 9;
constexpr uint16_t kEffectBorderColour = 0x7FFF, kEffectFillColour = 0x03E0, kEffectNoseColour = 0x7C00;
constexpr uint16_t kEffectExplosionGraphics[] = {14001, 14027};
constexpr int32_t kEffectExplosionSize = 12;
constexpr uint16_t kEffectExplosionColour = 0x7E00;
// Gump art 20000..20009: 8 x 24 bolts of colour 0x0400 + frame, transparent left and right.
constexpr uint32_t kLightningFirst = 20000, kLightningFrames = 10;
constexpr int32_t kLightningWidth = 8, kLightningHeight = 24;
inline constexpr uint16_t LightningColour(uint32_t frame) { return uint16_t(0x0400 + frame); }

// Adds the arts above to "artidx.mul" / "art.mul" and "gumpidx.mul" / "gumpart.mul" (in the CD
// folder when given, as the data files put them there).
bool WriteEffectArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
