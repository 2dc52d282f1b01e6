/*
 * Maps the Unicode font files, finds the bitmap of a UTF-16 unit in them, and measures, wraps and
 * draws text on a 16-bit surface. Fonts, style, spacing and the current font live in g_state, and
 * the fonts load on first need. FindGlyph is the one way to a glyph's bytes, for measuring and
 * drawing alike. Wrapped text goes through WalkLines, which cuts the text with FindWrap and hands
 * each line to a visitor that measures or draws it. Font, style, space width and compact mode must
 * be the same when a text is measured and when it is drawn, or the two disagree.
 */
#include "core/gfx/unicode_font.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/app/mv_report.h"
#include "core/app/no_coverage.h"
#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"
#include "core/files/mmf.h"
#include "core/text/unicode.h"
#include "platform/message_box.h"

namespace {

constexpr char16_t kSpace = 0x20;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kCarriageReturn = 13;

// A glyph's bitmap and placement. rows points into the font's bytes and is not owned, so it is
// valid only while the slot keeps them. Each row is one bit per pixel, padded to whole bytes.
struct Glyph {
    const uint8_t* rows = nullptr;
    int32_t xOffset = 0, yOffset = 0, width = 0, height = 0;
};

// A glyph found and checked in a slot's bytes, which do not change while they are in the slot.
struct KnownGlyph {
    // Tells an unused entry from a remembered unit 0, as unit is 0 in both.
    bool known = false;
    char16_t unit = 0;
    Glyph glyph;
};
constexpr size_t kKnownGlyphs = 256;  // by the unit's low byte

// One font. data points into map's view, or into the caller's memory for an attached font, where
// map stays null; a null data means the font is absent. The remembered glyphs point into the same
// bytes, so the whole slot is replaced at once and never data alone.
struct FontSlot {
    std::unique_ptr<CMMF> map;
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    std::string path;
    std::vector<bool> reported;  // units whose bad glyph was logged already
    std::array<KnownGlyph, kKnownGlyphs> known{};
};

struct EngineState {
    FontSlot fonts[kUnicodeFontCount];
    // Set after a search even when no file was found, so the search is not repeated on every call.
    bool loaded = false;
    int32_t font = 1;
    uint32_t style = 0;
    // One level of undo for UnicodeSetStyle, not a stack.
    int32_t previousFont = 1;
    uint32_t previousStyle = 0;
    int32_t spaceWidth = kUnicodeDefaultSpaceWidth;
    bool compact = false;
};

EngineState g_state;

void EnsureLoaded() {
    if (!g_state.loaded) UnicodeLoadFonts();
}

bool IsLoaded(int32_t font) { return font >= 0 && font < kUnicodeFontCount && g_state.fonts[font].data; }
bool AnyLoaded() { return IsLoaded(0) || IsLoaded(1) || IsLoaded(2); }
// Slot 0 is the fallback even when it is empty itself. The result is always a valid index, which
// is what FindGlyph relies on; it checks the slot's data separately.
int32_t LoadedOrZero(int32_t font) { return IsLoaded(font) ? font : 0; }

int32_t FontForStyle(uint32_t style) {
    // Font 2 wins when a style carries both kinds of font bits; a style with neither gets font 1.
    if (style & kUnicodeStyleFont2) return 2;
    if (style & kUnicodeStyleFont0Mask) return 0;
    return 1;
}

bool Italic() { return (g_state.style & kUnicodeStyleItalicMask) != 0; }
bool Bold() { return (g_state.style & kUnicodeStyleBoldMask) != 0; }
bool Underlined() { return (g_state.style & kUnicodeStyleUnderlineMask) != 0; }

void ReportBadGlyph(FontSlot& f, char16_t unit, const char* why) {
    // The list is allocated at the first bad glyph, so a font without any costs nothing. Each unit
    // is logged once per slot; otherwise a text redrawn every frame would flood the log.
    if (f.reported.empty()) f.reported.assign(kUnicodeGlyphTableUnits, false);
    if (f.reported[unit]) return;
    f.reported[unit] = true;
    MVReport::error("UnicodeFont: glyph 0x%04X of '%s' %s; drawn as missing.\n", static_cast<unsigned>(unit),
                    f.path.empty() ? "(attached)" : f.path.c_str(), why);
}

// The glyph of a unit in the current font, checked against the file: its table entry, header
// and every row byte must lie inside the view. A glyph that passed is remembered in the slot (a
// unit without one is looked up, and reported, as before each time).
bool FindGlyph(char16_t unit, Glyph& g) {
    EnsureLoaded();
    FontSlot& f = g_state.fonts[g_state.font];
    if (!f.data) return false;
    // Units with the same low byte share an entry: 0x0041 and 0x0141 both use 0x41, and the later
    // one replaces the earlier. Hence the compare with the full unit before a hit is accepted.
    KnownGlyph& known = f.known[unit % kKnownGlyphs];
    if (known.known && known.unit == unit) {
        g = known.glyph;
        return true;
    }
    ByteReader r(f.data, static_cast<size_t>(f.size));
    // The file starts with one 32-bit little-endian offset per unit, so unit 0x41 has its entry at
    // 0x104.
    if (!r.seek(uint64_t(unit) * 4)) return false;
    const uint32_t offset = r.u32le();
    // An offset of 0 means that the font has no such glyph. This and an entry past the end of a
    // short file are ordinary cases and are not logged.
    if (r.error() || offset == 0) return false;
    if (!r.seek(offset) || !r.has(4)) {
        ReportBadGlyph(f, unit, "starts outside the file");
        return false;
    }
    // Four signed bytes: the offsets may be negative, the sizes may not. g is filled before the
    // last checks, so after a false return its contents must not be used.
    g.xOffset = r.s8();
    g.yOffset = r.s8();
    g.width = r.s8();
    g.height = r.s8();
    if (g.width < 0 || g.height < 0) {
        ReportBadGlyph(f, unit, "has a negative size");
        return false;
    }
    // Rounds up to whole bytes: a width of 9 takes 2 bytes a row. Sizes are at most 127, so the
    // product below stays small.
    const uint64_t rowBytes = uint64_t(g.width + 7) / 8;
    g.rows = r.peek(static_cast<size_t>(rowBytes * uint64_t(g.height)));
    if (!g.rows) {
        ReportBadGlyph(f, unit, "has rows past the end of the file");
        return false;
    }
    // Stored only once every check has passed; a later hit returns the glyph without checking
    // again.
    known = {true, unit, g};
    return true;
}

// Extra pixels per glyph for the current style, from -1 (compact alone) to 2 (italic and bold).
// Spaces do not get them.
int32_t StyleExtras() { return (g_state.compact ? -1 : 0) + (Italic() ? 1 : 0) + (Bold() ? 1 : 0); }

// The advance of the line measurements and the renderer: a unit without a glyph takes no room.
int32_t LineAdvance(char16_t unit) {
    if (unit == kSpace) return g_state.spaceWidth;
    Glyph g;
    if (!FindGlyph(unit, g)) return 0;
    // The glyph's own offset and width, one column of gap, then the style: offset 1, width 6 and
    // bold give 9. RenderLine and UnicodeTextInk repeat this sum, so a change here must be made
    // there too.
    return g.xOffset + g.width + 1 + StyleExtras();
}

// The advance of the prefix widths: a unit without a glyph counts as a glyph of width 0.
int32_t CharAdvance(char16_t unit) {
    if (unit == kSpace) return g_state.spaceWidth;
    Glyph g;
    // This is the only difference from LineAdvance. Caret positions and prefix widths therefore
    // move past a missing glyph by 1 plus the extras, while drawing does not move at all.
    if (!FindGlyph(unit, g)) return 1 + StyleExtras();
    return g.xOffset + g.width + 1 + StyleExtras();
}

int64_t LineWidth(const char16_t* s, size_t len) {
    // Summed in 64 bits so that a long text cannot overflow; the public functions clamp the
    // result.
    int64_t w = 0;
    for (size_t i = 0; i < len; ++i) w += LineAdvance(s[i]);
    return w;
}

int64_t PrefixWidth(const char16_t* s, size_t len) {
    int64_t w = 0;
    for (size_t i = 0; i < len; ++i) w += CharAdvance(s[i]);
    return w;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

void UnderlineRun(const Surface16& t, int64_t x0, int64_t x1, int64_t row, uint16_t colour) {
    const Rect& c = t.clip;
    if (row < c.top || row >= c.bottom) return;
    // x1 is the last column, inclusive, while the clip's right edge is exclusive, hence the - 1. A
    // run wholly outside the clip leaves from above to and draws nothing.
    const int64_t from = std::max<int64_t>(x0, c.left), to = std::min<int64_t>(x1, int64_t(c.right) - 1);
    uint16_t* p = t.row(static_cast<int32_t>(row));
    for (int64_t x = from; x <= to; ++x) p[x] = colour;
}

// Draws the set bits of one glyph inside the target's clip. Clipping is split: rows and unshifted
// columns are cut before the pixel loop, while the right edge is tested again per pixel because
// italic and bold move pixels right. Nothing moves them left, so the left edge needs no second
// test.
MV_NO_COVERAGE void DrawGlyph(const Surface16& t, const Glyph& g, int64_t penX, int64_t penY, uint16_t colour, bool italic, bool bold,
               bool compact) {
    const Rect& c = t.clip;
    const int64_t gx = penX + g.xOffset, gy = penY + g.yOffset;
    const size_t rowBytes = size_t(g.width + 7) / 8;
    // Columns of the glyph that can land inside the clip before any italic shift.
    const int64_t colFrom = std::max<int64_t>(0, c.left - gx);
    const int64_t colTo = std::min<int64_t>(g.width, int64_t(c.right) - gx);
    if (colFrom >= colTo) return;
    for (int32_t r = 0; r < g.height; ++r) {
        const int64_t row = gy + r;
        if (row < c.top || row >= c.bottom) continue;
        const uint8_t* bits = g.rows + size_t(r) * rowBytes;
        uint16_t* dst = t.row(static_cast<int32_t>(row));
        // Slants the glyph one pixel for every two rows, with the bottom row in place: at a height
        // of 9 the top row moves by 4.
        const int64_t shift = italic ? (g.height - 1 - r) / 2 : 0;
        // In compact mode the first pixel drawn in each row gets half the colour, which softens
        // the edge where glyphs stand one pixel closer. Pixels cut by the clip do not count as the
        // first.
        bool halveNext = compact;
        for (int64_t col = colFrom; col < colTo; ++col) {
            // The highest bit of a byte is its leftmost pixel: column 10 is bit 0x20 of the second
            // byte.
            if (!(bits[col >> 3] & (0x80u >> (col & 7)))) continue;
            const int64_t x = gx + col + shift;
            if (x >= c.right) continue;
            uint16_t pixel = colour;
            if (halveNext) {
                // The mask removes the bit that each channel's shift drops into its neighbour:
                // 0x7FFF becomes 0x3DEF, 15 in each channel.
                pixel = static_cast<uint16_t>((colour >> 1) & 0x3DEF);
                halveNext = false;
            }
            dst[x] = pixel;
            // Bold repeats the pixel one column to the right. When the next column is set as well,
            // its own pixel overwrites the copy.
            if (bold && x + 1 < c.right) dst[x + 1] = pixel;
        }
    }
}

// One line of len units; units first..last take the selected colour.
void RenderLine(const Surface16& t, const char16_t* s, size_t len, int64_t x, int64_t y, uint16_t colour,
                uint16_t selectedColour, int64_t first, int64_t last) {
    // Tested before anything is read, so a null text or an unusable target draws nothing.
    if (!s || !t.valid() || t.clip.empty()) return;
    EnsureLoaded();
    if (!AnyLoaded()) return;
    const bool italic = Italic(), bold = Bold(), underline = Underlined(), compact = g_state.compact;
    const int32_t extras = StyleExtras();
    for (size_t i = 0; i < len; ++i) {
        const int64_t index = static_cast<int64_t>(i);
        // Both ends are inclusive. A first above last selects nothing; plain drawing passes 1 and
        // 0 for that reason.
        const uint16_t c = index >= first && index <= last ? selectedColour : colour;
        const char16_t unit = s[i];
        if (unit == kSpace) {
            if (underline) UnderlineRun(t, x, x + g_state.spaceWidth - 1, y + kUnicodeUnderlineRow, c);
            x += g_state.spaceWidth;
            continue;
        }
        Glyph g;
        // A missing glyph leaves the pen where it is, as LineAdvance counts 0 for it. Line feeds
        // are not treated specially here.
        if (!FindGlyph(unit, g)) continue;
        DrawGlyph(t, g, x, y, c, italic, bold, compact);
        const int64_t next = x + g.xOffset + g.width + 1 + extras;
        // The underline runs to just before the next pen position, gap included, so the pieces
        // under neighbouring glyphs join up.
        if (underline) UnderlineRun(t, x, next - 1, y + kUnicodeUnderlineRow, c);
        x = next;
    }
}

bool IsSeparator(char16_t u) { return u == kSpace || u == kLineFeed || u == kCarriageReturn; }

// The last unit of the first line of s at width (kUnicodeNoWrap: all of it fits); lineWidth, when
// given, gets that line's width in pixels, or -1 where the search did not measure it.
int32_t FindWrap(const char16_t* s, size_t len, int32_t width, int64_t* lineWidth = nullptr) {
    int64_t sum = 0, sumAtBreak = 0;
    int32_t breakPoint = 0;
    bool haveBreak = false;
    auto done = [lineWidth](int32_t at, int64_t measured) {
        if (lineWidth) *lineWidth = measured;
        return at;
    };
    for (size_t i = 0; i < len; ++i) {
        // The index is returned as 32 bits, so it is capped rather than allowed to turn negative.
        const int32_t j = static_cast<int32_t>(std::min<size_t>(i, INT32_MAX));
        const char16_t u = s[i];
        // A break before unit j makes j - 1 the line's last unit. It is recorded before j's
        // advance is added, so a space that itself overflows still ends the line in front of it. j
        // must be above 1, so a break right after the first unit is not recorded.
        if (j > 1 && (u == kSpace || UnicodeCanBreakBetween(s[i - 1], u))) {
            breakPoint = j - 1;
            haveBreak = true;
            sumAtBreak = sum;  // units 0 to the break point
        }
        // A line feed or carriage return ends the line at the unit before it; at unit 0 that is
        // -1, an empty line.
        if (u == kLineFeed || u == kCarriageReturn) return done(j - 1, sum);
        const int32_t advance = LineAdvance(u);
        sum += advance;
        if (sum > width) {
            // Goes back to the last break, else cuts inside the word before the unit that
            // overflowed. With every advance 10, a width of 50 and the space as the only break,
            // "AB CDEFG" overflows at E with 60; the break recorded at the space gives unit 1 and
            // a width of 20.
            if (haveBreak) return done(breakPoint, sumAtBreak);
            // A first unit wider than the width counts as fitting.
            return j > 0 ? done(j - 1, sum - advance) : done(kUnicodeNoWrap, -1);
        }
    }
    return done(kUnicodeNoWrap, sum);
}

// One wrapped line as a span of the text. length excludes the separator, so the next line starts
// at start + length + separator.
struct Line {
    size_t start = 0, length = 0;
    int64_t width = 0;  // in pixels
    size_t separator = 0;  // 1 when the unit after the line is skipped
    int64_t index = 0;
    bool last = false;
};

// Calls visit(line) for each wrapped line until it returns false. Lines are spans of the text,
// so no line can be too long for a buffer; each step consumes at least one unit.
template <typename Visit>
void WalkLines(const char16_t* text, size_t len, int32_t width, Visit&& visit) {
    Line line;
    for (;;) {
        const int32_t d = FindWrap(text + line.start, len - line.start, width, &line.width);
        if (d == kUnicodeNoWrap) {
            line.length = len - line.start;
            // FindWrap gives -1 when the first unit alone is too wide; the whole rest then becomes
            // one line and is measured here.
            if (line.width < 0) line.width = LineWidth(text + line.start, line.length);
            line.separator = 0;
            line.last = true;
            visit(line);
            return;
        }
        line.length = static_cast<size_t>(d + 1);
        const size_t after = line.start + line.length;
        // Only one separator is skipped, so of two spaces at a break the second starts the next
        // line. A cut inside a word skips nothing.
        line.separator = after < len && IsSeparator(text[after]) ? 1 : 0;
        if (!visit(line)) return;
        // This may equal len. The next pass then sees an empty rest and visits it as the last
        // line, so a text ending in a line feed has an empty line after it. An empty text likewise
        // gives one line.
        line.start = after + line.separator;
        ++line.index;
    }
}

// Where each unit n (0..len) stands in the wrapped text.
std::vector<Point> WrappedPositions(const char16_t* text, size_t len, int32_t width) {
    // One entry more than there are units: the last is the position after the text.
    std::vector<Point> at(len + 1);
    WalkLines(text, len, width, [&](const Line& line) {
        const int32_t y = Clamp32(line.index * kUnicodeLineHeight);
        // Each line also fills its separator's entry, and the last line the entry at len. As the
        // lines follow each other without gaps, every entry is written.
        const size_t count = line.last ? len - line.start + 1 : line.length + line.separator;
        int64_t x = 0;
        for (size_t k = 0; k < count; ++k) {
            at[line.start + k] = {Clamp32(x), y};
            if (k < line.length) x += CharAdvance(text[line.start + k]);
        }
        return true;
    });
    return at;
}

bool StartsWithNoCase(const char16_t* text, const char* name) {
    for (; *name; ++name, ++text) {
        char16_t u = *text;
        if (u >= 'a' && u <= 'z') u = static_cast<char16_t>(u - 32);
        // name must be in upper case, since only the text is folded. The text's terminating zero
        // never matches a letter, so the loop stops there and does not read beyond a short text.
        if (u != static_cast<unsigned char>(*name)) return false;
    }
    return true;
}

}  // namespace

// ---- fonts and state ----------------------------------------------------------------------------

void UnicodeLoadFonts() {
    for (int32_t i = 0; i < kUnicodeFontCount; ++i) {
        FontSlot& slot = g_state.fonts[i];
        // Emptied first, so a font whose file is missing or cannot be mapped ends up absent
        // instead of keeping its old bytes.
        slot = FontSlot{};
        char name[32];
        if (i == 0)
            std::snprintf(name, sizeof name, "unifont.mul");
        else
            std::snprintf(name, sizeof name, "unifont%d.mul", i);
        FileManager::Stream probe = FileManager::open(name, "rb");
        if (!probe) continue;
        // The file the search found, wherever it is (CD folder, other letter case): mapping the
        // name in the install folder instead could miss it or map a different file.
        const std::string path = FileManager::actualName(probe);
        FileManager::close(probe);
        if (path.empty()) continue;
        auto map = std::make_unique<CMMF>(path.c_str());
        const uint8_t* view = map->Open();
        // Leaving here destroys map and keeps the slot empty.
        if (!view) continue;
        // A short file is still used: FindGlyph checks every read against the size, so only units
        // past the end go without a glyph.
        if (map->size() < kUnicodeGlyphTableSize)
            MVReport::warning(
                "UnicodeLoadFonts: '%s' is %llu bytes, shorter than its glyph table; units past its end have no "
                "glyph.\n",
                path.c_str(), static_cast<unsigned long long>(map->size()));
        slot.size = map->size();
        slot.data = view;
        // Moving the pointer leaves the CMMF object where it is, so the view taken above stays
        // valid.
        slot.map = std::move(map);
        slot.path = path;
    }
    g_state.loaded = true;
    // Checked again because a reload may have lost the font that was current.
    g_state.font = LoadedOrZero(g_state.font);
}

bool UnicodeFontsLoaded() { return g_state.loaded; }

// Changes the font alone. The next UnicodeSetStyle chooses the font from its style bits and
// overrides this.
void UnicodeSetFont(int32_t font) {
    EnsureLoaded();
    g_state.font = LoadedOrZero(font);
}

int32_t UnicodeGetFont() { return g_state.font; }

void UnicodeSetStyle(uint32_t style) {
    EnsureLoaded();
    // Saved before the change, for UnicodeRestoreStyle. A second call without a restore in between
    // overwrites the saved pair, so styles cannot be nested deeper than one.
    g_state.previousFont = g_state.font;
    g_state.previousStyle = g_state.style;
    g_state.style = style;
    g_state.font = LoadedOrZero(FontForStyle(style));
}

// The saved pair is kept, not swapped: calling this twice gives the same state as calling it once.
void UnicodeRestoreStyle() {
    EnsureLoaded();
    g_state.font = LoadedOrZero(g_state.previousFont);
    g_state.style = g_state.previousStyle;
}

uint32_t UnicodeGetStyle() { return g_state.style; }
bool UnicodeStyleIsRightAligned() { return (g_state.style & kUnicodeStyleRightAligned) != 0; }
bool UnicodeStyleIsCentred() { return (g_state.style & kUnicodeStyleCentred) != 0; }
bool UnicodeStyleIsItalic() { return Italic(); }
bool UnicodeStyleIsBold() { return Bold(); }
bool UnicodeStyleIsUnderlined() { return Underlined(); }

void UnicodeSetSpaceWidth(int32_t pixels) {
    if (pixels < 1 || pixels > 20)
        platform::ShowMessageBox("UnicodeSetSpaceWidth()", "Unreasonable width of space character.",
                                 platform::BoxIcon::Warning);
    // The warning does not reject the value; it is stored in either case.
    g_state.spaceWidth = pixels;
}

int32_t UnicodeGetSpaceWidth() { return g_state.spaceWidth; }
void UnicodeSetCompact(bool on) { g_state.compact = on; }
bool UnicodeGetCompact() { return g_state.compact; }

// ---- glyphs and widths --------------------------------------------------------------------------

const uint8_t* UnicodeGetGlyph(char16_t unit, UnicodeGlyphInfo* info) {
    // A space reports its width but has no rows, and a missing glyph has no rows either;
    // UnicodeHasGlyph tells the two apart. The rows returned belong to the font slot and go with
    // it.
    UnicodeGlyphInfo out;
    const uint8_t* rows = nullptr;
    if (unit == kSpace) {
        out.width = g_state.spaceWidth;
    } else {
        Glyph g;
        if (FindGlyph(unit, g)) {
            out = {g.xOffset, g.yOffset, g.width, g.height};
            rows = g.rows;
        }
    }
    if (info) *info = out;
    return rows;
}

bool UnicodeHasGlyph(char16_t unit) {
    Glyph g;
    return unit == kSpace || FindGlyph(unit, g);
}

int32_t UnicodeGetCharWidth(char16_t unit) { return CharAdvance(unit); }

int32_t UnicodeGetStringWidth(const char16_t* text) {
    return text ? Clamp32(PrefixWidth(text, UnicodeStrLen(text))) : 0;
}

int32_t UnicodeGetWidthOfChars(int32_t count, const char16_t* text) {
    if (!text || count <= 0) return 0;
    const size_t len = UnicodeStrLen(text);
    // Capped at the text's length, so a count beyond the end measures the whole text.
    return Clamp32(PrefixWidth(text, std::min<size_t>(len, static_cast<size_t>(count))));
}

int32_t UnicodeGetWordWidth(const char16_t* text) {
    if (!text) return 0;
    int64_t w = 0;
    for (size_t i = 0; text[i] && text[i] != kSpace; ++i) {
        w += CharAdvance(text[i]);
        if (text[i + 1] && text[i + 2] && UnicodeCanBreakBetween(text[i + 1], text[i + 2])) break;
    }
    return Clamp32(w);
}

// ---- single lines -------------------------------------------------------------------------------

void UnicodeRenderText(const Surface16& target, const char16_t* text, Point at, uint16_t colour) {
    if (!text) return;
    RenderLine(target, text, UnicodeStrLen(text), at.x, at.y, colour, colour, 1, 0);
}

void UnicodeRenderTextSelected(const Surface16& target, const char16_t* text, Point at, uint16_t colour,
                               uint16_t selectedColour, int32_t first, int32_t last) {
    if (!text) return;
    RenderLine(target, text, UnicodeStrLen(text), at.x, at.y, colour, selectedColour, first, last);
}

void UnicodeRenderTextSelectedEntry(const Surface16& target, const char16_t* text, Point at, uint16_t colour,
                                    uint16_t selectedColour, int32_t first, int32_t last) {
    UnicodeRenderTextSelected(target, text, at, colour, selectedColour, first, last);
}

// The box that drawing this text at `at` can touch, with no clip applied; right and bottom are
// exclusive. It must follow RenderLine step by step, or a caller that relies on the box misses
// pixels.
Rect UnicodeTextInk(const char16_t* text, Point at) {
    if (!text) return {};
    EnsureLoaded();
    if (!AnyLoaded()) return {};
    // The same walk as RenderLine, gathering the boxes it can draw into (exclusive right and bottom).
    const bool italic = Italic(), bold = Bold(), underline = Underlined();
    const int32_t extras = StyleExtras();
    // Starts inside out, so the first box added sets all four edges; if none is added, left stays
    // above right and the result is empty.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    auto add = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        if (x1 <= x0 || y1 <= y0) return;
        left = std::min(left, x0), top = std::min(top, y0), right = std::max(right, x1), bottom = std::max(bottom, y1);
    };
    int64_t x = at.x;
    const int64_t y = at.y;
    for (size_t i = 0, len = UnicodeStrLen(text); i < len; ++i) {
        if (text[i] == kSpace) {
            if (underline) add(x, y + kUnicodeUnderlineRow, x + g_state.spaceWidth, y + kUnicodeUnderlineRow + 1);
            x += g_state.spaceWidth;
            continue;
        }
        Glyph g;
        if (!FindGlyph(text[i], g)) continue;
        const int64_t gx = x + g.xOffset, gy = y + g.yOffset;
        // The top row's shift, the largest DrawGlyph applies. An italic bold glyph 6 wide and 9
        // high takes 6 + 4 + 1 = 11 columns.
        const int64_t slant = italic && g.height > 0 ? (g.height - 1) / 2 : 0;
        add(gx, gy, gx + g.width + slant + (bold ? 1 : 0), gy + g.height);
        const int64_t next = x + g.xOffset + g.width + 1 + extras;
        if (underline) add(x, y + kUnicodeUnderlineRow, next, y + kUnicodeUnderlineRow + 1);
        x = next;
    }
    if (left >= right) return {};
    return {Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
}

// Measures the text as a single line: the height is one line even when the text has line feeds. It
// uses LineWidth and so matches the pen movement of RenderLine, whereas UnicodeGetStringWidth also
// counts missing glyphs.
UnicodeTextInfo UnicodeCalcInfo(const char16_t* text) {
    UnicodeTextInfo info;
    info.height = kUnicodeLineHeight;
    if (!text) {
        MVReport::error("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0.\n");
        return info;
    }
    info.width = Clamp32(LineWidth(text, UnicodeStrLen(text)));
    return info;
}

int32_t UnicodeParseColor(const char16_t* name) {
    // Names are matched as prefixes and the first match wins, so "Redwood" gives RED. A new name
    // that begins with one listed here must stand before it.
    static const struct {
        const char* name;
        int32_t colour;
    } kColours[] = {
        {"BLACK", 0x0001},    {"RED", 0x7C00},        {"LIME", 0x03E0},  {"BLUE", 0x001F},        {"YELLOW", 0x7FE0},
        {"MAGENTA", 0x7C1F},  {"FUCHSIA", 0x7C1F},    {"CYAN", 0x03FF},  {"AQUA", 0x03FF},        {"WHITE", 0x7BDE},
        {"DARKRED", 0x3C00},  {"MAROON", 0x3C00},     {"GREEN", 0x01E0}, {"DARKGREEN", 0x0168},   {"DARKBLUE", 0x000F},
        {"NAVY", 0x000F},     {"DARKYELLOW", 0x3DE0}, {"OLIVE", 0x3DE0}, {"DARKMAGENTA", 0x3C0F}, {"PURPLE", 0x3C0F},
        {"DARKCYAN", 0x01EF}, {"TEAL", 0x01EF},       {"GRAY", 0x3DEF},  {"GREY", 0x3DEF},
    };
    if (!name) return -1;
    for (const auto& c : kColours)
        if (StartsWithNoCase(name, c.name)) return c.colour;
    return -1;
}

int32_t UnicodeParseColorNumber(const char16_t* text) {
    if (!text) return -1;
    if (text[0] == '#') {
        const uint32_t v = static_cast<uint32_t>(UnicodeHexToI(text + 1));
        const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        // Keeps the top five bits of each 8-bit channel: #FF8000 gives 31, 16, 0, which is 0x7E00.
        // A plain decimal number, below, is returned as it is, without conversion.
        return static_cast<int32_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    }
    if (UnicodeIsDigit(text[0])) return UnicodeAtoI(text);
    return -1;
}

// ---- wrapped text -------------------------------------------------------------------------------

int32_t UnicodeFindWrapPoint(const char16_t* text, int32_t width) {
    return text ? FindWrap(text, UnicodeStrLen(text), width) : kUnicodeNoWrap;
}

bool UnicodeCalcInfoWrap(const char16_t* text, int32_t width, UnicodeTextInfo* info) {
    // Returns false without touching info.
    if (!text || !info) return false;
    int64_t widest = 0, lines = 0;
    WalkLines(text, UnicodeStrLen(text), width, [&](const Line& line) {
        widest = std::max(widest, line.width);
        ++lines;
        return true;
    });
    info->width = Clamp32(widest);
    // WalkLines visits at least one line, so even an empty text is one line high.
    info->height = Clamp32(lines * kUnicodeLineHeight);
    info->baseLine = 0;
    return true;
}

namespace {
// Lines far below the clip cannot reach it (a glyph's y offset is at most 127 up).
bool BelowClip(const Surface16& t, int64_t y) { return y - 128 >= t.clip.bottom; }
}  // namespace

void UnicodeDrawStringBuf(const Surface16& target, int32_t width, const char16_t* text, Point at, uint16_t colour,
                          bool centre) {
    if (!text) return;
    WalkLines(text, UnicodeStrLen(text), width, [&](const Line& line) {
        const int64_t y = at.y + line.index * kUnicodeLineHeight;
        // Lines only go down, so once one is below the clip the walk can stop.
        if (BelowClip(target, y)) return false;
        int64_t x = at.x;
        // Centres with the line's drawn width: 41 pixels in 100 start 29 in. A line wider than the
        // width gets a negative shift and sticks out on both sides.
        if (centre) x += (width - line.width) / 2;
        RenderLine(target, text + line.start, line.length, x, y, colour, colour, 1, 0);
        return true;
    });
}

void UnicodeDrawStringBufSelected(const Surface16& target, int32_t width, const char16_t* text, Point at,
                                  uint16_t colour, uint16_t selectedColour, int32_t first, int32_t last) {
    if (!text) return;
    WalkLines(text, UnicodeStrLen(text), width, [&](const Line& line) {
        const int64_t y = at.y + line.index * kUnicodeLineHeight;
        if (BelowClip(target, y)) return false;
        const int64_t consumed = static_cast<int64_t>(line.start);
        // The selection counts units of the whole text, RenderLine those of the line. For a
        // selection of 5 to 9 and a line starting at 7 it becomes -2 to 2, so the line's first
        // three units are selected.
        RenderLine(target, text + line.start, line.length, at.x, y, colour, selectedColour, first - consumed,
                   last - consumed);
        return true;
    });
}

Point UnicodeGetStringWrapEndXY(int32_t n, const char16_t* text, int32_t width) {
    Point end;
    if (!text) return end;
    const int64_t target = n;
    WalkLines(text, UnicodeStrLen(text), width, [&](const Line& line) {
        const int64_t start = static_cast<int64_t>(line.start);
        // A separator belongs to the line it ends, so its position is that line's end and not the
        // start of the next.
        if (!line.last && target >= start + static_cast<int64_t>(line.length + line.separator)) return true;
        // Clamping puts a negative n at the start of the text and an n past the end behind the
        // last unit.
        const int64_t before = std::clamp<int64_t>(target - start, 0, static_cast<int64_t>(line.length));
        end = {Clamp32(PrefixWidth(text + line.start, static_cast<size_t>(before))),
               Clamp32(line.index * kUnicodeLineHeight)};
        return false;
    });
    return end;
}

int32_t UnicodeCharsThatFit(const char16_t* text, int32_t width) {
    if (!text) return 0;
    int64_t free = width;
    int32_t count = 0;
    for (size_t i = 0; text[i] && count < INT32_MAX; ++i) {
        const int32_t advance = CharAdvance(text[i]);
        // The units must stay strictly below the width: with advances of 10 and a width of 30 the
        // answer is 2, not 3. Wrapping and line feeds play no part here.
        if (advance >= free) break;
        free -= advance;
        ++count;
    }
    return count;
}

int32_t UnicodeCharsThatFitInBox(const char16_t* text, int32_t width, int32_t boxWidth, int32_t boxHeight) {
    if (!text) return 0;
    const size_t len = UnicodeStrLen(text);
    const std::vector<Point> at = WrappedPositions(text, len, width);
    // Searches from the end for the largest n whose position lies in the box. y is the top of a
    // line, so a line that starts exactly at boxHeight still counts.
    for (size_t n = len + 1; n-- > 0;)
        if (at[n].x <= boxWidth && at[n].y <= boxHeight) return Clamp32(static_cast<int64_t>(n));
    return 0;
}

// ---- for tests and fuzzing ----------------------------------------------------------------------

void UnicodeAttachFontForTest(int32_t slot, const uint8_t* data, uint64_t size) {
    if (slot < 0 || slot >= kUnicodeFontCount) return;
    FontSlot& f = g_state.fonts[slot];
    // The slot does not own attached bytes; the caller must keep them alive until the slot is
    // replaced.
    f = FontSlot{};
    f.data = data;
    f.size = data ? size : 0;
    // Stops the first use from loading the font files over the attached one.
    g_state.loaded = true;
}

const char* UnicodeFontPathForTest(int32_t slot) {
    return slot >= 0 && slot < kUnicodeFontCount ? g_state.fonts[slot].path.c_str() : "";
}

// Also clears loaded, so the next use searches for the font files again.
void UnicodeResetForTest() { g_state = EngineState{}; }
