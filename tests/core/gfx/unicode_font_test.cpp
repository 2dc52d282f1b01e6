#include "core/gfx/unicode_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/file_manager.h"
#include "forge/forge.h"
#include "forge/unifont_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

using forge::ForgedGlyph;
using forge::GlyphFromRows;

constexpr char16_t kIdeo = 0x4E00, kIdeo2 = 0x4E8C, kFullStop = 0x3002, kCloseBracket = 0x300D;
constexpr uint16_t kInk = 0x7C00, kSel = 0x03E0, kCanary = 0x5555;

// Test fonts with simple shapes: every small letter a solid 5 x 5 block on rows 7-11 (advance 6
// in font 1); font 0 makes them 3 wide and font 2 7 wide, so the font in use shows in a width.
// Ideographs are solid 11 x 11 blocks (advance 12), the full stop and the closing bracket 3 wide.
std::vector<ForgedGlyph> TestGlyphs(int font) {
    const int letterWidth = font == 0 ? 3 : font == 2 ? 7 : 5;
    std::vector<ForgedGlyph> g;
    for (char16_t c = 'a'; c <= 'z'; ++c)
        g.push_back(GlyphFromRows(c, 0, 7, std::vector<std::string>(5, std::string(size_t(letterWidth), '#'))));
    for (char16_t c : {kIdeo, kIdeo2})
        g.push_back(GlyphFromRows(c, 0, 1, std::vector<std::string>(11, std::string(11, '#'))));
    g.push_back(GlyphFromRows(kFullStop, 0, 9, {"###", "#.#", "###"}));
    g.push_back(GlyphFromRows(kCloseBracket, 0, 6, {"..#", "..#", "###"}));
    return g;
}

// A buffer that is exactly the font's size, so the sanitizer sees any read past its end.
struct ExactBytes {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    explicit ExactBytes(const std::vector<uint8_t>& bytes)
        : data(new uint8_t[bytes.size() ? bytes.size() : 1]), size(bytes.size()) {
        if (size) std::memcpy(data.get(), bytes.data(), size);
    }
};

class UnicodeFont : public ::testing::Test {
  protected:
    void SetUp() override {
        UnicodeResetForTest();
        for (int f = 0; f < 3; ++f) {
            fonts_[f] = std::make_unique<ExactBytes>(forge::UnifontFile(TestGlyphs(f)));
            UnicodeAttachFontForTest(f, fonts_[f]->data.get(), fonts_[f]->size);
        }
    }
    void TearDown() override { UnicodeResetForTest(); }

    // A 64 x 40 target filled with the canary, clipped to `clip`.
    Surface16 Target(Rect clip = {0, 0, 64, 40}) {
        pixels_.assign(64 * 40, kCanary);
        Surface16 s(pixels_.data(), 64, 40, 64);
        return s.clipped(clip);
    }
    uint16_t At(int x, int y) const { return pixels_[size_t(y) * 64 + size_t(x)]; }
    // The rows of the target where anything was drawn.
    std::vector<int> InkedRows() const {
        std::vector<int> rows;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x)
                if (At(x, y) != kCanary) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    }

    std::unique_ptr<ExactBytes> fonts_[3];
    std::vector<uint16_t> pixels_;
};

