/*
 * Loads fonts of 16-bit glyph pictures into a table of slots, and draws or measures text with
 * them. File bytes pass through CFont::Read into g_fonts, and a patch can later replace a single
 * slot. Text calls look up their font by number; the wrapping ones send the text through CutCopy
 * and Wrap, then measure each line and, when drawing, pass it to DrawRun. DrawChar picks a span
 * handler, which GlyphRows runs on each visible row. startup loads the table, then sets the hue
 * modes, then registers the patcher, in that order.
 */
#include "core/gfx/font_manager.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/mv_report.h"
#include "core/app/no_coverage.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/files/patch_data.h"
#include "core/gfx/span_handlers.h"

// ---- CFont ---------------------------------------------------------------------------------------

CFont::CFont() { MVReport::outputText("CFont::CFont(): begin.\n"); }
CFont::~CFont() { MVReport::outputText("CFont::~CFont()\n"); }

bool CFont::Read(ByteReader& bytes) {
    for (int32_t i = 0; i < kGlyphCount; ++i) {
        const uint8_t w = bytes.u8(), h = bytes.u8(), d = bytes.u8();
        // Two bytes per pixel: with byte-sized w and h this is at most 255 * 255 * 2 = 130050.
        const size_t pixelBytes = size_t(w) * h * 2;
        const uint8_t* p = bytes.peek(pixelBytes);
        // The whole picture must be there before any of it is used. A failure also drops the
        // glyphs read so far, so no metrics are left for glyphs that are gone.
        if (bytes.error() || !p) {
            glyphs_ = {};
            width_ = {};
            height_ = {};
            descent_ = {};
            return false;
        }
        bytes.skip(pixelBytes);
        auto glyph = std::make_unique<Bitmap16>(w, h);
        ByteReader px(p, pixelBytes);
        for (uint16_t& v : glyph->pixels) v = px.u16le();
        glyphs_[size_t(i)] = std::move(glyph);
        width_[size_t(i)] = w;
        height_[size_t(i)] = h;
        descent_[size_t(i)] = d;
    }
    return true;
}

namespace {

// Darkens each channel of a glyph pixel by d, keeping every channel at least 1; 0 stays
// transparent.
MV_NO_COVERAGE void ShadeRow(uint16_t* out, const uint16_t* in, int32_t count, int32_t d) {
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t s = in[i];
        if (!s) {
            out[i] = 0;
            continue;
        }
        // The masks drop bit 15. With d = 3, 0x7FFF (31, 31, 31) becomes 0x739C (28, 28, 28).
        // Without the floor of 1, a dark pixel could reach 0 and turn transparent.
        const int32_t r = std::max((s >> 10 & 31) - d, 1), g = std::max((s >> 5 & 31) - d, 1),
                      b = std::max((s & 31) - d, 1);
        out[i] = static_cast<uint16_t>(r << 10 | g << 5 | b);
    }
}

// Rows firstRow to endRow of a glyph w pixels wide, its row 0 on target row top at column x
// (all inside the target: the caller clipped them).
MV_NO_COVERAGE void GlyphRows(const Bitmap16& g, const Surface16& target, int64_t top, int64_t x, int64_t w,
                              int64_t firstRow, int64_t endRow, SpanHandler span, bool shaded) {
    // Wide enough because CFont::Read takes a glyph's width from one byte, so it is at most 255.
    uint16_t shadedRow[256];
    for (int64_t r = firstRow; r < endRow; ++r) {
        uint16_t* out = target.row(static_cast<int32_t>(top + r)) + x;
        const uint16_t* in = g.row(static_cast<int32_t>(r));
        if (shaded) {
            // The shade deepens by one every second row, counted from the first drawn row: 0, 1,
            // 1, 2, 2. A scratch row is used because the glyph's own pixels serve later draws too.
            ShadeRow(shadedRow, in, int32_t(w), int32_t((r - firstRow + 1) / 2));
            in = shadedRow;
        }
        span(out, in, int(w));
    }
}

}  // namespace

