// The writer of "hues.mul": 3000 entries in 375 blocks of a 4-byte header and 8 entries. Each
// entry is a ramp from dark to a colour of its own, so hued art shows which hue it got; the first
// entries carry names and pure colours, and one entry is all zero (the client turns it into 1s).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

constexpr int32_t kForgedHueCount = 3000;
constexpr int32_t kZeroHueEntry = 99;  // hue number 100

// The hue grids' entries (hue-table indexes 102..1148): colour 16 of each is a colour no other
// entry of the range has, so a swatch or a hued layer tells which hue it shows.
constexpr int32_t kGridHueEntryFirst = 100, kGridHueEntryLast = 1150;
uint16_t GridSwatchColour(int32_t entry);

struct ForgedHue {
    uint16_t colours[32] = {};
    uint16_t tableStart = 0;
    uint16_t tableEnd = 0;
    std::string name;  // at most 20 bytes
};

std::vector<ForgedHue> ForgedHues();
// The file of the given entries (blocks of 8; a last block is written only as far as it goes).
std::vector<uint8_t> HuesFile(const std::vector<ForgedHue>& hues);
bool WriteHueFile(const std::string& dir, std::string* error);

}  // namespace forge