TEST_F(UnicodeFont, StyleTablePicksFontAndEffects) {
    EXPECT_EQ(UnicodeGetFont(), 1);  // no style set yet
    const struct {
        uint32_t style;
        int32_t font;
        bool italic, bold, underlined, right, centred;
    } cases[] = {
        {0x0000, 1, false, false, false, false, false}, {0x0002, 2, false, false, false, false, false},
        {0x0004, 0, false, false, false, false, false}, {0x0102, 2, false, true, true, false, false},
        {0x0100, 0, false, true, true, false, false},   {0x0200, 0, false, true, false, false, false},
        {0x0400, 0, false, false, false, false, false}, {0x0008, 1, true, false, false, false, false},
        {0x0040, 1, true, false, false, false, false},  {0x1000, 1, true, false, false, false, false},
        {0x0010, 1, false, true, false, false, false},  {0x0080, 1, false, true, false, false, false},
        {0x0800, 1, false, true, false, false, false},  {0x0020, 1, false, false, true, false, false},
        {0x10000, 1, false, false, true, false, false}, {0x4000, 1, false, false, false, true, false},
        {0x8000, 1, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        UnicodeSetStyle(c.style);
        EXPECT_EQ(UnicodeGetFont(), c.font) << std::hex << c.style;
        EXPECT_EQ(UnicodeStyleIsItalic(), c.italic) << std::hex << c.style;
        EXPECT_EQ(UnicodeStyleIsBold(), c.bold) << std::hex << c.style;
        EXPECT_EQ(UnicodeStyleIsUnderlined(), c.underlined) << std::hex << c.style;
        EXPECT_EQ(UnicodeStyleIsRightAligned(), c.right) << std::hex << c.style;
        EXPECT_EQ(UnicodeStyleIsCentred(), c.centred) << std::hex << c.style;
    }
}

TEST_F(UnicodeFont, RestoreGoesBackOneLevelAndMissingFontsFallBackToZero) {
    UnicodeSetStyle(0x0100);
    EXPECT_EQ(UnicodeGetFont(), 0);
    EXPECT_EQ(UnicodeGetCharWidth('a'), 3 + 1 + 1);  // font 0, bold
    UnicodeRestoreStyle();
    EXPECT_EQ(UnicodeGetFont(), 1);
    EXPECT_EQ(UnicodeGetStyle(), 0u);
    EXPECT_EQ(UnicodeGetCharWidth('a'), 6);

    UnicodeAttachFontForTest(2, nullptr, 0);
    UnicodeSetStyle(0x0002);
    EXPECT_EQ(UnicodeGetFont(), 0);
    UnicodeSetFont(2);
    EXPECT_EQ(UnicodeGetFont(), 0);
    UnicodeSetFont(7);
    EXPECT_EQ(UnicodeGetFont(), 0);
    UnicodeSetFont(1);
    EXPECT_EQ(UnicodeGetFont(), 1);
}

TEST_F(UnicodeFont, AdvancesWithStylesCompactAndMissingGlyphs) {
    const struct {
        uint32_t style;
        bool compact;
        int32_t glyph, noGlyphPrefix;
    } cases[] = {
        {0x0000, false, 6, 1}, {0x0000, true, 5, 0}, {0x0018, false, 8, 3}, {0x0018, true, 7, 2}, {0x0008, false, 7, 2},
    };
    for (const auto& c : cases) {
        UnicodeSetStyle(c.style);
        UnicodeSetCompact(c.compact);
        EXPECT_EQ(UnicodeGetCharWidth('a'), c.glyph) << c.style << " " << c.compact;
        EXPECT_EQ(UnicodeGetCharWidth('A'), c.noGlyphPrefix) << c.style << " " << c.compact;
        EXPECT_EQ(UnicodeGetCharWidth(' '), 8);
        // The line measurement gives a unit without a glyph no room at all.
        EXPECT_EQ(UnicodeCalcInfo(u"aAa").width, 2 * c.glyph);
        EXPECT_EQ(UnicodeGetStringWidth(u"aAa"), 2 * c.glyph + c.noGlyphPrefix);
        EXPECT_EQ(UnicodeGetWidthOfChars(2, u"aAa"), c.glyph + c.noGlyphPrefix);
    }
    UnicodeSetCompact(false);
    UnicodeSetStyle(0);
    const UnicodeTextInfo two = UnicodeCalcInfo(u"  ");
    EXPECT_EQ(two.width, 16);
    EXPECT_EQ(two.height, 18);
    EXPECT_EQ(UnicodeGetWidthOfChars(0, u"aa"), 0);
    EXPECT_EQ(UnicodeGetWidthOfChars(-3, u"aa"), 0);
    EXPECT_EQ(UnicodeGetWidthOfChars(50, u"aa"), 12);

    UnicodeGlyphInfo info;
    EXPECT_EQ(UnicodeGetGlyph(' ', &info), nullptr);
    EXPECT_EQ(info.width, 8);
    EXPECT_NE(UnicodeGetGlyph('a', &info), nullptr);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(info.yOffset, 7);
    EXPECT_TRUE(UnicodeHasGlyph(' '));
    EXPECT_FALSE(UnicodeHasGlyph('A'));

    const std::string log = mvtest::LogDuring([] { EXPECT_EQ(UnicodeCalcInfo(nullptr).width, 0); });
    EXPECT_NE(log.find("UnicodeCalcInfo: text == 0. code may have crashed. setting width to 0."), std::string::npos);
}

TEST_F(UnicodeFont, UnreasonableSpaceWidthIsShownAndStillSet) {
    for (int32_t w : {25, 0, -1, 21}) {
        mvtest::ScopedMessageBoxRecorder boxes;
        UnicodeSetSpaceWidth(w);
        EXPECT_EQ(UnicodeGetSpaceWidth(), w);
        ASSERT_EQ(boxes.boxes.size(), 1u) << w;
        EXPECT_EQ(boxes.boxes[0], "UnicodeSetSpaceWidth(): Unreasonable width of space character.");
    }
    for (int32_t w : {1, 20}) {
        mvtest::ScopedMessageBoxRecorder boxes;
        UnicodeSetSpaceWidth(w);
        EXPECT_TRUE(boxes.boxes.empty()) << w;
    }
}

// Malformed glyphs: each is missing (no pointer, no advance in a line, nothing drawn), and no
// byte outside the exact-size font buffer is read (the sanitizer build checks that).
TEST_F(UnicodeFont, MalformedGlyphsAreMissingAndNeverReadOutsideTheFile) {
    const std::vector<uint8_t> good = forge::UnifontFile({GlyphFromRows('a', 0, 0, {"#####", "#####"})});
    const uint32_t glyphAt = uint32_t(kUnicodeGlyphTableSize);
    auto setOffset = [](std::vector<uint8_t>& f, char16_t unit, uint32_t off) {
        for (int i = 0; i < 4; ++i) f[size_t(unit) * 4 + size_t(i)] = uint8_t(off >> (8 * i));
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"offset past the end",
         [&] {
             auto f = good;
             setOffset(f, 'a', 0xFFFFFFF0u);
             return f;
         }()},
        {"offset at the last byte",
         [&] {
             auto f = good;
             setOffset(f, 'a', uint32_t(f.size() - 1));
             return f;
         }()},
        {"header cut",
         [&] {
             auto f = good;
             f.resize(glyphAt + 3);
             return f;
         }()},
        {"last row cut",
         [&] {
             auto f = good;
             f.pop_back();
             return f;
         }()},
        {"negative width",
         [&] {
             auto f = good;
             f[glyphAt + 2] = 0xFB;
             return f;
         }()},
        {"negative height",
         [&] {
             auto f = good;
             f[glyphAt + 3] = 0x80;
             return f;
         }()},
        {"height past the end",
         [&] {
             auto f = good;
             f[glyphAt + 3] = 100;
             return f;
         }()},
        {"table cut before the unit",
         [&] {
             auto f = good;
             f.resize(size_t('a') * 4 + 2);
             return f;
         }()},
        {"empty file", {}},
    };
    for (const auto& c : cases) {
        ExactBytes bytes(c.bytes);
        UnicodeAttachFontForTest(1, bytes.data.get(), bytes.size);
        UnicodeSetFont(1);
        UnicodeGlyphInfo info{1, 1, 1, 1};
        const std::string log = mvtest::LogDuring([&] {
            EXPECT_EQ(UnicodeGetGlyph('a', &info), nullptr) << c.what;
            EXPECT_FALSE(UnicodeHasGlyph('a')) << c.what;
            EXPECT_EQ(UnicodeCalcInfo(u"aaa").width, 0) << c.what;
            Surface16 t = Target();
            UnicodeSetStyle(0x0038);  // bold, italic, underlined: every path of the renderer
            UnicodeRenderText(t, u"aaa", {0, 0}, kInk);
            UnicodeSetStyle(0);
        });
        EXPECT_EQ(info.width, 0) << c.what;
        EXPECT_EQ(info.height, 0) << c.what;
        EXPECT_TRUE(InkedRows().empty()) << c.what;
        // A damaged glyph is reported once, not on every use.
        size_t reports = 0;
        for (size_t at = log.find("glyph 0x0061"); at != std::string::npos; at = log.find("glyph 0x0061", at + 1))
            ++reports;
        EXPECT_LE(reports, 1u) << c.what;
    }
    // The same glyph ending exactly at the end of the file is whole.
    ExactBytes exact(good);
    UnicodeAttachFontForTest(1, exact.data.get(), exact.size);
    EXPECT_NE(UnicodeGetGlyph('a', nullptr), nullptr);
    EXPECT_EQ(UnicodeGetCharWidth('a'), 6);
}

