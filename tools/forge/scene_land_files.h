// The ground's and the light's forged data: the two land textures (64 and 128 texels square,
// each corner of its own colour so that a drawn tile shows its orientation) and the 100 light
// images of lightidx.mul / light.mul (round, brightest in the middle, of several sizes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

// Texture ids and sizes: 1 is 64 x 64 (8192 bytes), 2 is 128 x 128 (32768 bytes).
constexpr uint32_t kTexture64 = 1, kTexture128 = 2;
// The texel of a forged texture of size s at (u, v): the corner quadrant's colour with a faint
// grid, never 0.
uint16_t ForgedTexel(int32_t size, int32_t u, int32_t v);
// The items of texidx.mul / texmaps.mul (data_files.cpp writes them).
std::vector<IndexedItem> SceneTextureItems();

// Light images: id n is a disc of radius kLightRadius(n) in a square of side 2 r; the value
// falls from kLightPeak in the middle to 0 at the rim.
constexpr int32_t kLightCount = 100;
constexpr int32_t kLightPeak = 24;
constexpr int32_t LightRadius(int32_t id) { return 8 + (id % 8) * 6; }
int8_t ForgedLightValue(int32_t id, int32_t x, int32_t y);
// lightidx.mul (12-byte records: offset, length, width, height) and light.mul.
void BuildLightFiles(std::vector<uint8_t>* index, std::vector<uint8_t>* images);

// Write lightidx.mul and light.mul into the install folder.
bool WriteSceneLandFiles(const std::string& installDir, std::string* error);

}  // namespace forge
