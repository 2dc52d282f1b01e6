/*
 * Draws glyphs as rows of text and packs them into unicode font files. The ASCII shapes come from
 * a table, the ideographs and Hangul from computed boxes, and all of them pass through
 * GlyphFromRows, which turns '#' into set bits. ForgedUnifontGlyphs gathers the set for one font,
 * and UnifontFile puts the glyphs behind a table of offsets. Fonts 0 and 1 get the same glyphs,
 * while font 2 gets them at double width.
 */
#include "forge/unifont_files.h"

#include <map>
#include <sstream>

#include "core/files/byte_reader.h"
#include "forge/forge.h"

namespace forge {
namespace {

// One slot for each value a 16-bit unit can take, so indexing the table by a unit cannot run past
// its end.
constexpr uint32_t kTableUnits = 65536;

// The forge's own ASCII font: capitals and digits stand on rows 5-11 below the pen (the base
// line is row 12), small letters start at row 7, descenders reach row 13, so the underline at
// row 14 stays clear of every glyph. Rows are separated by spaces.
struct AsciiShape {
    char c;
    // Rows from the pen down to the first drawn row: '.' has offset 11 and a single row, so its
    // dot lies on row 11.
    int8_t yOffset;
    // A blank row inside a glyph must be spelled with dots, as in '!' and 'i', because the split
    // at white space would swallow an empty one and pull the lower rows up.
    const char* rows;
};
// Space has no shape here, so ForgedUnifontGlyphs yields no glyph for it and its offset in the
// file stays 0.
constexpr AsciiShape kAscii[] = {
    {'!', 5, "# # # # # . #"},
    {'"', 5, "#.# #.#"},
    {'#', 5, ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#."},
    {'$', 5, "..#.. .#### #.#.. .###. ..#.# ####. ..#.."},
    {'%', 5, "##... ##..# ...#. ..#.. .#... #..## ...##"},
    {'&', 5, ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#"},
    {'\'', 5, "# #"},
    {'(', 5, "..# .#. #.. #.. #.. .#. ..#"},
    {')', 5, "#.. .#. ..# ..# ..# .#. #.."},
    {'*', 6, "..#.. #.#.# .###. #.#.# ..#.."},
    {'+', 7, "..#.. ..#.. ##### ..#.. ..#.."},
    {',', 10, ".# .# #."},
    {'-', 9, "####"},
    {'.', 11, "#"},
    {'/', 5, "....# ...#. ...#. ..#.. .#... .#... #...."},
    {'0', 5, ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1', 5, ".#. ##. .#. .#. .#. .#. ###"},
    {'2', 5, ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3', 5, "####. ....# ....# .###. ....# ....# ####."},
    {'4', 5, "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5', 5, "##### #.... ####. ....# ....# #...# .###."},
    {'6', 5, ".###. #.... #.... ####. #...# #...# .###."},
    {'7', 5, "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8', 5, ".###. #...# #...# .###. #...# #...# .###."},
    {'9', 5, ".###. #...# #...# .#### ....# ....# .###."},
    {':', 7, "# . . . #"},
    {';', 7, ".# .. .. .# #."},
    {'<', 5, "...# ..#. .#.. #... .#.. ..#. ...#"},
    {'=', 8, "#### .... ####"},
    {'>', 5, "#... .#.. ..#. ...# ..#. .#.. #..."},
    {'?', 5, ".###. #...# ....# ...#. ..#.. ..... ..#.."},
    {'@', 5, ".###. #...# #.### #.#.# #.##. #.... .####"},
    {'A', 5, ".###. #...# #...# ##### #...# #...# #...#"},
    {'B', 5, "####. #...# #...# ####. #...# #...# ####."},
    {'C', 5, ".###. #...# #.... #.... #.... #...# .###."},
    {'D', 5, "####. #...# #...# #...# #...# #...# ####."},
    {'E', 5, "##### #.... #.... ####. #.... #.... #####"},
    {'F', 5, "##### #.... #.... ####. #.... #.... #...."},
    {'G', 5, ".###. #...# #.... #.### #...# #...# .####"},
    {'H', 5, "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', 5, "### .#. .#. .#. .#. .#. ###"},
    {'J', 5, "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', 5, "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L', 5, "#.... #.... #.... #.... #.... #.... #####"},
    {'M', 5, "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N', 5, "#...# ##..# #.#.# #..## #...# #...# #...#"},
    {'O', 5, ".###. #...# #...# #...# #...# #...# .###."},
    {'P', 5, "####. #...# #...# ####. #.... #.... #...."},
    {'Q', 5, ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', 5, "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', 5, ".#### #.... #.... .###. ....# ....# ####."},
    {'T', 5, "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', 5, "#...# #...# #...# #...# #...# #...# .###."},
    {'V', 5, "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', 5, "#...# #...# #...# #.#.# #.#.# ##.## #...#"},
    {'X', 5, "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', 5, "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', 5, "##### ....# ...#. ..#.. .#... #.... #####"},
    {'[', 5, "## #. #. #. #. #. ##"},
    {'\\', 5, "#.... .#... .#... ..#.. ...#. ...#. ....#"},
    {']', 5, "## .# .# .# .# .# ##"},
    {'^', 5, "..#.. .#.#. #...#"},
    {'_', 13, "#####"},
    {'`', 5, "#. .#"},
    {'a', 7, ".###. ....# .#### #...# .####"},
    {'b', 5, "#.... #.... ####. #...# #...# #...# ####."},
    {'c', 7, ".### #... #... #... .###"},
    {'d', 5, "....# ....# .#### #...# #...# #...# .####"},
    {'e', 7, ".###. #...# ##### #.... .###."},
    {'f', 5, "..## .#.. #### .#.. .#.. .#.. .#.."},
    {'g', 7, ".#### #...# #...# .#### ....# ....# .###."},
    {'h', 5, "#.... #.... ####. #...# #...# #...# #...#"},
    {'i', 5, "# . # # # # #"},
    {'j', 5, "..# ... ..# ..# ..# ..# ..# #.# .#."},
    {'k', 5, "#... #... #..# #.#. ##.. #.#. #..#"},
    {'l', 5, "##. .#. .#. .#. .#. .#. ###"},
    {'m', 7, "##.#. #.#.# #.#.# #.#.# #.#.#"},
    {'n', 7, "####. #...# #...# #...# #...#"},
    {'o', 7, ".###. #...# #...# #...# .###."},
    {'p', 7, "####. #...# #...# ####. #.... #.... #...."},
    {'q', 7, ".#### #...# #...# .#### ....# ....# ....#"},
    {'r', 7, "#.## ##.. #... #... #..."},
    {'s', 7, ".### #... .##. ...# ###."},
    {'t', 5, ".#.. .#.. #### .#.. .#.. .#.. ..##"},
    {'u', 7, "#...# #...# #...# #...# .####"},
    {'v', 7, "#...# #...# #...# .#.#. ..#.."},
    {'w', 7, "#...# #...# #.#.# #.#.# .#.#."},
    {'x', 7, "#...# .#.#. ..#.. .#.#. #...#"},
    {'y', 7, "#...# #...# #...# .#### ....# ....# .###."},
    {'z', 7, "##### ...#. ..#.. .#... #####"},
    {'{', 5, "..# .#. .#. #.. .#. .#. ..#"},
    {'|', 4, "# # # # # # # # #"},
    {'}', 5, "#.. .#. .#. ..# .#. .#. #.."},
    {'~', 8, ".#.# #.#."},
};

std::vector<std::string> SplitRows(const char* rows) {
    std::vector<std::string> out;
    std::istringstream in(rows);
    for (std::string row; in >> row;) out.push_back(row);
    return out;
}

// A 12 x 12 box on rows 1-12 with an inner pattern of its own per unit: ideographs get bars,
// Hangul a ring, so that a CJK line and a Hangul line look different.
ForgedGlyph PlaceholderBox(char16_t unit, bool hangul) {
    std::vector<std::string> rows(12, std::string(12, '.'));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool edge = x == 0 || y == 0 || x == 11 || y == 11;
            bool inner = false;
            if (hangul) {
                // Distances from the centre are doubled to stay whole, as the centre of 12 pixels
                // lies between pixels 5 and 6. The bounds 25 and 49 thus mean radii of 2.5 to 3.5
                // pixels: at y = 5, x = 8 gives 25 + 1 = 26 and is lit, x = 9 gives 49 + 1 = 50
                // and is not.
                const int dx = 2 * x - 11, dy = 2 * y - 11, d = dx * dx + dy * dy;
                inner = d >= 25 && d <= 49;
            } else {
                // The unit picks the horizontal bars and one upright, kept a pixel clear of the
                // edge. For 0x4E00, unit & 7 is 0, so the bars fall on rows 4 and 8, and unit % 7
                // is 4, so the upright is column 6.
                inner = x > 1 && x < 10 && y > 1 && y < 10 && ((y * 3 + (unit & 7)) % 4 == 0 || x == 2 + (unit % 7));
            }
            if (edge || inner) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
        }
    return GlyphFromRows(unit, 0, 1, rows);
}

// Each column twice, for the wide font 2.
ForgedGlyph Widened(const ForgedGlyph& g) {
    std::vector<std::string> rows;
    // Must round the same way as GlyphFromRows, which packed these rows; otherwise the reads slip
    // from the second row on.
    const size_t rowBytes = size_t(g.width + 7) / 8;
    for (int y = 0; y < g.height; ++y) {
        std::string row;
        for (int x = 0; x < g.width; ++x) {
            // The leftmost pixel is the highest bit: x = 9 is mask 0x40 of the row's second byte.
            const bool lit = g.rows[size_t(y) * rowBytes + size_t(x / 8)] & (0x80 >> (x % 8));
            row += lit ? "##" : "..";
        }
        rows.push_back(row);
    }
    // Only the drawn columns double. The offsets are passed on as they are, so the opening bracket
    // 0x300C still starts 4 columns in while its width grows from 5 to 10.
    return GlyphFromRows(g.unit, g.xOffset, g.yOffset, rows);
}

}  // namespace

const std::vector<char16_t> kForgedCjkUnits = {0x4E00, 0x4E8C, 0x4E09, 0x65E5, 0x672C, 0x8A9E, 0x6587, 0x5B57};
const std::vector<char16_t> kForgedHangulUnits = {0xAC00, 0xD55C, 0xAE00, 0xAD6D, 0xC5B4};
// ForgedUnifontGlyphs draws these four by hand instead of looping over the list, so a unit added
// here gets no glyph until a shape is added there as well.
const std::vector<char16_t> kForgedCjkPunctuation = {0x3001, 0x3002, 0x300C, 0x300D};

ForgedGlyph GlyphFromRows(char16_t unit, int8_t xOffset, int8_t yOffset, const std::vector<std::string>& rows) {
    ForgedGlyph g;
    g.unit = unit;
    g.xOffset = xOffset;
    g.yOffset = yOffset;
    g.height = static_cast<int8_t>(rows.size());
    // The first row sets the width for all: longer rows are cut to it and shorter ones end in
    // blank pixels. Width and height are stored in signed bytes, so neither may exceed 127.
    g.width = static_cast<int8_t>(rows.empty() ? 0 : rows[0].size());
    // Each row starts on a fresh byte: a width of 5 takes one byte a row, a width of 12 takes two.
    const size_t rowBytes = size_t(g.width + 7) / 8;
    // Starting from zero, only the '#' pixels need writing: the row ".#.#." sets 0x40 and 0x10 and
    // becomes 0x50.
    g.rows.assign(rowBytes * rows.size(), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size() && x < size_t(g.width); ++x)
            if (rows[y][x] == '#') g.rows[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return g;
}

std::vector<ForgedGlyph> ForgedUnifontGlyphs(int font) {
    std::vector<ForgedGlyph> glyphs;
    for (const AsciiShape& s : kAscii) glyphs.push_back(GlyphFromRows(char16_t(s.c), 0, s.yOffset, SplitRows(s.rows)));
    for (char16_t u : kForgedCjkUnits) glyphs.push_back(PlaceholderBox(u, false));
    for (char16_t u : kForgedHangulUnits) glyphs.push_back(PlaceholderBox(u, true));
    // Ideographic comma and full stop sit low at the left; the corner brackets open and close.
    glyphs.push_back(GlyphFromRows(0x3001, 1, 9, {"#..", ".#.", "..#"}));
    glyphs.push_back(GlyphFromRows(0x3002, 1, 9, {".#.", "#.#", ".#."}));
    glyphs.push_back(GlyphFromRows(0x300C, 4, 1, {"#####", "#....", "#....", "#....", "#....", "#....", "#...."}));
    glyphs.push_back(GlyphFromRows(0x300D, 2, 6, {"....#", "....#", "....#", "....#", "....#", "....#", "#####"}));
    // Widening comes last so that it reaches the boxes and the punctuation as well as the ASCII
    // shapes.
    if (font == 2)
        for (ForgedGlyph& g : glyphs) g = Widened(g);
    return glyphs;
}

std::vector<uint8_t> UnifontFile(const std::vector<ForgedGlyph>& glyphs) {
    // A later glyph replaces an earlier one of the same unit, so a caller can override a shape by
    // appending its own. The map holds pointers into the caller's list and sorts the glyphs by
    // unit.
    std::map<char16_t, const ForgedGlyph*> byUnit;
    for (const ForgedGlyph& g : glyphs) byUnit[g.unit] = &g;
    // Units without a glyph keep offset 0, which no glyph can have, since the table itself fills
    // the start of the file.
    std::vector<uint32_t> offsets(kTableUnits, 0);
    ByteWriter body;
    // Offsets count from the start of the file, so the first glyph lies at 65536 * 4 = 262144. If
    // that is '!', with 4 header bytes and 7 rows of one byte, the next glyph starts at 262155.
    uint32_t at = kTableUnits * 4;
    for (const auto& [unit, g] : byUnit) {
        // Taken before the glyph's bytes are appended, so that it points at the first header byte.
        offsets[unit] = at + static_cast<uint32_t>(body.size());
        body.u8(static_cast<uint8_t>(g->xOffset));
        body.u8(static_cast<uint8_t>(g->yOffset));
        body.u8(static_cast<uint8_t>(g->width));
        body.u8(static_cast<uint8_t>(g->height));
        // No length is stored, so the rows must hold exactly the height times the bytes per row
        // that the width implies.
        body.bytes(g->rows.data(), g->rows.size());
    }
    ByteWriter w;
    // The offsets are complete only once every glyph has been laid out, yet they come first in the
    // file, hence the separate body buffer.
    for (uint32_t o : offsets) w.u32le(o);
    w.bytes(body.buffer().data(), body.buffer().size());
    return w.take();
}

bool WriteUnifontFiles(const std::string& dir, std::string* error) {
    const char* const names[] = {"unifont.mul", "unifont1.mul", "unifont2.mul"};
    // The index chooses both the file name and the glyph set, so the order of the names matters:
    // the third file gets the wide glyphs. A failed write ends the loop and leaves the earlier
    // files in place.
    for (int font = 0; font < 3; ++font)
        if (!WriteFile(Join(dir, names[font]), UnifontFile(ForgedUnifontGlyphs(font)), error)) return false;
    return true;
}

}  // namespace forge