int32_t CFont::DrawChar(Point p, int32_t hue, int32_t ch, const Surface16& target) const {
    const Bitmap16* g = Glyph(ch);
    if (!g || g->width == 0) return 0;
    const Rect clip = target.drawableClip();
    const int64_t x = p.x, w = g->width, h = g->height;
    // A glyph that would be cut at a side is not drawn at all. With clip.right 100 and w 8, x = 92
    // draws (last column 99) and x = 93 returns 0, which DrawRun takes as the end of its run.
    if (clip.empty() || x < clip.left || x + w - 1 >= clip.right) return 0;

    // Puts the glyph's last row on p.y + descent: p.y 20, height 10 and descent 2 give top 13 and
    // last row 22.
    const int64_t top = int64_t(p.y) + descent_[size_t(ch - kFirstChar)] - h + 1;
    // Rows outside the clip are skipped. When none is left, GlyphRows draws nothing but the width
    // is still returned, so a run above or below the clip keeps advancing.
    const int64_t firstRow = std::max<int64_t>(0, clip.top - top);
    const int64_t endRow = std::min<int64_t>(h, clip.bottom - top);

    SpanHandler span = SpanCopy;
    if (hue != 0) {
        // The span handlers take no hue argument, so the hue has to be set before GlyphRows calls
        // them.
        SetSpanHue(hue);
        span = hueMode == 0 ? SpanHueSkipZero : SpanPartialHueSkipZero;
    }
    GlyphRows(*g, target, top, x, w, firstRow, endRow, span, g_settings.ShadedFonts != 0);
    return int32_t(w);
}

// ---- FontManager ---------------------------------------------------------------------------------

