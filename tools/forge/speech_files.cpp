/*
 * Produces the test data for speech in several languages: localized text tables, a Unicode font,
 * journal pictures and a macro. The expected text for a number is looked up in the same tables
 * that are written, so the two cannot drift apart. Font glyphs start from the forged set and are
 * overlaid with shapes parsed from a Unifont hex file when one can be read. One function writes
 * everything in a fixed order and stops at the first failure.
 */
#include "forge/speech_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "forge/art_files.h"
#include "forge/forge.h"
#include "forge/journal_art_files.h"
#include "forge/macro_files.h"
#include "forge/speech_list_files.h"

namespace forge {
namespace {

uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

// A long entry: a counted sentence repeated to exactly n units.
std::u16string LongText(size_t n) {
    // The piece has 36 units. For n = 100 the loop reaches 108, the resize cuts to 100 and the
    // last unit becomes a full stop. n must be at least 1, since back() needs a unit to replace.
    const std::u16string piece = u"A long localized line that goes on. ";
    std::u16string out;
    while (out.size() < n) out += piece;
    out.resize(n);
    out.back() = u'.';
    return out;
}

// Returns -1 for anything but a hex digit; callers test for it before using the value as bits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The hex font's ink ends on row 13; moved up two rows it stands on row 11 as the forged fonts 1
// and 2 do, and its descenders end on row 13, clear of the underline. Capitals with marks above
// begin above the pen's row (a negative y offset).
constexpr int kHexBaseShift = 2;
constexpr int kHexRows = 16;

// One hex line's bitmap ("UUUU:" + 32 or 64 hex digits) as a glyph.
bool HexGlyph(char16_t unit, const std::string& bits, ForgedGlyph* out) {
    // The length alone gives the width: 16 rows of 2 digits make 32, 16 rows of 4 make 64. Any
    // other length is refused, which also keeps the indexing below in range.
    const size_t columns = bits.size() == 32 ? 8 : bits.size() == 64 ? 16 : 0;
    if (!columns) return false;
    const size_t digitsPerRow = columns / 4;
    std::vector<std::string> rows(kHexRows, std::string(columns, '.'));
    for (size_t y = 0; y < kHexRows; ++y)
        for (size_t d = 0; d < digitsPerRow; ++d) {
            const int v = HexDigit(bits[y * digitsPerRow + d]);
            if (v < 0) return false;
            // The highest bit is the leftmost pixel, so the digit 6 (binary 0110) becomes ".##.".
            for (int b = 0; b < 4; ++b)
                if (v & (8 >> b)) rows[y][d * 4 + size_t(b)] = '#';
        }
    // The bounds start inside out, so the first inked pixel sets all four, and bottom is still -1
    // if there was none.
    int top = kHexRows, bottom = -1, left = int(columns), right = -1;
    for (int y = 0; y < kHexRows; ++y)
        for (int x = 0; x < int(columns); ++x)
            if (rows[size_t(y)][size_t(x)] == '#') {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    if (bottom < 0) {  // a blank (no-break space and the like): room without ink
        *out = GlyphFromRows(unit, 0, 0, {std::string(columns == 16 ? 15 : 4, '.')});
        return true;
    }
    if (columns == 16) left = 0, right = 15;  // full width keeps its cell
    std::vector<std::string> kept;
    for (int y = top; y <= bottom; ++y) kept.push_back(rows[size_t(y)].substr(size_t(left), size_t(right - left + 1)));
    // A narrow glyph is trimmed to its ink and keeps at most one column of space on the left: ink
    // in columns 2 to 6 becomes 5 wide with offset 1. Vertically, ink starting on row 1 gets
    // offset -1 after the shift.
    const int xOffset = columns == 16 ? 0 : std::min(left, 1);
    *out = GlyphFromRows(unit, static_cast<int8_t>(xOffset), static_cast<int8_t>(top - kHexBaseShift), kept);
    return true;
}

// Skips ASCII, which SpeechFontUnits adds by range from 0x21. The spaces in the greetings are thus
// never requested from the hex file.
void AddUnits(std::set<char16_t>& to, const std::u16string& text) {
    for (char16_t u : text)
        if (u >= 0x80) to.insert(u);
}

}  // namespace

const char* const kSpeakerName = "Ysolde the Weaver";
const char* const kSpeakerLatin = "Well met, traveller! Mind the loom.";
const std::u16string kSpeakerGerman = u"Gr\u00fc\u00dfe, Wanderer! Sch\u00f6ne Stra\u00dfe, nicht?";
// Eleven full-width units fill 187 of 200 pixels; the twelfth is the ideographic full stop.
const std::u16string kSpeakerJapanese =
    u"\u3053\u3093\u306b\u3061\u306f\u3001\u65c5\u306e\u65b9\u3067\u3059\u3002"
    u"\u4eca\u65e5\u306f\u3044\u3044\u5929\u6c17\u3067\u3059\u306d\u3002";
const std::u16string kSpeakerKorean = u"\uc548\ub155\ud558\uc138\uc694, \uc5ec\ud589\uc790\ub2d8!";

std::vector<LanguageSectionDesc> SpeechLanguageSections() {
    LanguageSectionDesc first;
    first.language = "enu";
    first.name = "cltext-1";
    first.charSize = 2;
    // The last two entries sit exactly at the length limit and one unit beyond it, to cover both
    // sides. Entries are found by position, so inserting a line renumbers those after it.
    first.texts = {u"The loom hums a welcome.", u"You feel a gentle breeze.", u"Only the English table has this line.",
                   LongText(kLocalizedLongChars), LongText(kLocalizedLongChars + 1)};
    // Copied for its name and character size; only the language and texts are replaced. German has
    // just the first two entries, which leaves the later numbers without a German text.
    LanguageSectionDesc firstDeu = first;
    firstDeu.language = "deu";
    firstDeu.texts = {u"Der Webstuhl summt einen Gru\u00df.", u"Du sp\u00fcrst eine sanfte Brise."};

    LanguageSectionDesc second;
    second.language = "enu";
    second.name = "cltext02";
    second.charSize = 2;
    second.texts = {u"Second table, entry zero.", u"Second table, entry one.", u"Second table, entry two.",
                    u"The second table's fourth line."};
    return {first, firstDeu, second};
}

// Maps a number to a table and an entry, then searches the forged sections. An unknown language,
// table or entry gives an empty string, with no fallback to English.
std::u16string ForgedLocalizedText(const std::string& language, uint32_t number) {
    std::string name;
    uint64_t entry = 0;
    if (number < kLocalizedSectionBase) {
        if (number < kLocalizedFirstBase) return u"";
        name = "cltext-1";
        entry = number - kLocalizedFirstBase;
    } else {
        char buf[16];
        // Each table spans 1000 numbers: kLocalizedSectionBase + 2003 selects "cltext02", entry 3,
        // the table's fourth line. The largest 32-bit number still gives a name that fits the
        // buffer.
        std::snprintf(buf, sizeof buf, "cltext%02u", unsigned((number - kLocalizedSectionBase) / 1000));
        name = buf;
        entry = (number - kLocalizedSectionBase) % 1000;
    }
    for (const LanguageSectionDesc& d : SpeechLanguageSections())
        if (d.language == language && d.name == name && entry < d.texts.size()) return d.texts[entry];
    return u"";
}

std::string UnifontHexPath() {
    const char* env = std::getenv("MORAVEL_UNIFONT_HEX");
    // An environment variable that is set but empty counts as unset.
    return env && *env ? env : "/usr/share/unifont/unifont.hex";
}

std::vector<char16_t> SpeechFontUnits() {
    // The set removes duplicates between the ranges and the sample texts and returns the units in
    // ascending order.
    std::set<char16_t> units;
    // ASCII too: one font's shapes and metrics for "Gru\u00df" and "Gr\u00fc\u00dfe" alike.
    for (char16_t u = 0x21; u <= 0x7E; ++u) units.insert(u);
    for (char16_t u = 0xA0; u <= 0xFF; ++u)
        if (u != kForgedUnifontMissingUnit) units.insert(u);
    // CJK symbols and punctuation, followed by the hiragana and katakana letters.
    for (char16_t u = 0x3000; u <= 0x303F; ++u) units.insert(u);
    for (char16_t u = 0x3041; u <= 0x3096; ++u) units.insert(u);
    for (char16_t u = 0x30A1; u <= 0x30FA; ++u) units.insert(u);
    for (char16_t u : kForgedCjkUnits) units.insert(u);
    for (char16_t u : kForgedHangulUnits) units.insert(u);
    AddUnits(units, kSpeakerGerman);
    AddUnits(units, kSpeakerJapanese);
    AddUnits(units, kSpeakerKorean);
    return {units.begin(), units.end()};
}

// Reads "UUUU:bits" lines and keeps the wanted units that parse. A file that cannot be opened
// gives an empty list, not an error, and malformed lines are skipped.
std::vector<ForgedGlyph> UnifontHexGlyphs(const std::string& hexPath, const std::vector<char16_t>& units) {
    std::vector<ForgedGlyph> out;
    std::ifstream in(hexPath);
    if (!in) return out;
    const std::set<char16_t> wanted(units.begin(), units.end());
    // Keyed by unit, so a repeated line replaces the earlier glyph and the result comes out in
    // code order.
    std::map<char16_t, ForgedGlyph> found;
    for (std::string line; std::getline(in, line);) {
        const size_t colon = line.find(':');
        if (colon != 4) continue;  // plane 0 only: four hex digits
        int code = 0;
        bool good = true;
        for (size_t i = 0; i < 4; ++i) {
            const int v = HexDigit(line[i]);
            good = good && v >= 0;
            code = code * 16 + (v < 0 ? 0 : v);
        }
        if (!good || !wanted.count(char16_t(code))) continue;
        // HexGlyph accepts exact lengths only, so a carriage return left by getline would make it
        // refuse every line.
        std::string bits = line.substr(5);
        while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
        ForgedGlyph g;
        if (HexGlyph(char16_t(code), bits, &g)) found[char16_t(code)] = std::move(g);
    }
    for (auto& [unit, g] : found) out.push_back(std::move(g));
    return out;
}

// The hex glyphs must follow the forged ones for the replacement to work. Without a hex file the
// forged set is returned alone and usedHex reports false.
std::vector<ForgedGlyph> SpeechFont0Glyphs(bool* usedHex) {
    std::vector<ForgedGlyph> glyphs = ForgedUnifontGlyphs(0);
    std::vector<ForgedGlyph> hex = UnifontHexGlyphs(UnifontHexPath(), SpeechFontUnits());
    if (usedHex) *usedHex = !hex.empty();
    for (ForgedGlyph& g : hex) glyphs.push_back(std::move(g));  // a later glyph of a unit replaces the forged one
    return glyphs;
}

uint16_t SpeechHueColour30(int32_t entry) {
    // A vivid colour that the ramp around it never has: full red with green and blue of its own.
    const int k = entry - kSpeechHueFirst;
    // Green stays within 0 to 23 and blue within 8 to 31: k = 0 gives (31, 0, 31) and k = 4 gives
    // (31, 4, 11).
    return Rgb(31, (k * 7) % 24, 31 - (k * 5) % 24);
}

bool AppendSpeechMacros(const std::string& dir, std::string* error) {
    const std::string path = Join(dir, "macros.txt");
    std::string text;
    // A missing file leaves the text empty, so the macro then becomes the whole content.
    if (std::ifstream in{path, std::ios::binary}) text.assign(std::istreambuf_iterator<char>(in), {});
    // Without this newline the new macro would run on from an unfinished last line. Nothing checks
    // for an existing entry, so a second call adds the macro again.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += MacroFileText({{kJournalMacroHeader, {"Open Journal"}}});
    return WriteText(path, text, error);
}

bool WriteSpeechFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    // Nothing is rolled back on failure: whatever was written before the failing step stays in the
    // folder.
    for (const LanguageSectionDesc& d : SpeechLanguageSections())
        if (!WriteLanguageSection(installDir, d, error)) return false;
    if (!WriteFile(Join(installDir, "unifont.mul"), UnifontFile(SpeechFont0Glyphs()), error)) return false;
    if (!AppendGumpArtItems(installDir, cdClientDir, JournalArtItems(), error)) return false;
    if (!WriteSpeechListFiles(installDir, error)) return false;
    return AppendSpeechMacros(installDir, error);
}

}  // namespace forge