// Glyphs found are remembered per font slot by the unit's low byte: units sharing it, other
// fonts and bytes attached again in a slot still give each its own glyph.
TEST_F(UnicodeFont, RememberedGlyphsStayTheirUnitsAndTheirFonts) {
    const struct {
        int font;
        char16_t unit;
        int32_t width;  // 0: no glyph
    } kLookups[] = {
        {1, u'a', 5}, {1, char16_t(0x161), 0}, {1, u'a', 5}, {1, char16_t(0x4E61), 0}, {0, u'a', 3},
        {1, u'a', 5}, {2, u'a', 7},            {1, kIdeo, 11}, {1, char16_t(0x100), 0}, {1, kIdeo, 11},
        {0, kIdeo, 11}, {1, char16_t(0x4F00), 0}, {1, u'b', 5},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& l : kLookups) {
            UnicodeSetFont(l.font);
            UnicodeGlyphInfo info;
            const uint8_t* rows = UnicodeGetGlyph(l.unit, &info);
            EXPECT_EQ(rows != nullptr, l.width > 0) << l.font << " " << int(l.unit);
            EXPECT_EQ(info.width, l.width) << l.font << " " << int(l.unit);
        }
    }
    // Slot 1 given font 2's bytes: its letters are 7 wide from then on.
    UnicodeSetFont(1);
    ASSERT_EQ(UnicodeGetCharWidth('a'), 6);
    UnicodeAttachFontForTest(1, fonts_[2]->data.get(), fonts_[2]->size);
    UnicodeSetFont(1);
    EXPECT_EQ(UnicodeGetCharWidth('a'), 8);
}

