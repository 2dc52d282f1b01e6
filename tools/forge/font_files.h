// The writer of "fonts.mul": 25 slots, each a flag byte and, unless it is 0, 224 glyph records
// (width, height, descent, then the pixels) for characters 32..255. The glyphs come from a small
// bitmap font drawn here: capitals, digits and punctuation of varying widths, lower case drawn as
// the capitals with descenders for g, j, p, q and y, a blank space of its own width, grey ink that
// darkens toward the base line (so partial hueing shows) and a coloured shadow. Fonts differ in
// scale and ink; one slot is empty and the last ones repeat the first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

constexpr int32_t kForgedFontSlots = 25;
constexpr int32_t kEmptyFontSlot = 10;
constexpr int32_t kForgedFontKinds = 10;  // slot n holds font n % 10; slot 10 is empty
// A printable character that no forged font has a glyph for.
constexpr char kForgedMissingGlyph = '#';

// The 224 glyph records of forged font n (0..9), as they follow a slot's flag byte.
std::vector<uint8_t> FontRecords(int32_t font);
// The whole file.
std::vector<uint8_t> FontsFile();
bool WriteFontFile(const std::string& dir, std::string* error);

}  // namespace forge
