// The 25 bitmap fonts of "fonts.mul" and the drawing and measuring of 8-bit text with them: one
// line, word-wrapped text within a width, one line cut with three dots, and the measurements that
// layout needs. Font numbers come from servers too, so every call treats a number outside 0..24
// or an empty slot as "no font": measuring gives 0, drawing logs once per number and draws nothing.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/gfx/bitmap16.h"
#include "core/gfx/geometry.h"

class ByteReader;

// One font: a ready 16-bit picture per character 32..255, so that drawing a character is a clipped
// row copy through a span handler. The widths, heights and descents are also kept apart, so that
// measuring touches only them.
class CFont {
  public:
    static constexpr int32_t kFirstChar = 32;
    static constexpr int32_t kGlyphCount = 224;  // characters 32..255

    CFont();
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Reads the 224 glyph records (width, height, descent bytes, then width x height pixels, rows
    // top-down). False, with the font left without glyphs, when the bytes end inside a record.
    bool Read(ByteReader& bytes);

    // Draws character ch with its base row at p.y + descent and its left column at p.x; the whole
    // glyph must fit between the clip's left and right edges. Returns the advance drawn, 0 when
    // nothing was drawn. Hue 0 is "not hued"; any other value is a hue number.
    int32_t DrawChar(Point p, int32_t hue, int32_t ch, const Surface16& target) const;

    bool HasGlyph(int32_t ch) const { return ch >= kFirstChar && ch <= 255 && width_[ch - kFirstChar] > 0; }
    int32_t Width(int32_t ch) const { return ch >= kFirstChar && ch <= 255 ? width_[ch - kFirstChar] : 0; }
    int32_t Height(int32_t ch) const { return ch >= kFirstChar && ch <= 255 ? height_[ch - kFirstChar] : 0; }
    int32_t Descent(int32_t ch) const { return ch >= kFirstChar && ch <= 255 ? descent_[ch - kFirstChar] : 0; }
    const Bitmap16* Glyph(int32_t ch) const {
        return ch >= kFirstChar && ch <= 255 ? glyphs_[ch - kFirstChar].get() : nullptr;
    }

    uint32_t hueMode = 0;  // 0: every pixel takes the hue; otherwise only the grey ones

  private:
    std::array<std::unique_ptr<Bitmap16>, kGlyphCount> glyphs_;
    std::array<uint8_t, kGlyphCount> width_{};
    std::array<uint8_t, kGlyphCount> height_{};
    std::array<int32_t, kGlyphCount> descent_{};
};

namespace FontManager {

constexpr int32_t kFontCount = 25;
// The wrapping and cutting operations work on a copy of at most this many characters.
constexpr int32_t kMaxTextLength = 255;
constexpr int32_t kMaxUnicodeLength = 256;
// A continuation line is its indent plus the rest of the copy; both together stay within this.
constexpr int32_t kWrapBufferLength = 511;

struct LineInfo {
    Size size;  // width: sum of the advances; height: ascent + the deepest descent
    int32_t baseLine = 0;  // rows from the line's top to the row the glyphs stand on
};

struct WrapInfo {
    int32_t widestLine = 0;
    int32_t totalHeight = 0;
    int32_t firstBaseLine = 0;  // of the first line with a non-zero base line
};

// Logs, empties the table, loads "fonts.mul" (fatal only when the file is missing), sets the hue
// modes, and becomes the patcher of fonts in the patch data.
void startup();
// Deletes every font and forgets the patcher.
void shutdown();
// Reads "fonts.mul" through the file manager into the table.
void LoadFonts();
// Fills the table from the bytes of a fonts file: a slot flag byte, then a font unless it is 0.
// Reading stops at the end of the bytes; slots after it stay empty. Returns the fonts loaded.
int32_t LoadFontsFromBytes(const uint8_t* data, size_t size);
// The patcher of one font: the glyph records replace the font of that slot, which keeps its hue
// mode. Short records leave the old font.
void PatchFont(int record, ByteReader& bytes);

// The font of a number, or null when there is none.
const CFont* Font(int64_t font);
bool IsFontLoaded(int64_t font);
bool HasGlyph(int64_t font, int32_t ch);
int32_t GetCharWidth(int64_t font, int32_t ch);
// The sum of the widths of the first count characters (fewer when the text ends first).
int32_t GetStringWidth(int64_t font, int32_t count, const char* text);

// One line from p, stopping at the first character that draws nothing (a control character, a
// missing glyph, or one that would cross the clip's right edge). 1, or 0 without a font.
int32_t DrawString(Point p, int64_t font, int32_t hue, const char* text, const Surface16& target);
// Word-wrapped within width, p.y the top of the first line; continuation lines are indented by
// indent space widths; lineHeight 0 advances by each line's own height. Returns the height drawn.
int32_t DrawstringBuf(Point p, int64_t font, int32_t hue, const char* text, int32_t width, const Surface16& target,
                      int32_t indent, int32_t lineHeight, bool centre);
// One line cut with three dots when it would pass the clip's right edge. 1, or 0 without a font.
int32_t DrawStringBufEllips(Point p, int64_t font, int32_t hue, const char* text, const Surface16& target);
// The same for UTF-16 text drawn with the 8-bit font: units above 255 draw nothing.
int32_t DrawUnicodeStringBufEllips(Point p, int64_t font, int32_t hue, const char16_t* text, const Surface16& target);

// Size and base line of one line (characters below 32 are ignored); nothing without a font.
std::optional<LineInfo> CalcInfo(int64_t font, const char* text);
// The wrapped text's widest line, total height and first base line; nothing without a font or text.
std::optional<WrapInfo> CalcInfoWrap(int64_t font, const char* text, int32_t width, int32_t indent);
// Index of the last character of the first line, or -1 when the whole text fits.
int32_t FindWrapPoint(int64_t font, const char* text, int32_t width);
// Where the character at index count stands in the text wrapped within width; (0, 0) without a
// font or text.
Point GetStringWrapEndXY(int64_t font, int32_t count, const char* text, int32_t width);
// Leading characters that fit the width (each strictly narrower than the width still free).
int32_t CharsThatFit(int64_t font, const char* text, int32_t width);
// Length of the longest prefix whose wrapped end lies inside the box.
int32_t CharsThatFitInBox(int64_t font, const char* text, int32_t width, Size box);

// For tests: a font put into a slot directly (null empties it), and forgetting the missing-font log.
void SetFontForTest(int32_t slot, std::unique_ptr<CFont> font);
void ResetForTest();

}  // namespace FontManager