TEST_F(UnicodeFont, RendererPixelsForPlainItalicBoldUnderlineAndCompact) {
    // Plain: the block at columns 0-4, rows 7-11 (its y offset); nothing on the underline row.
    Surface16 t = Target();
    UnicodeRenderText(t, u"a", {3, 2}, kInk);
    EXPECT_EQ(At(3, 9), kInk);
    EXPECT_EQ(At(7, 13), kInk);
    EXPECT_EQ(At(8, 9), kCanary);
    EXPECT_EQ(At(3, 8), kCanary);
    EXPECT_EQ(At(3, 16), kCanary);

    // Italic shifts row r by (height - 1 - r) / 2: 2, 1, 1, 0, 0 for five rows.
    UnicodeSetStyle(0x0008);
    t = Target();
    UnicodeRenderText(t, u"a", {0, 0}, kInk);
    const int shift[5] = {2, 1, 1, 0, 0};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(At(shift[r], 7 + r), kInk) << r;
        EXPECT_EQ(At(shift[r] + 4, 7 + r), kInk) << r;
        if (shift[r] > 0) {
            EXPECT_EQ(At(shift[r] - 1, 7 + r), kCanary) << r;
        }
        EXPECT_EQ(At(shift[r] + 5, 7 + r), kCanary) << r;
    }

    // Bold doubles the rightmost pixel too; underline runs under the whole advance (6 + 1).
    UnicodeSetStyle(0x0030);
    t = Target();
    UnicodeRenderText(t, u"a a", {0, 0}, kInk);
    EXPECT_EQ(At(5, 7), kInk);
    EXPECT_EQ(At(6, 7), kCanary);
    for (int x = 0; x < 7 + 8 + 7; ++x) EXPECT_EQ(At(x, 14), kInk) << x;
    EXPECT_EQ(At(22, 14), kCanary);
    EXPECT_EQ(At(15, 7), kInk);  // the second letter after 7 + 8

    // Compact: the first lit pixel of each glyph row is halved, and the pen steps by 5.
    UnicodeSetStyle(0);
    UnicodeSetCompact(true);
    t = Target();
    UnicodeRenderText(t, u"aa", {0, 0}, kInk);
    const uint16_t half = (kInk >> 1) & 0x3DEF;
    EXPECT_EQ(At(0, 7), half);
    EXPECT_EQ(At(1, 7), kInk);
    EXPECT_EQ(At(5, 7), half);
    EXPECT_EQ(At(9, 7), kInk);
    EXPECT_EQ(At(10, 7), kCanary);
}

