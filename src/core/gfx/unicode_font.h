// The unicode text engine: draws and measures UTF-16 text with the three 1-bit fonts
// "unifont.mul", "unifont1.mul" and "unifont2.mul" (mapped read-only, never copied). Font, style,
// space width and the compact flag are global state that each caller sets before measuring or
// drawing. Lines are 18 pixels high; wrapping breaks at spaces, line feeds and where the East
// Asian line-break rule allows. Main thread only.
//
// Every glyph is checked against its font file before use: a glyph whose header or rows do not
// lie wholly inside the file (or whose width or height is negative) counts as missing, so a
// damaged font can never make the engine read outside its mapping.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

constexpr int32_t kUnicodeFontCount = 3;
constexpr int32_t kUnicodeLineHeight = 18;
constexpr int32_t kUnicodeUnderlineRow = 14;  // below the pen's y
constexpr uint32_t kUnicodeGlyphTableUnits = 65536;
constexpr uint64_t kUnicodeGlyphTableSize = uint64_t(kUnicodeGlyphTableUnits) * 4;
constexpr int32_t kUnicodeDefaultSpaceWidth = 8;
// FindWrapPoint's answer when the whole text fits.
constexpr int32_t kUnicodeNoWrap = -2;

// TextStyle bits.
constexpr uint32_t kUnicodeStyleFont2 = 0x0002;
constexpr uint32_t kUnicodeStyleFont0Mask = 0x0704;  // when 0x0002 is clear; none of 0x0706: font 1
constexpr uint32_t kUnicodeStyleItalicMask = 0x1048;
constexpr uint32_t kUnicodeStyleBoldMask = 0x0B90;
constexpr uint32_t kUnicodeStyleUnderlineMask = 0x10120;
constexpr uint32_t kUnicodeStyleRightAligned = 0x4000;
constexpr uint32_t kUnicodeStyleCentred = 0x8000;

// ---- fonts and state ----------------------------------------------------------------------------

// Maps each font file that the file manager finds (at the very path it found) into its slot and
// sets the loaded flag, even when none was found. Loading again replaces the earlier views.
void UnicodeLoadFonts();
bool UnicodeFontsLoaded();

// font 0..2; a font that is not loaded selects font 0.
void UnicodeSetFont(int32_t font);
int32_t UnicodeGetFont();
// Remembers font and style (one level), sets the style and picks its font.
void UnicodeSetStyle(uint32_t style);
void UnicodeRestoreStyle();
uint32_t UnicodeGetStyle();
bool UnicodeStyleIsRightAligned();
bool UnicodeStyleIsCentred();
bool UnicodeStyleIsItalic();
bool UnicodeStyleIsBold();
bool UnicodeStyleIsUnderlined();

// A value outside 1..20 shows "Unreasonable width of space character."; it is kept either way.
void UnicodeSetSpaceWidth(int32_t pixels);
int32_t UnicodeGetSpaceWidth();
void UnicodeSetCompact(bool on);
bool UnicodeGetCompact();

// ---- glyphs and widths --------------------------------------------------------------------------

struct UnicodeGlyphInfo {
    int32_t xOffset = 0, yOffset = 0, width = 0, height = 0;
};
// The glyph's rows (height rows of (width + 7) / 8 bytes, bit 7 of a row's first byte leftmost)
// or null. The space gives null with width = space width; a missing glyph null and all zeros.
const uint8_t* UnicodeGetGlyph(char16_t unit, UnicodeGlyphInfo* info);
bool UnicodeHasGlyph(char16_t unit);

// Prefix widths count a unit without a glyph as a glyph of width 0; null texts measure 0.
int32_t UnicodeGetCharWidth(char16_t unit);
int32_t UnicodeGetStringWidth(const char16_t* text);
int32_t UnicodeGetWidthOfChars(int32_t count, const char16_t* text);
// From the start up to a space, the end, or a place where a line may break.
int32_t UnicodeGetWordWidth(const char16_t* text);

// ---- single lines -------------------------------------------------------------------------------

struct UnicodeTextInfo {
    int32_t width = 0, height = 0, baseLine = 0;
};

// One line with the pen at `at`, clipped to the target's clip rectangle.
void UnicodeRenderText(const Surface16& target, const char16_t* text, Point at, uint16_t colour);
// The same with units first..last (inclusive, from 0) in the selected colour.
void UnicodeRenderTextSelected(const Surface16& target, const char16_t* text, Point at, uint16_t colour,
                               uint16_t selectedColour, int32_t first, int32_t last);
void UnicodeRenderTextSelectedEntry(const Surface16& target, const char16_t* text, Point at, uint16_t colour,
                                    uint16_t selectedColour, int32_t first, int32_t last);
// Where one line drawn with the pen at `at` can set pixels, in the current font and style: the
// glyphs' boxes, the italic slant, the bold column and the underline (empty when it sets none).
// Lets a caller draw only the part of a large picture that can hold text.
Rect UnicodeTextInk(const char16_t* text, Point at);
// Width of the units that have a glyph (spaces included), height 18. A null text logs an error.
UnicodeTextInfo UnicodeCalcInfo(const char16_t* text);

// Mark-up colours: a colour name at the start of the text, or "#rrggbb" / a decimal number; -1.
int32_t UnicodeParseColor(const char16_t* name);
int32_t UnicodeParseColorNumber(const char16_t* text);

// ---- wrapped text -------------------------------------------------------------------------------

// Index of the last unit of the first line, or kUnicodeNoWrap when the whole text fits.
int32_t UnicodeFindWrapPoint(const char16_t* text, int32_t width);
// Widest line and 18 x lines; false (nothing measured) for a null text.
bool UnicodeCalcInfoWrap(const char16_t* text, int32_t width, UnicodeTextInfo* info);
// Lines at at.y + 18 x line, each at at.x or centred within width.
void UnicodeDrawStringBuf(const Surface16& target, int32_t width, const char16_t* text, Point at, uint16_t colour,
                          bool centre);
void UnicodeDrawStringBufSelected(const Surface16& target, int32_t width, const char16_t* text, Point at,
                                  uint16_t colour, uint16_t selectedColour, int32_t first, int32_t last);
// Where unit n stands in the wrapped text ((0, 0) for a null text).
Point UnicodeGetStringWrapEndXY(int32_t n, const char16_t* text, int32_t width);
// Units from the start whose advances fit strictly within width.
int32_t UnicodeCharsThatFit(const char16_t* text, int32_t width);
// The longest prefix whose wrapped end lies within the box.
int32_t UnicodeCharsThatFitInBox(const char16_t* text, int32_t width, int32_t boxWidth, int32_t boxHeight);

// ---- for tests and fuzzing ----------------------------------------------------------------------

// Use bytes the caller keeps alive, and unchanged, as font `slot` (null empties it); marks the
// fonts loaded. Attach them again after changing them: the glyphs found in them are remembered.
void UnicodeAttachFontForTest(int32_t slot, const uint8_t* data, uint64_t size);
// The path font `slot` was mapped from ("" when none).
const char* UnicodeFontPathForTest(int32_t slot);
// Unmaps everything and restores the state of a fresh start.
void UnicodeResetForTest();
