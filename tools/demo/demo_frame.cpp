#include "demo/demo_frame.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/graphic_manager.h"
#include "core/gfx/hue_manager.h"
#include "demo/png_writer.h"
#include "forge/forge.h"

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
// Each element draws into its box. Until its drawer is linked in, a section shows a placeholder;
// the comment of each says what goes there.

using SectionDraw = std::function<void(const Surface16&, const Rect&, const std::string&)>;

struct Section {
    DemoSection where;
    SectionDraw draw;
};

void Placeholder(const Surface16& s, const Rect& box, const std::string& label, uint16_t fill) {
    DrawPlaceholder(s, box, label, fill);
}

// The gump frame: the nine pieces of gump arts 3000-3008 around a tiled middle (gump-art blitter).
void DrawGumpFrameSection(const Surface16& s, const Rect& box, const std::string& label) {
    Placeholder(s, box, label, 0x2529);
}

// Item art through the run-length art blitter: hued (SpanHue) and partially hued
// (SpanPartialHue) with a hue of the forged table.
void DrawItemArtSection(const Surface16& s, const Rect& box, const std::string& label, bool partial) {
    Placeholder(s, box, label, partial ? 0x2144 : 0x1D08);
}

// One line of 8-bit font `font` (FontManager): the font's name and a sample text, hued or
// partially hued.
void DrawFontSection(const Surface16& s, const Rect& box, const std::string& label, int font, bool partial) {
    (void)font;
    Placeholder(s, box, label, partial ? 0x18A5 : 0x14A5);
}

// A paragraph in an 8-bit font wrapped to the box's width (word wrap with an indent).
void DrawParagraphSection(const Surface16& s, const Rect& box, const std::string& label) {
    Placeholder(s, box, label, 0x2108);
}

enum class UnicodeStyle { Bold, Italic, Underline, Selection };
// Unicode text (the unicode font engine) in one style: bold, italic, underlined, or with a
// selected range.
void DrawUnicodeSection(const Surface16& s, const Rect& box, const std::string& label, UnicodeStyle style) {
    const uint16_t fills[] = {0x1CE7, 0x1CC7, 0x18E7, 0x20E7};
    Placeholder(s, box, label, fills[static_cast<int>(style)]);
}

// A line of CJK and Hangul text through the unicode font engine, broken by the CJK rule.
void DrawCjkSection(const Surface16& s, const Rect& box, const std::string& label) {
    Placeholder(s, box, label, 0x2063);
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
            const int32_t top = 176 + font * 16;
            for (bool partial : {false, true}) {
                const Rect box = partial ? Rect{322, top, 632, top + 14} : Rect{8, top, 318, top + 14};
                const std::string label = "FONT " + std::to_string(font) + (partial ? " PARTIAL-HUED" : " HUED");
                v.push_back({{label, box}, [font, partial](const Surface16& s, const Rect& b, const std::string& l) {
                                 DrawFontSection(s, b, l, font, partial);
                             }});
            }
        }
        const char* styleNames[] = {"UNICODE BOLD", "UNICODE ITALIC", "UNICODE UNDERLINE", "UNICODE SELECTION"};
        for (int i = 0; i < 4; ++i) {
            const Rect box{8 + i * 156, 344, 8 + i * 156 + 152, 424};
            const UnicodeStyle style = static_cast<UnicodeStyle>(i);
            v.push_back({{styleNames[i], box}, [style](const Surface16& s, const Rect& b, const std::string& l) {
                             DrawUnicodeSection(s, b, l, style);
                         }});
        }
        v.push_back({{"CJK LINE", {8, 432, 632, 472}}, DrawCjkSection});
        return v;
    }();
    return sections;
}

// An environment variable set for a scope, then given back its earlier value.
class ScopedEnvVar {
  public:
    ScopedEnvVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string FreshTempFolder() {
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path p = fs::temp_directory_path() / ("moravel-demo-" + std::to_string(rd()));
        std::error_code ec;
        if (fs::create_directory(p, ec)) return p.string();
    }
    return {};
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

bool WriteDemoFrame(const std::string& pngPath, std::string* error) {
    const std::string dir = FreshTempFolder();
    if (dir.empty()) {
        if (error) *error = "cannot make a temporary folder";
        return false;
    }
    bool ok = forge::WriteInstall(dir, forge::Options{}, error);
    if (ok) {
        ScopedEnvVar registry("MORAVEL_REGISTRY", dir + "/registry.txt");
        // The managers in the client's order, as far as the frame's elements need them.
        FileManager::startup();
        GraphicManager::startup();
        HueManager::startup();
        FontManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();

        OwnedSurface16 frame(kDemoFrameSize);
        Surface16 view = frame.view();
        DrawDemoFrame(view);
        ok = WritePng555(pngPath, view, error);

        FontManager::shutdown();
        CDHDCache::shutdown();
        FileManager::shutdown();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ok;
}

}  // namespace demo