// The ink box of a line is the smallest rectangle holding every pixel the renderer sets, in each
// style (the test glyphs are solid, so every edge of the box is inked).
TEST_F(UnicodeFont, TheInkBoxIsTheRectangleALineDrawsIn) {
    const struct {
        uint32_t style;
        bool compact;
    } styles[] = {{0x0000, false}, {0x0008, false}, {0x0010, false}, {0x0020, false}, {0x1038, false}, {0x0000, true}};
    auto Box = [](Rect r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    };
    const char16_t* texts[] = {u"a", u"a a", u"\u4E00b", u" ", u"", u"ab\x3002 ", u" \x300D"};
    for (const auto& st : styles) {
        UnicodeSetStyle(st.style);
        UnicodeSetCompact(st.compact);
        for (const char16_t* text : texts) {
            SCOPED_TRACE(::testing::Message() << "style " << st.style << (st.compact ? " compact" : "") << " text of "
                                              << std::char_traits<char16_t>::length(text) << " units");
            Surface16 t = Target();
            UnicodeRenderText(t, text, {3, 2}, kInk);
            Rect drawn;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 64; ++x)
                    if (At(x, y) != kCanary) drawn = drawn.united({x, y, x + 1, y + 1});
            EXPECT_EQ(Box(UnicodeTextInk(text, {3, 2})), Box(drawn));
        }
    }
    UnicodeSetStyle(0);
    UnicodeSetCompact(false);
    EXPECT_TRUE(UnicodeTextInk(nullptr, {0, 0}).empty());
}

TEST_F(UnicodeFont, SelectionColoursOnlyTheUnitsOfTheRange) {
    Surface16 t = Target();
    UnicodeRenderTextSelected(t, u"a a", {0, 0}, kInk, kSel, 2, 2);
    EXPECT_EQ(At(0, 7), kInk);
    EXPECT_EQ(At(14, 7), kSel);
    UnicodeSetStyle(0x0020);
    t = Target();
    UnicodeRenderTextSelectedEntry(t, u"a a", {0, 0}, kInk, kSel, 1, 1);
    EXPECT_EQ(At(0, 7), kInk);
    EXPECT_EQ(At(7, 14), kSel);  // the selected space's underline
    EXPECT_EQ(At(14, 7), kInk);
    EXPECT_EQ(At(15, 14), kInk);
}

TEST_F(UnicodeFont, NothingOutsideTheClipChanges) {
    const Rect clip{10, 8, 30, 12};
    const Point pens[] = {
        {-3, 0}, {8, 2}, {26, 3}, {28, -6}, {0, 30}, {INT32_MAX - 4, 0}, {INT32_MIN + 4, INT32_MIN + 4}};
    for (uint32_t style : {0x0000u, 0x0118u, 0x1038u}) {
        UnicodeSetStyle(style);
        for (Point p : pens) {
            Surface16 t = Target(clip);
            UnicodeRenderText(t, u"ab\x4E00 c", p, kInk);
            UnicodeDrawStringBuf(t, 12, u"ab c\x4E00\x4E8C", p, kInk, true);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 64; ++x)
                    if (!clip.contains({x, y})) {
                        ASSERT_EQ(At(x, y), kCanary) << x << "," << y << " style " << style;
                    }
        }
    }
    // The clip reaches the target's edge: italic and bold pixels stop at the right edge.
    UnicodeSetStyle(0x0018);
    Surface16 t = Target();
    UnicodeRenderText(t, u"aaaaaaaaaaaaaa", {0, 0}, kInk);
    EXPECT_EQ(At(63, 7), kInk);
}

