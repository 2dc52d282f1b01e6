// The writer of the three unicode font files "unifont.mul", "unifont1.mul" and "unifont2.mul": a
// table of 65536 glyph offsets (0 for none) and 1-bit glyphs after it. The forged fonts hold
// printable ASCII from a small 5 x 7 font of the forge's own with descenders, plus box-shaped
// placeholders for a few CJK ideographs, CJK punctuation and Hangul syllables. Font 0 and font 1
// share the shapes; font 2 doubles every column so that a switch of font shows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

struct ForgedGlyph {
    char16_t unit = 0;
    int8_t xOffset = 0, yOffset = 0, width = 0, height = 0;
    std::vector<uint8_t> rows;  // height rows of (width + 7) / 8 bytes, bit 7 leftmost
};

// A glyph from rows of '#' (lit) and '.' (dark), all of the same length.
ForgedGlyph GlyphFromRows(char16_t unit, int8_t xOffset, int8_t yOffset, const std::vector<std::string>& rows);

// The units of the forged CJK and Hangul placeholders (12 x 12 boxes), and of the CJK
// punctuation drawn in its own shapes.
extern const std::vector<char16_t> kForgedCjkUnits;
extern const std::vector<char16_t> kForgedHangulUnits;
extern const std::vector<char16_t> kForgedCjkPunctuation;

// A unit of Latin-1 that none of the forged fonts has (printable ASCII all have glyphs).
constexpr char16_t kForgedUnifontMissingUnit = 0x00E9;

// The glyphs of forged font 0, 1 or 2.
std::vector<ForgedGlyph> ForgedUnifontGlyphs(int font);
// A font file of the given glyphs (a later glyph of the same unit replaces an earlier one).
std::vector<uint8_t> UnifontFile(const std::vector<ForgedGlyph>& glyphs);
bool WriteUnifontFiles(const std::string& dir, std::string* error);

}  // namespace forge