namespace FontManager {
namespace {

// Owns the fonts; null marks an empty slot. A pointer from Font is good only until its slot is
// replaced or cleared.
std::array<std::unique_ptr<CFont>, kFontCount> g_fonts;
std::set<int64_t> g_missingLogged;
constexpr size_t kMissingLogLimit = 64;  // font numbers are outside input: the set stays small

// Slots 0 to 3 and 7 start by hueing only grey pixels, the others by hueing every pixel.
uint32_t StartHueMode(int32_t slot) { return slot <= 3 || slot == 7 ? 1 : 0; }

// Drawing with a font that is not there happens whenever a server names one: one line per number.
void LogMissing(int64_t font, const char* where) {
    // The size test comes first, so once 64 numbers are held a new one is neither stored nor
    // logged. Clear leaves the set alone, so a number stays reported across shutdown and startup.
    if (g_missingLogged.size() >= kMissingLogLimit || !g_missingLogged.insert(font).second) return;
    MVReport::error("%s: Missing Font! (font %lld)\n", where, static_cast<long long>(font));
}

const CFont* FontForDrawing(int64_t font, const char* where) {
    const CFont* f = Font(font);
    if (!f) LogMissing(font, where);
    return f;
}

enum class Cutter { DrawstringBuf, DrawStringBufEllips, CalcInfoWrap, GetStringWrapEndXY };

// The working copy of at most kMaxTextLength characters, with the overflow message of the caller.
std::string_view CutCopy(const char* text, Cutter who) {
    const size_t len = std::strlen(text);
    // The result is a view into the caller's text, which must outlive it. Exactly 255 characters
    // are all kept but still take the logging path.
    if (len < size_t(kMaxTextLength)) return {text, len};
    // The logged size counts the terminating zero: 300 characters are reported as 301.
    const int n = len >= size_t(INT32_MAX) ? INT32_MAX : int(len + 1);
    switch (who) {
        case Cutter::DrawstringBuf:
            MVReport::message("FontManager::DrawstringBuf - OVERFLOW: msg is %d bytes\n", n);
            break;
        case Cutter::DrawStringBufEllips:
            MVReport::message("FontManager::DrawStringBufEllips - OVERFLOW: msg is %d bytes\n", n);
            break;
        case Cutter::CalcInfoWrap:
            MVReport::message("FontManager::CalcInfoWrap - OVERFLOW: msg is %d bytes\n", n);
            break;
        case Cutter::GetStringWrapEndXY:
            MVReport::message("FontManager::GetStringWrapEndXY - OVERFLOW: msg is %d bytes\n", n);
            break;
    }
    return {text, size_t(kMaxTextLength)};
}

// Where char is signed, characters 128 to 255 would come out negative and miss the glyph table:
// byte 0xE9 must become 233, not -23.
inline int32_t Ch(char c) { return static_cast<unsigned char>(c); }

// The highest part above the base and the deepest below it may come from different glyphs, so each
// has its own maximum. Height 10 with descent 2 beside height 8 with descent 0 gives ascent 8,
// total height 10 and baseLine 7. Empty text gives height 0 and baseLine -1.
LineInfo Measure(const CFont& f, std::string_view text) {
    int32_t width = 0, ascent = 0, below = 0;
    for (char c : text) {
        const int32_t ch = Ch(c);
        if (ch < 32) continue;
        width += f.Width(ch);
        ascent = std::max(ascent, f.Height(ch) - f.Descent(ch));
        below = std::max(below, f.Descent(ch));
    }
    return {{width, ascent + below}, ascent - 1};
}

// One line of wrapped text: its indent spaces and characters, and how much of the text it takes.
struct WrappedLine {
    std::string text;
    int32_t first = 0;  // index in the text of the line's first own character
    int32_t indent = 0;  // spaces put in front of it
    int32_t consumed = 0;  // characters of the text taken by the line and the space skipped after it
};

// Word wrap shared by drawing and measuring. A break point is the character before a space at a
// line index above 1; a line that would pass the width ends there, or before the character that
// passes it. The indent is capped below the width (and within the wrap buffer), and a break inside
// the indent does not count: otherwise a continuation line that takes no character of the text
// would be made again and again. A line whose first own character does not fit is the last.
std::vector<WrappedLine> Wrap(const CFont& f, std::string_view text, int32_t width, int32_t indent) {
    const int32_t space = f.Width(' ');
    int32_t cap = std::clamp(indent, 0, kWrapBufferLength - kMaxTextLength);
    // Leaves at least one unit of width free: width 100 and a space of 8 allow 99 / 8 = 12 spaces,
    // 96 wide.
    if (space > 0) cap = int32_t(std::min<int64_t>(cap, width <= 0 ? 0 : (int64_t(width) - 1) / space));

    std::vector<WrappedLine> lines;
    const int32_t length = int32_t(text.size());
    int32_t pos = 0, prefix = 0;
    std::string rem;
    for (;;) {
        rem.assign(size_t(prefix), ' ');
        rem.append(text.substr(size_t(pos)));
        int64_t sum = 0;
        int32_t breakAt = -1, overflowAt = -1;
        for (int32_t i = 0; i < int32_t(rem.size()); ++i) {
            // Noted before the sum is tested, so a space that itself overflows still ends the line
            // just before it. For "ab cde" with 10-wide characters and width 40, breakAt becomes 1
            // at the space and overflowAt 4 at 'd'.
            if (rem[size_t(i)] == ' ' && i > 1 && i - 1 >= prefix) breakAt = i - 1;
            sum += f.Width(Ch(rem[size_t(i)]));
            if (sum > width) {
                overflowAt = i;
                break;
            }
        }
        if (overflowAt <= prefix) {  // it all fits, or not even the first own character does
            lines.push_back({rem, pos, prefix, length - pos});
            return lines;
        }
        // overflowAt is above prefix here, and a set breakAt is at least prefix, so the line takes
        // at least one character of the text and the loop moves on.
        const int32_t end = breakAt >= 0 ? breakAt : overflowAt - 1;
        // Turns the index in rem back into one in text by leaving out the indent. In "ab cde", end
        // 1 gives next 2; the space there is skipped and the second line starts at 3. Only one
        // space is dropped, so a second one opens the next line.
        int32_t next = pos + (end + 1 - prefix);
        if (next < length && text[size_t(next)] == ' ') ++next;
        lines.push_back({rem.substr(0, size_t(end) + 1), pos, prefix, next - pos});
        if (next >= length) return lines;
        pos = next;
        prefix = cap;
    }
}

int32_t DrawRun(Point p, const CFont& f, int32_t hue, std::string_view text, const Surface16& target) {
    for (char c : text) {
        const int32_t adv = f.DrawChar(p, hue, Ch(c), target);
        if (adv == 0) break;
        p.x += adv;
    }
    return p.x;
}

// Measures the part of the line before index count; y adds up the lines above. For "ab cde" at
// width 40 with 10-wide characters, count 2 gives x 20 on the first line and count 4 gives x 10 on
// the second.
Point WrapEnd(const CFont& f, int32_t count, std::string_view text, int32_t width) {
    const std::vector<WrappedLine> lines = Wrap(f, text, width, 0);
    int32_t y = 0;
    for (size_t j = 0; j < lines.size(); ++j) {
        const WrappedLine& l = lines[j];
        // consumed includes the skipped space, so an index on that space belongs to the line it
        // ended. The last line takes any larger count, and the clamp below holds it at the line's
        // end.
        if (j + 1 == lines.size() || count < l.first + l.consumed) {
            const int64_t at = std::clamp<int64_t>(int64_t(l.indent) + count - l.first, 0, int64_t(l.text.size()));
            return {Measure(f, std::string_view(l.text).substr(0, size_t(at))).size.width, y};
        }
        y += Measure(f, l.text).size.height;
    }
    return {0, y};
}

void Clear() {
    for (auto& f : g_fonts) f.reset();
}

}  // namespace

void startup() {
    MVReport::outputText("FontManager::startup: starting...\n");
    Clear();
    LoadFonts();
    // New fonts start with hueMode 0, so this has to follow LoadFonts.
    for (int32_t slot = 0; slot < kFontCount; ++slot)
        if (g_fonts[size_t(slot)]) g_fonts[size_t(slot)]->hueMode = StartHueMode(slot);
    // Registered after loading, because loading clears the table and would lose a patched font.
    SetVersionPatcher(VersionPatchKind::Font, &PatchFont);
    MVReport::outputText("FontManager::startup: started.\n");
}

void shutdown() {
    MVReport::outputText("FontManager::shutdown: stopping...\n");
    // Unregistered before the table is emptied, so that a later patch does not fill a slot again.
    SetVersionPatcher(VersionPatchKind::Font, nullptr);
    Clear();
    MVReport::outputText("FontManager::shutdown: stopped.\n");
}

void LoadFonts() {
    FileManager::Stream s = FileManager::open("fonts.mul", "rb");
    if (!s) MVReport::fatal("FontManager::LoadFonts: cannot open '%s'.\n", "fonts.mul");
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = FileManager::read(chunk, 1, sizeof chunk, s)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    FileManager::close(s);
    if (LoadFontsFromBytes(bytes.data(), bytes.size()) == 0)
        MVReport::error("FontManager::LoadFonts: no font in '%s'; text will not be drawn.\n", "fonts.mul");
}

int32_t LoadFontsFromBytes(const uint8_t* data, size_t size) {
    Clear();
    ByteReader r(data, size);
    int32_t loaded = 0;
    for (int32_t slot = 0; slot < kFontCount; ++slot) {
        // Tested before the flag byte is read, so bytes that end between two fonts are told apart
        // from a font cut in the middle. Fonts loaded before either case stay.
        if (r.atEnd()) {
            MVReport::warning("FontManager::LoadFonts: the file ends before font %d; fonts %d to %d are empty.\n", slot,
                              slot, kFontCount - 1);
            break;
        }
        if (r.u8() == 0) continue;
        auto font = std::make_unique<CFont>();
        // Glyph records vary in length, so after a failed read the start of the next font cannot
        // be found and loading stops.
        if (!font->Read(r)) {
            MVReport::warning("FontManager::LoadFonts: font %d is cut short; it and the fonts after it are empty.\n",
                              slot);
            break;
        }
        g_fonts[size_t(slot)] = std::move(font);
        ++loaded;
    }
    return loaded;
}

void PatchFont(int record, ByteReader& bytes) {
    if (record < 0 || record >= kFontCount) return;
    auto font = std::make_unique<CFont>();
    // Reading into a separate font keeps the slot untouched until all the records are in.
    if (!font->Read(bytes)) {
        MVReport::warning("FontManager: patch of font %d is short; the font is kept.\n", record);
        return;
    }
    std::unique_ptr<CFont>& slot = g_fonts[size_t(record)];
    // The mode has to be copied before the next line deletes the old font.
    font->hueMode = slot ? slot->hueMode : StartHueMode(record);
    slot = std::move(font);
}

// The range is tested on the 64-bit number, before the cast: narrowed to 32 bits first, 4294967296
// would pass as slot 0.
const CFont* Font(int64_t font) { return font >= 0 && font < kFontCount ? g_fonts[size_t(font)].get() : nullptr; }
bool IsFontLoaded(int64_t font) { return Font(font) != nullptr; }

bool HasGlyph(int64_t font, int32_t ch) {
    const CFont* f = Font(font);
    return f && f->HasGlyph(ch);
}

int32_t GetCharWidth(int64_t font, int32_t ch) {
    const CFont* f = Font(font);
    return f ? f->Width(ch) : 0;
}

int32_t GetStringWidth(int64_t font, int32_t count, const char* text) {
    const CFont* f = Font(font);
    if (!f || !text) return 0;
    int32_t sum = 0;
    // A negative count gives 0. The text is not cut to kMaxTextLength here.
    for (int32_t i = 0; i < count && text[i]; ++i) sum += f->Width(Ch(text[i]));
    return sum;
}

int32_t DrawString(Point p, int64_t font, int32_t hue, const char* text, const Surface16& target) {
    const CFont* f = FontForDrawing(font, "FontManager::DrawString");
    if (!f) return 0;
    // p.y is the base row here, not the top of the line as in DrawstringBuf. Null text draws
    // nothing, yet the call returns 1.
    if (text) DrawRun(p, *f, hue, text, target);
    return 1;
}

int32_t DrawstringBuf(Point p, int64_t font, int32_t hue, const char* text, int32_t width, const Surface16& target,
                      int32_t indent, int32_t lineHeight, bool centre) {
    const CFont* f = FontForDrawing(font, "FontManager::DrawstringBuf");
    if (!f || !text) return 0;
    int32_t height = 0;
    for (const WrappedLine& l : Wrap(*f, CutCopy(text, Cutter::DrawstringBuf), width, indent)) {
        const LineInfo info = Measure(*f, l.text);
        // Each line is centred by its own width, indent included: a line of 60 in width 100 moves
        // 20 to the right. A line wider than width starts left of p.x.
        const int32_t x = centre ? p.x + (width - info.size.width) / 2 : p.x;
        DrawRun({x, p.y + height + info.baseLine}, *f, hue, l.text, target);
        height += lineHeight != 0 ? lineHeight : info.size.height;
    }
    return height;
}

int32_t DrawStringBufEllips(Point p, int64_t font, int32_t hue, const char* text, const Surface16& target) {
    const CFont* f = FontForDrawing(font, "FontManager::DrawStringBufEllips");
    if (!f) return 0;
    if (!text) return 1;
    const std::string_view copy = CutCopy(text, Cutter::DrawStringBufEllips);
    const int64_t right = target.drawableClip().right;
    int64_t total = 0;
    for (char c : copy) total += f->Width(Ch(c));
    size_t kept = copy.size();
    const bool cut = p.x + total > right;
    if (cut) {
        // Characters are dropped from the end until the rest and the dots fit. With p.x 0, right
        // 100, twelve 10-wide characters and a 4-wide dot, eight stay: 80 + 12 = 92.
        const int64_t dots = 3 * int64_t(f->Width('.'));
        while (kept > 0 && p.x + dots + total > right) total -= f->Width(Ch(copy[--kept]));
    }
    // A character that draws nothing adds 0 and the loop goes on, unlike in DrawRun.
    for (size_t i = 0; i < kept; ++i) p.x += f->DrawChar(p, hue, Ch(copy[i]), target);
    if (cut)
        for (int i = 0; i < 3; ++i) p.x += f->DrawChar(p, hue, '.', target);
    return 1;
}

int32_t DrawUnicodeStringBufEllips(Point p, int64_t font, int32_t hue, const char16_t* text, const Surface16& target) {
    const CFont* f = FontForDrawing(font, "FontManager::DrawUnicodeStringBufEllips");
    if (!f) return 0;
    if (!text) return 1;
    size_t length = 0;
    while (length < size_t(kMaxUnicodeLength) && text[length]) ++length;
    // Units without an 8-bit glyph count as 0 wide, matching the drawing loop below, where they do
    // not move p.x.
    auto width = [f](char16_t u) { return u < 32 || u > 255 ? 0 : f->Width(u); };
    const int64_t right = target.drawableClip().right;
    int64_t total = 0;
    for (size_t i = 0; i < length; ++i) total += width(text[i]);
    size_t kept = length;
    const bool cut = p.x + total > right;
    if (cut) {
        const int64_t dots = 3 * int64_t(f->Width('.'));
        while (kept > 0 && p.x + dots + total > right) total -= width(text[--kept]);
    }
    for (size_t i = 0; i < kept; ++i)
        if (text[i] <= 255) p.x += f->DrawChar(p, hue, text[i], target);
    if (cut)
        for (int i = 0; i < 3; ++i) p.x += f->DrawChar(p, hue, '.', target);
    return 1;
}

std::optional<LineInfo> CalcInfo(int64_t font, const char* text) {
    const CFont* f = Font(font);
    if (!f) return std::nullopt;
    // Null text is measured as empty text; only a missing font gives no result.
    return Measure(*f, text ? std::string_view(text) : std::string_view());
}

std::optional<WrapInfo> CalcInfoWrap(int64_t font, const char* text, int32_t width, int32_t indent) {
    const CFont* f = Font(font);
    if (!f || !text) return std::nullopt;
    WrapInfo out;
    for (const WrappedLine& l : Wrap(*f, CutCopy(text, Cutter::CalcInfoWrap), width, indent)) {
        const LineInfo info = Measure(*f, l.text);
        out.widestLine = std::max(out.widestLine, info.size.width);
        out.totalHeight += info.size.height;
        if (out.firstBaseLine == 0) out.firstBaseLine = info.baseLine;
    }
    return out;
}

int32_t FindWrapPoint(int64_t font, const char* text, int32_t width) {
    const CFont* f = Font(font);
    if (!f || !text) return -1;
    int64_t sum = 0;
    int32_t breakAt = -1;
    for (int32_t i = 0; text[i]; ++i) {
        // The same break rule as in Wrap, without indent or length limit: "ab cde" at width 40
        // with 10-wide characters returns 1. A first character that is too wide alone also gives
        // -1.
        if (text[i] == ' ' && i > 1) breakAt = i - 1;
        sum += f->Width(Ch(text[i]));
        if (sum > width) return breakAt >= 0 ? breakAt : i - 1;
    }
    return -1;
}

Point GetStringWrapEndXY(int64_t font, int32_t count, const char* text, int32_t width) {
    const CFont* f = Font(font);
    if (!f || !text) return {};
    MVReport::message("FontManager::GetStringWrapEndXY - msg is %d bytes\n",
                      int(std::min<size_t>(std::strlen(text), INT32_MAX - 1) + 1));
    return WrapEnd(*f, count, CutCopy(text, Cutter::GetStringWrapEndXY), width);
}

int32_t CharsThatFit(int64_t font, const char* text, int32_t width) {
    const CFont* f = Font(font);
    if (!f || !text) return 0;
    int32_t n = 0;
    int64_t free = width;
    // The comparison is strict: in width 30 only two 10-wide characters count, since the third
    // would need more than the 10 still free.
    for (; text[n] && f->Width(Ch(text[n])) < free; ++n) free -= f->Width(Ch(text[n]));
    return n;
}

int32_t CharsThatFitInBox(int64_t font, const char* text, int32_t width, Size box) {
    const CFont* f = Font(font);
    if (!f || !text) return 0;
    const std::string_view copy = CutCopy(text, Cutter::GetStringWrapEndXY);
    auto inBox = [&](int32_t n) {
        const Point end = WrapEnd(*f, n, copy, width);
        return end.x <= box.width && end.y <= box.height;
    };
    // Every count past the copy ends where the copy ends.
    const size_t length = std::strlen(text);
    // For 300 characters the copy holds 255; if its end is in the box, 300 is returned.
    if (length > copy.size() && inBox(int32_t(copy.size()))) return int32_t(std::min<size_t>(length, INT32_MAX));
    // Searched from the longest count down, because x falls back at each new line and a shorter
    // prefix can lie outside the box when a longer one lies inside. Each step wraps the copy
    // again.
    for (int32_t n = int32_t(copy.size()); n >= 0; --n)
        if (inBox(n)) return n;
    return 0;
}

void SetFontForTest(int32_t slot, std::unique_ptr<CFont> font) {
    // The font keeps the hueMode it arrives with; one for a slot out of range is deleted.
    if (slot >= 0 && slot < kFontCount) g_fonts[size_t(slot)] = std::move(font);
}

void ResetForTest() {
    Clear();
    g_missingLogged.clear();
    SetVersionPatcher(VersionPatchKind::Font, nullptr);
}

}  // namespace FontManager