TEST_F(UnicodeFont, WrapPointTable) {
    const std::u16string ideo3 = {kIdeo, kIdeo, kIdeo};
    const std::u16string ideoStop = {kIdeo, kIdeo, kIdeo, kFullStop};
    const std::u16string ideoClose = {kIdeo, kIdeo, kIdeo, kCloseBracket};
    const std::u16string latinIdeo = {'a', 'b', kIdeo};
    const struct {
        std::u16string text;
        int32_t width, want;
    } cases[] = {
        {u"aaa", 20, kUnicodeNoWrap},  // 18 fits
        {u"aaaa", 20, 2},  // no break point: cut before the unit that passes
        {u"aa aa", 20, 1},  // at the space
        {u"aa aa", 32, kUnicodeNoWrap},  // the space and all: 32 fits
        {u"a aaaa", 20, 2},  // a space at unit 1 is no break point
        {u"a\nb", 100, 0},  // a line feed always ends the line
        {u"a\rb", 100, 0},  // so does a carriage return
        {u"\nab", 100, -1},  // an empty first line
        {ideo3, 30, 1},  // between two ideographs
        {ideoStop, 39, 1},  // never before the full stop: back to the last break
        {ideoClose, 39, 1},  // nor before a closing bracket
        {ideoStop, 40, kUnicodeNoWrap},
        {latinIdeo, 14, 1},  // Latin before an ideograph may break
        {u"aaa", 3, kUnicodeNoWrap},  // a first unit wider than the width counts as fitting
        {u"", 10, kUnicodeNoWrap},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeFindWrapPoint(c.text.c_str(), c.width), c.want)
            << "width " << c.width << " length " << c.text.size();
    }
    EXPECT_EQ(UnicodeFindWrapPoint(nullptr, 10), kUnicodeNoWrap);
}

// The wrapped measure takes each line's width from the wrap search itself: it agrees with
// measuring every line again on its own, whatever ended the line.
TEST_F(UnicodeFont, WrappedWidthsAgreeWithMeasuringEachLine) {
    auto naive = [](std::u16string rest, int32_t width) {
        int32_t widest = 0, lines = 0;
        for (;;) {
            ++lines;
            const int32_t d = UnicodeFindWrapPoint(rest.c_str(), width);
            if (d == kUnicodeNoWrap) return std::max(widest, UnicodeCalcInfo(rest.c_str()).width) * 1000 + lines;
            widest = std::max(widest, UnicodeCalcInfo(rest.substr(0, size_t(d + 1)).c_str()).width);
            size_t after = size_t(d + 1);
            if (after < rest.size() && (rest[after] == u' ' || rest[after] == u'\n' || rest[after] == u'\r')) ++after;
            rest = rest.substr(after);
        }
    };
    const std::u16string ideo = {kIdeo, kIdeo, kIdeo, kFullStop, u' ', kIdeo, u'a', kIdeo, kCloseBracket, kIdeo};
    const std::u16string texts[] = {u"aa aaa\naa", u"aaa", u"\naa aa", u"a\r\n", u"aaaa aaaaaaaa a aa\n\naaa",
                                    u"a\x01a a\x7Fa", ideo, u"aa" + ideo + u" aaaa"};
    for (const std::u16string& text : texts)
        for (int32_t width : {1, 3, 7, 14, 20, 33, 60, 400}) {
            UnicodeTextInfo info;
            ASSERT_TRUE(UnicodeCalcInfoWrap(text.c_str(), width, &info));
            EXPECT_EQ(info.width * 1000 + info.height / kUnicodeLineHeight, naive(text, width))
                << "width " << width << " length " << text.size();
        }
}

