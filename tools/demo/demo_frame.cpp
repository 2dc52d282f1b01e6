#include "demo/demo_frame.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/png_writer.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/unicode_font.h"
#include "demo/demo_support.h"
#include "forge/art_files.h"
#include "forge/forge.h"
#include "forge/unifont_files.h"

namespace fs = std::filesystem;

namespace demo {
namespace {

constexpr uint16_t kBackground = 0x0C63;
constexpr uint16_t kFrameColour = 0x7FFF;
constexpr uint16_t kLabelColour = 0x7FFF;

// ---- the label font -----------------------------------------------------------------------------

// 3 x 5 glyphs, five rows of three bits (the left pixel is the high bit), top row first.
struct Glyph {
    char c;
    uint16_t rows;
};
constexpr uint16_t G(int r0, int r1, int r2, int r3, int r4) {
    return static_cast<uint16_t>(r0 << 12 | r1 << 9 | r2 << 6 | r3 << 3 | r4);
}
constexpr Glyph kGlyphs[] = {
    {'A', G(2, 5, 7, 5, 5)}, {'B', G(6, 5, 6, 5, 6)}, {'C', G(3, 4, 4, 4, 3)}, {'D', G(6, 5, 5, 5, 6)},
    {'E', G(7, 4, 6, 4, 7)}, {'F', G(7, 4, 6, 4, 4)}, {'G', G(3, 4, 5, 5, 3)}, {'H', G(5, 5, 7, 5, 5)},
    {'I', G(7, 2, 2, 2, 7)}, {'J', G(1, 1, 1, 5, 2)}, {'K', G(5, 5, 6, 5, 5)}, {'L', G(4, 4, 4, 4, 7)},
    {'M', G(5, 7, 7, 5, 5)}, {'N', G(6, 5, 5, 5, 5)}, {'O', G(2, 5, 5, 5, 2)}, {'P', G(6, 5, 6, 4, 4)},
    {'Q', G(2, 5, 5, 6, 3)}, {'R', G(6, 5, 6, 5, 5)}, {'S', G(3, 4, 2, 1, 6)}, {'T', G(7, 2, 2, 2, 2)},
    {'U', G(5, 5, 5, 5, 7)}, {'V', G(5, 5, 5, 5, 2)}, {'W', G(5, 5, 7, 7, 5)}, {'X', G(5, 5, 2, 5, 5)},
    {'Y', G(5, 5, 2, 2, 2)}, {'Z', G(7, 1, 2, 4, 7)}, {'0', G(7, 5, 5, 5, 7)}, {'1', G(2, 6, 2, 2, 7)},
    {'2', G(6, 1, 2, 4, 7)}, {'3', G(6, 1, 2, 1, 6)}, {'4', G(5, 5, 7, 1, 1)}, {'5', G(7, 4, 6, 1, 6)},
    {'6', G(3, 4, 7, 5, 7)}, {'7', G(7, 1, 2, 2, 2)}, {'8', G(7, 5, 7, 5, 7)}, {'9', G(7, 5, 7, 1, 6)},
    {'-', G(0, 0, 7, 0, 0)}, {'.', G(0, 0, 0, 0, 2)}, {',', G(0, 0, 0, 2, 4)}, {'/', G(1, 1, 2, 4, 4)},
    {'(', G(2, 4, 4, 4, 2)}, {')', G(2, 1, 1, 1, 2)}, {':', G(0, 2, 0, 2, 0)}, {'+', G(0, 2, 7, 2, 0)},
};

uint16_t GlyphRows(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return 0;
}

void FillRect(const Surface16& s, const Rect& r, uint16_t colour) {
    const Rect c = r.intersect(s.clip);
    for (int32_t y = c.top; y < c.bottom; ++y)
        for (int32_t x = c.left; x < c.right; ++x) s.row(y)[x] = colour;
}

void FrameRect(const Surface16& s, const Rect& r, uint16_t colour) {
    FillRect(s, {r.left, r.top, r.right, r.top + 1}, colour);
    FillRect(s, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillRect(s, {r.left, r.top, r.left + 1, r.bottom}, colour);
    FillRect(s, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

// ---- the sections -----------------------------------------------------------------------------
// Each element draws into its box through the graphics layer's own drawers: a dark fill, a
// frame, a label in font 0, then the element. A section whose data the install lacks shows a
// labelled placeholder instead, so a damaged install still gives a readable picture.

using SectionDraw = std::function<void(const Surface16&, const Rect&, const std::string&)>;

struct Section {
    DemoSection where;
    SectionDraw draw;
};

constexpr uint16_t kBoxFill = 0x0842;
constexpr uint16_t kMissingFill = 0x3000;

// The box and its label in font 0 (unhued), the label's ink 3 to 7 rows below the box's top.
void OpenBox(const Surface16& s, const Rect& box, const std::string& label) {
    FillRect(s, box, kBoxFill);
    FrameRect(s, box, kFrameColour);
    FontManager::DrawString({box.left + 4, box.top + 7}, 0, 0, label.c_str(), s);
}

// The window frame of gump arts kDemoFrameFirst + 0..8 (corner, top, corner, left, middle,
// right, corner, bottom, corner) around `window`, edges and middle tiled.
bool DrawWindowFrame(const Surface16& s, const Rect& window) {
    const int32_t first = static_cast<int32_t>(forge::kDemoFrameFirst);
    Size piece[9];
    for (int p = 0; p < 9; ++p) {
        piece[p] = GetGumpSize(first + p);
        if (piece[p].empty()) return false;
    }
    const int32_t l = window.left, t = window.top, r = window.right, b = window.bottom;
    const int32_t il = l + piece[3].width, ir = r - piece[5].width;
    const int32_t it = t + piece[1].height, ib = b - piece[7].height;
    // A part tiled over `area`: rows of copies from the area's top-left corner.
    auto tile = [&](int p, const Rect& area) {
        const Surface16 part = s.clipped(area);
        for (int32_t y = area.top; y < area.bottom; y += piece[p].height) {
            const GumpArtItem art = GetGumpArt(first + p);  // fetched again: the bytes are the cache's
            if (art) TileGumpArtRow(art, part, {area.left, y});
        }
    };
    tile(4, {il, it, ir, ib});
    tile(1, {l + piece[0].width, t, r - piece[2].width, t + piece[1].height});
    tile(7, {l + piece[6].width, b - piece[7].height, r - piece[8].width, b});
    tile(3, {l, t + piece[0].height, il, b - piece[6].height});
    tile(5, {ir, t + piece[2].height, r, b - piece[8].height});
    DrawGump(SpanCopy, first + 0, s, {l, t});
    DrawGump(SpanCopy, first + 2, s, {r - piece[2].width, t});
    DrawGump(SpanCopy, first + 6, s, {l, b - piece[6].height});
    DrawGump(SpanCopy, first + 8, s, {r - piece[8].width, b - piece[8].height});
    return true;
}

void DrawGumpFrameSection(const Surface16& s, const Rect& box, const std::string& label) {
    OpenBox(s, box, label);
    const Rect window{box.left + 6, box.top + 14, box.right - 6, box.bottom - 6};
    if (!DrawWindowFrame(s, window)) {
        DrawPlaceholder(s, window, "NO FRAME ART", kMissingFill);
        return;
    }
    FontManager::DrawString({window.left + 24, window.top + 32}, 2, 0, "A window", s);
    FontManager::DrawString({window.left + 24, window.top + 52}, 3, 0, "gump art 2600-2608, tiled", s);
}

// Item art through the run-length art blitter. Row 0: the three demo items plain in slots 0..2,
// then hued in slots 3..5; row 1: hued with two other hues.
void DrawItemArtSection(const Surface16& s, const Rect& box, const std::string& label, bool partial) {
    OpenBox(s, box, label);
    const SpanHandler hued = partial ? SpanPartialHue : SpanHue;
    const int64_t rowHues[2][2] = {{0, kDemoItemHues[0]}, {kDemoItemHues[1], kDemoItemHues[2]}};
    for (int row = 0; row < 2; ++row)
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 3; ++i) {
                const int64_t hue = rowHues[row][half];
                const ArtItem item = GetArt(static_cast<int32_t>(forge::kDemoItemArts[i]));
                const Rect slot =
                    Rect::FromPointSize({box.left + kDemoItemSlot.x + (half * 3 + i) * kDemoItemSlot.width,
                                         box.top + kDemoItemSlot.y + row * kDemoItemSlot.height},
                                        {kDemoItemSlot.width, kDemoItemSlot.height});
                if (!item) {
                    DrawPlaceholder(s, slot, "NO ART", kMissingFill);
                    continue;
                }
                SetSpanHue(hue);
                SkipDrawHandler::draw(hue ? hued : SpanCopy, item, s.clipped(slot), {slot.left, slot.top});
            }
    SetSpanHue(0);
}

// One line of 8-bit font `font`: the font's number in font 0, then a sample in the font itself,
// hued by every pixel or by its grey pixels only. Fonts come with a hue mode of their own; the
// demo shows each font both ways, so the mode is set for the line and put back afterwards.
void DrawFontSection(const Surface16& s, const Rect& box, const std::string& label, int font, bool partial) {
    (void)label;  // both lines of a font carry the same label, so that they can be compared
    FillRect(s, box, kBoxFill);
    FrameRect(s, box, kFrameColour);
    const std::string name = "font " + std::to_string(font);
    FontManager::DrawString({box.left + 4, box.top + 10}, 0, 0, name.c_str(), s);
    const CFont* f = FontManager::Font(font);
    if (!f) {
        DrawPlaceholder(s, Rect{box.left + kDemoFontSampleX, box.top, box.right, box.bottom}, "NO FONT", kMissingFill);
        return;
    }
    // The font table owns its fonts as mutable objects; only its accessor hands them out const.
    CFont& mutableFont = const_cast<CFont&>(*f);
    const uint32_t mode = mutableFont.hueMode;
    mutableFont.hueMode = partial ? 1 : 0;
    const int32_t hue = kDemoFontHues[font % std::size(kDemoFontHues)];
    FontManager::DrawString({box.left + kDemoFontSampleX, box.top + 11}, font, hue, "Quick brown fox 0123 - Hued!", s);
    mutableFont.hueMode = mode;
}

constexpr char kParagraph[] =
    "A paragraph wrapped to the width of its box, word by word; every line after the first is "
    "indented by two spaces. Long words such as extraordinarily move down whole.";

void DrawParagraphSection(const Surface16& s, const Rect& box, const std::string& label) {
    OpenBox(s, box, label);
    if (!FontManager::IsFontLoaded(1)) {
        DrawPlaceholder(s, {box.left + 4, box.top + 14, box.right - 4, box.bottom - 4}, "NO FONT", kMissingFill);
        return;
    }
    FontManager::DrawstringBuf({box.left + 6, box.top + 16}, 1, 0, kParagraph, box.width() - 12, s, 2, 10, false);
}

enum class UnicodeStyle { Bold, Italic, Underline, Selection };

std::u16string U16(const char* text) { return std::u16string(text, text + std::strlen(text)); }

void DrawUnicodeSection(const Surface16& s, const Rect& box, const std::string& label, UnicodeStyle style) {
    OpenBox(s, box, label);
    if (!UnicodeFontsLoaded()) {
        DrawPlaceholder(s, {box.left + 4, box.top + 14, box.right - 4, box.bottom - 4}, "NO UNICODE FONT",
                        kMissingFill);
        return;
    }
    constexpr uint32_t kStyles[] = {0x10, 0x08, 0x20, 0};
    const char* texts[] = {"Bold unicode text, two lines.", "Italic unicode text, two lines.",
                           "Underlined unicode text here.", "Selected: part of this text."};
    const int i = static_cast<int>(style);
    const std::u16string text = U16(texts[i]);
    const Point at{box.left + 6, box.top + 14};
    const int32_t width = box.width() - 12;
    UnicodeSetStyle(kStyles[i]);
    if (style == UnicodeStyle::Selection)
        UnicodeDrawStringBufSelected(s, width, text.c_str(), at, kDemoUnicodeColour, kDemoSelectedColour,
                                     kDemoSelection.first, kDemoSelection.last);
    else
        UnicodeDrawStringBuf(s, width, text.c_str(), at, kDemoUnicodeColour, false);
    UnicodeRestoreStyle();
}

// Latin text, CJK ideographs, CJK punctuation and Hangul syllables on one line, so that a wide
// enough box shows every script the unicode engine draws.
std::u16string CjkLine() {
    std::u16string line = U16("CJK: ");
    for (char16_t u : forge::kForgedCjkUnits) line += u;
    if (!forge::kForgedCjkPunctuation.empty()) line += forge::kForgedCjkPunctuation.front();
    line += U16(" Hangul: ");
    for (char16_t u : forge::kForgedHangulUnits) line += u;
    if (forge::kForgedCjkPunctuation.size() > 1) line += forge::kForgedCjkPunctuation[1];
    return line;
}

void DrawCjkSection(const Surface16& s, const Rect& box, const std::string& label) {
    OpenBox(s, box, label);
    if (!UnicodeFontsLoaded()) {
        DrawPlaceholder(s, {box.left + 4, box.top + 14, box.right - 4, box.bottom - 4}, "NO UNICODE FONT",
                        kMissingFill);
        return;
    }
    const std::u16string line = CjkLine();
    UnicodeSetStyle(0);
    UnicodeDrawStringBuf(s, box.width() - 12, line.c_str(), {box.left + 6, box.top + 14}, kDemoUnicodeColour, false);
    UnicodeRestoreStyle();
}

const std::vector<Section>& Sections() {
    static const std::vector<Section> sections = [] {
        std::vector<Section> v;
        v.push_back({{"GUMP FRAME", {8, 8, 248, 168}}, DrawGumpFrameSection});
        v.push_back({{"HUED ITEM ART", {256, 8, 440, 84}}, [](const Surface16& s, const Rect& b, const std::string& l) {
                         DrawItemArtSection(s, b, l, false);
                     }});
        v.push_back(
            {{"PARTIAL-HUED ITEM ART", {256, 92, 440, 168}},
             [](const Surface16& s, const Rect& b, const std::string& l) { DrawItemArtSection(s, b, l, true); }});
        v.push_back({{"WRAPPED PARAGRAPH", {448, 8, 632, 168}}, DrawParagraphSection});
        for (int font = 0; font < kDemoFontCount; ++font) {
            const int32_t top = 176 + font * 18;
            for (bool partial : {false, true}) {
                const Rect box = partial ? Rect{322, top, 632, top + 17} : Rect{8, top, 318, top + 17};
                const std::string label = "FONT " + std::to_string(font) + (partial ? " PARTIAL-HUED" : " HUED");
                v.push_back({{label, box}, [font, partial](const Surface16& s, const Rect& b, const std::string& l) {
                                 DrawFontSection(s, b, l, font, partial);
                             }});
            }
        }
        const char* styleNames[] = {"UNICODE BOLD", "UNICODE ITALIC", "UNICODE UNDERLINE", "UNICODE SELECTION"};
        for (int i = 0; i < 4; ++i) {
            const Rect box{8 + i * 156, 360, 8 + i * 156 + 152, 418};
            const UnicodeStyle style = static_cast<UnicodeStyle>(i);
            v.push_back({{styleNames[i], box}, [style](const Surface16& s, const Rect& b, const std::string& l) {
                             DrawUnicodeSection(s, b, l, style);
                         }});
        }
        v.push_back({{"CJK LINE", {8, 424, 632, 472}}, DrawCjkSection});
        return v;
    }();
    return sections;
}

}  // namespace

const std::vector<DemoSection>& DemoSections() {
    static const std::vector<DemoSection> list = [] {
        std::vector<DemoSection> v;
        for (const Section& s : Sections()) v.push_back(s.where);
        return v;
    }();
    return list;
}

int32_t DrawLabel(const Surface16& target, Point at, const std::string& text, uint16_t colour, int32_t scale) {
    if (scale < 1) scale = 1;
    int32_t x = at.x;
    for (char c : text) {
        const uint16_t rows = GlyphRows(c);
        for (int gy = 0; gy < 5; ++gy)
            for (int gx = 0; gx < 3; ++gx)
                if (rows >> ((4 - gy) * 3 + (2 - gx)) & 1)
                    FillRect(target, Rect::FromPointSize({x + gx * scale, at.y + gy * scale}, {scale, scale}), colour);
        x += 4 * scale;
    }
    return x - at.x;
}

void DrawPlaceholder(const Surface16& target, const Rect& box, const std::string& label, uint16_t fill) {
    FillRect(target, box, fill);
    FrameRect(target, box, kFrameColour);
    // The label sits in the top-left corner, clipped to the box.
    DrawLabel(target.clipped({box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}), {box.left + 3, box.top + 2},
              label, kLabelColour);
}

void DrawDemoFrame(Surface16& target) {
    FillRect(target, target.bounds(), kBackground);
    for (const Section& s : Sections()) s.draw(target.clipped(s.where.box), s.where.box, s.where.label);
}

void StartDemoManagers() {
    // The client's order, as far as the frame's elements need them.
    FileManager::startup();
    GraphicManager::startup();
    HueManager::startup();
    FontManager::startup();
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
    UnicodeLoadFonts();
}

void StopDemoManagers() {
    UnicodeResetForTest();  // unmaps the unicode fonts before their files can go
    FontManager::shutdown();
    CDHDCache::shutdown();
    FileManager::shutdown();
}

bool WriteDemoFrame(const std::string& pngPath, std::string* error) {
    return InForgedInstall("moravel-demo-", error, [&] {
        bool ok = true;
        StartDemoManagers();
        OwnedSurface16 frame(kDemoFrameSize);
        Surface16 view = frame.view();
        DrawDemoFrame(view);
        ok = PngWriter::WritePng555(pngPath, view, error);
        StopDemoManagers();
        return ok;
    });
}

}  // namespace demo