TEST_F(UnicodeFont, WrappedLinesMeasureDrawAndLocate) {
    UnicodeTextInfo info;
    EXPECT_FALSE(UnicodeCalcInfoWrap(nullptr, 20, &info));
    ASSERT_TRUE(UnicodeCalcInfoWrap(u"aa aaa\naa", 20, &info));
    EXPECT_EQ(info.width, 18);
    EXPECT_EQ(info.height, 54);
    ASSERT_TRUE(UnicodeCalcInfoWrap(u"a\r\n", 20, &info));  // CR, then an empty line, then the rest
    EXPECT_EQ(info.height, 54);

    // Three lines from y = 10 stand at 10, 28 and 46 (each glyph's rows 7-11 below them).
    Surface16 t = Target({0, 0, 64, 40});
    std::vector<uint16_t> tall(64 * 80, kCanary);
    Surface16 big(tall.data(), 64, 80, 64);
    UnicodeDrawStringBuf(big, 20, u"aaa aa\naaa", {0, 10}, kInk, false);
    std::vector<int> starts;
    for (int y = 0; y < 80; ++y)
        if (tall[size_t(y) * 64] == kInk && (y == 0 || tall[size_t(y - 1) * 64] != kInk)) starts.push_back(y);
    EXPECT_EQ(starts, (std::vector<int>{17, 35, 53}));

    // Centred: the 12-wide line "aa" in a width of 30 starts at (30 - 12) / 2 = 9.
    t = Target();
    UnicodeDrawStringBuf(t, 30, u"aa", {0, 0}, kInk, true);
    EXPECT_EQ(At(8, 7), kCanary);
    EXPECT_EQ(At(9, 7), kInk);

    // The selection counts consumed units: unit 4 is the first letter of the second line.
    t = Target();
    UnicodeDrawStringBufSelected(t, 20, u"aaa aaa", {0, 0}, kInk, kSel, 4, 4);
    EXPECT_EQ(At(0, 7), kInk);
    EXPECT_EQ(At(0, 25), kSel);
    EXPECT_EQ(At(6, 25), kInk);

    const std::u16string ideo = {kIdeo, kIdeo, kIdeo};
    const struct {
        std::u16string text;
        int32_t width, n;
        Point want;
    } ends[] = {
        {u"aaa aaa", 20, 0, {0, 0}},    {u"aaa aaa", 20, 2, {12, 0}},  {u"aaa aaa", 20, 3, {18, 0}},
        {u"aaa aaa", 20, 4, {0, 18}},   {u"aaa aaa", 20, 6, {12, 18}}, {u"aaa aaa", 20, 7, {18, 18}},
        {u"aaa aaa", 20, 99, {18, 18}}, {ideo, 30, 2, {0, 18}},        {u"aA", 50, 2, {7, 0}},
    };
    for (const auto& e : ends) {
        const Point p = UnicodeGetStringWrapEndXY(e.n, e.text.c_str(), e.width);
        EXPECT_EQ(p, e.want) << "n " << e.n << " width " << e.width;
    }
    EXPECT_EQ(UnicodeGetStringWrapEndXY(3, nullptr, 20), (Point{0, 0}));
}

TEST_F(UnicodeFont, FittingCountsAgreeWithTheWrappedPositions) {
    EXPECT_EQ(UnicodeCharsThatFit(u"aaaa", 19), 3);  // 18 < 19
    EXPECT_EQ(UnicodeCharsThatFit(u"aaaa", 18), 2);  // strictly less
    EXPECT_EQ(UnicodeCharsThatFit(u"aaaa", 6), 0);
    EXPECT_EQ(UnicodeCharsThatFit(nullptr, 60), 0);

    // The box count is the longest prefix whose end is in the box, as found one n at a time.
    const std::u16string ideo = {kIdeo, kIdeo, ' ', kIdeo, kFullStop, 'a'};
    const std::u16string texts[] = {u"aaa aaa aa", u"a\n\naa aa", ideo, u"aaaaaaaaaaa", u""};
    for (const std::u16string& text : texts)
        for (int32_t width : {5, 20, 40})
            for (Point box : {Point{0, 0}, Point{12, 18}, Point{20, 40}, Point{100, 100}}) {
                int32_t want = 0;
                for (int32_t n = int32_t(text.size()); n >= 0; --n) {
                    const Point end = UnicodeGetStringWrapEndXY(n, text.c_str(), width);
                    if (end.x <= box.x && end.y <= box.y) {
                        want = n;
                        break;
                    }
                }
                EXPECT_EQ(UnicodeCharsThatFitInBox(text.c_str(), width, box.x, box.y), want)
                    << "width " << width << " box " << box.x << "x" << box.y << " length " << text.size();
            }
}

TEST_F(UnicodeFont, WordWidthStopsAtSpacesAndBreaks) {
    const std::u16string ideo = {kIdeo, kIdeo, kIdeo, kIdeo};
    EXPECT_EQ(UnicodeGetWordWidth(u"aaa aa"), 18);
    EXPECT_EQ(UnicodeGetWordWidth(u"aa"), 12);
    EXPECT_EQ(UnicodeGetWordWidth(ideo.c_str()), 12);  // a break is allowed between units 1 and 2
    EXPECT_EQ(UnicodeGetWordWidth(nullptr), 0);
}

TEST(UnicodeColours, NamesAndNumbers) {
    const struct {
        const char16_t* text;
        int32_t name, number;
    } cases[] = {
        {u"whitesmoke", 0x7BDE, -1},
        {u"navy", 0x000F, -1},
        {u"orange", -1, -1},
        {u"GREENish", 0x01E0, -1},
        {u"DarkGreen", 0x0168, -1},
        {u"grey", 0x3DEF, -1},
        {u"#FF0000", -1, 0x7C00},
        {u"#00ff00", -1, 0x03E0},
        {u"12", -1, 12},
        {u"x", -1, -1},
        {u"", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeParseColor(c.text), c.name);
        EXPECT_EQ(UnicodeParseColorNumber(c.text), c.number);
    }
}

// Loading from an install: the file the search finds is the file that is mapped.
class UnicodeFontFiles : public ::testing::Test {
  protected:
    void TearDown() override {
        UnicodeResetForTest();
        FileManager::shutdown();
    }
    void Load() {
        UnicodeResetForTest();
        FileManager::shutdown();
        FileManager::startup();
        UnicodeLoadFonts();
    }
};

TEST_F(UnicodeFontFiles, ForgedFontsLoadWithAsciiCjkAndHangul) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    Load();
    ASSERT_TRUE(UnicodeFontsLoaded());
    for (int f = 0; f < 3; ++f) {
        UnicodeSetFont(f);
        EXPECT_EQ(UnicodeGetFont(), f);
        for (char16_t u = 0x21; u < 0x7F; ++u) EXPECT_TRUE(UnicodeHasGlyph(u)) << f << " " << int(u);
        for (char16_t u : forge::kForgedCjkUnits) EXPECT_TRUE(UnicodeHasGlyph(u));
        for (char16_t u : forge::kForgedHangulUnits) EXPECT_TRUE(UnicodeHasGlyph(u));
        for (char16_t u : forge::kForgedCjkPunctuation) EXPECT_TRUE(UnicodeHasGlyph(u));
    }
    UnicodeSetFont(1);
    const int32_t narrow = UnicodeGetStringWidth(u"Moravel");
    UnicodeSetFont(2);
    EXPECT_GT(UnicodeGetStringWidth(u"Moravel"), narrow);
}

TEST_F(UnicodeFontFiles, MapsThePathTheSearchFound) {
    // Only in the CD folder, and in the install folder under another letter case: the install
    // folder has no file of the exact name, so mapping that name would find nothing.
    forge::Options cd;
    cd.cdLayout = true;
    mvtest::ForgedInstall install(cd, mvtest::ForgedInstall::Contents::RegistryOnly);
    ASSERT_TRUE(install.ok());
    std::vector<uint8_t> fonts[3];
    for (int f = 0; f < 3; ++f) fonts[f] = forge::UnifontFile(TestGlyphs(f));
    ASSERT_TRUE(forge::WriteFile(install.cd() + "/unifont.mul", fonts[0], nullptr));
    ASSERT_TRUE(forge::WriteFile(install.dir() + "/UNIFONT1.MUL", fonts[1], nullptr));
    // Font 2 missing.
    mvtest::ScopedMessageBoxRecorder boxes;
    Load();
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0];
    EXPECT_EQ(std::filesystem::path(UnicodeFontPathForTest(0)), std::filesystem::path(install.cd() + "/unifont.mul"));
    EXPECT_EQ(std::filesystem::path(UnicodeFontPathForTest(1)), std::filesystem::path(install.dir() + "/UNIFONT1.MUL"));
    EXPECT_STREQ(UnicodeFontPathForTest(2), "");
    UnicodeSetFont(0);
    EXPECT_EQ(UnicodeGetCharWidth('a'), 4);
    UnicodeSetFont(1);
    EXPECT_EQ(UnicodeGetCharWidth('a'), 6);
    UnicodeSetStyle(0x0002);
    EXPECT_EQ(UnicodeGetFont(), 0);
}

TEST_F(UnicodeFontFiles, NoFontFilesLoadNothingAndDrawNothing) {
    mvtest::ForgedInstall install({}, mvtest::ForgedInstall::Contents::RegistryOnly);
    ASSERT_TRUE(install.ok());
    Load();
    EXPECT_TRUE(UnicodeFontsLoaded());
    EXPECT_EQ(UnicodeGetFont(), 0);
    EXPECT_FALSE(UnicodeHasGlyph('A'));
    EXPECT_EQ(UnicodeCalcInfo(u"A A").width, 8);
    std::vector<uint16_t> px(32 * 32, kCanary);
    Surface16 t(px.data(), 32, 32, 32);
    UnicodeSetStyle(0x0020);
    UnicodeRenderText(t, u"A A", {0, 0}, kInk);
    for (uint16_t p : px) ASSERT_EQ(p, kCanary);
}

}  // namespace
