#include "core/gfx/font_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/patch_data.h"
#include "core/gfx/hue_manager.h"
#include "forge/data_files.h"
#include "forge/font_files.h"
#include "forge/forge.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

using FontManager::CalcInfo;
using FontManager::Font;

constexpr uint16_t kGrey = 0x5294;  // 20, 20, 20
constexpr uint16_t kRed = 0x7C00;
constexpr uint16_t kCanary = 0x1234;

// The test font: 'i' and '.' 1 wide, 'W' 5, the space 2, other letters and digits 3; all 5 rows
// on the base line except 'g' and 'y', 7 rows reaching 2 below it. Each glyph is grey with a red
// top-left pixel and a transparent bottom-right one; other characters have no glyph.
int TestWidth(int ch) {
    if (ch == 'i' || ch == '.') return 1;
    if (ch == 'W') return 5;
    if (ch == ' ') return 2;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return 3;
    return 0;
}
int TestHeight(int ch) { return ch == 'g' || ch == 'y' ? 7 : TestWidth(ch) ? 5 : 0; }
int TestDescent(int ch) { return ch == 'g' || ch == 'y' ? 2 : 0; }

std::vector<uint8_t> TestFontRecords() {
    ByteWriter w;
    for (int ch = 32; ch < 256; ++ch) {
        const int wd = TestWidth(ch), h = TestHeight(ch);
        w.u8(uint8_t(wd)), w.u8(uint8_t(h)), w.u8(uint8_t(TestDescent(ch)));
        for (int i = 0; i < wd * h; ++i) w.u16le(ch == ' ' ? 0 : i == 0 ? kRed : i == wd * h - 1 && wd > 1 ? 0 : kGrey);
    }
    return w.take();
}

std::unique_ptr<CFont> TestFont(uint32_t hueMode = 0) {
    const std::vector<uint8_t> bytes = TestFontRecords();
    ByteReader r(bytes.data(), bytes.size());
    auto f = std::make_unique<CFont>();
    EXPECT_TRUE(f->Read(r));
    f->hueMode = hueMode;
    return f;
}

// A target with a canary everywhere; drawing is clipped to `clip`.
struct Canvas {
    explicit Canvas(Size s, Rect clip) : pixels(size_t(s.width) * size_t(s.height), kCanary) {
        surface = Surface16(pixels.data(), s.width, s.height, s.width).clipped(clip);
    }
    uint16_t at(int x, int y) const { return pixels[size_t(y) * size_t(surface.width) + size_t(x)]; }
    // True when no pixel outside r (the clip, normally) changed.
    bool untouchedOutside(const Rect& r) const {
        for (int y = 0; y < surface.height; ++y)
            for (int x = 0; x < surface.width; ++x)
                if (!r.contains({x, y}) && at(x, y) != kCanary) return false;
        return true;
    }
    int changed() const {
        int n = 0;
        for (uint16_t p : pixels) n += p != kCanary;
        return n;
    }
    std::vector<uint16_t> pixels;
    Surface16 surface;
};

class Fonts : public ::testing::Test {
  protected:
    void SetUp() override {
        FontManager::ResetForTest();
        FontManager::SetFontForTest(0, TestFont(1));
        FontManager::SetFontForTest(4, TestFont(0));
    }
    void TearDown() override {
        FontManager::ResetForTest();
        HueManager::ResetForTest();
        g_settings = Settings{};
    }
};

TEST_F(Fonts, GlyphQueriesTreatOtherNumbersAndCharactersAsNone) {
    const struct {
        int64_t font;
        int ch;
        bool has;
        int width;
    } cases[] = {
        {0, 'a', true, 3},  {0, 'W', true, 5},  {0, ' ', true, 2},   {0, 31, false, 0},   {0, 256, false, 0},
        {0, '#', false, 0}, {1, 'a', false, 0}, {25, 'a', false, 0}, {-1, 'a', false, 0}, {0x10004, 'a', false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontManager::HasGlyph(c.font, c.ch), c.has) << c.font << " " << c.ch;
        EXPECT_EQ(FontManager::GetCharWidth(c.font, c.ch), c.width) << c.font << " " << c.ch;
    }
    EXPECT_EQ(FontManager::GetStringWidth(0, 3, "aWiXYZ"), 9);
    EXPECT_EQ(FontManager::GetStringWidth(0, 99, "ai"), 4);  // stops at the end of the text
    EXPECT_EQ(FontManager::GetStringWidth(25, 2, "ai"), 0);
}

TEST_F(Fonts, LineMeasureTakesAscentAndDescentFromDifferentGlyphs) {
    // "ag": ascent 5 (both), below 2 (g): height 7, base line 4; control characters ignored.
    const std::optional<FontManager::LineInfo> info = CalcInfo(0, "a\ng");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size, (Size{6, 7}));
    EXPECT_EQ(info->baseLine, 4);
    EXPECT_FALSE(CalcInfo(3, "a"));
}

TEST_F(Fonts, CharacterStandsOnItsBaseRowAndHuesByMode) {
    HueManager::ResetForTest();
    forge::Options o;
    mvtest::ForgedInstall install(o);
    ASSERT_TRUE(install.ok());
    FileManager::startup();
    HueManager::startup();
    const uint16_t hueRed = HueManager::Hue(3)->colours[kRed >> 10], hueGrey = HueManager::Hue(3)->colours[20];
    const struct {
        int64_t font;
        int32_t hue;
        uint16_t grey, red;  // what the glyph's grey and red pixels become
    } cases[] = {
        {0, 0, kGrey, kRed},  // not hued
        {0, 3, hueGrey, kRed},  // partial: only grey takes the hue
        {4, 3, hueGrey, hueRed},  // full
        {4, 9999, kGrey, kRed},  // not a hue number: as not hued
    };
    for (const auto& c : cases) {
        Canvas cv({20, 20}, {0, 0, 20, 20});
        const CFont* f = Font(c.font);
        EXPECT_EQ(f->DrawChar({4, 10}, c.hue, 'g', cv.surface), 3);
        // 'g' is 7 rows with 2 below the base row 10: rows 6..12.
        EXPECT_EQ(cv.at(4, 6), c.red) << c.font << "/" << c.hue;
        EXPECT_EQ(cv.at(5, 6), c.grey) << c.font << "/" << c.hue;
        EXPECT_EQ(cv.at(6, 12), kCanary);  // transparent pixel
        EXPECT_TRUE(cv.untouchedOutside({4, 6, 7, 13}));
        EXPECT_EQ(cv.changed(), 20);
    }
    FileManager::shutdown();
}

TEST_F(Fonts, GlyphMustFitTheClipAcrossButIsCutInRows) {
    const CFont* f = Font(0);
    const struct {
        Point at;
        int32_t advance;
        int changed;
    } cases[] = {
        {{2, 8}, 3, 14},  // inside: 5 x 3 minus the transparent pixel
        {{1, 8}, 0, 0},  // one column left of the clip
        {{8, 8}, 0, 0},  // last column on the clip's right edge
        {{7, 8}, 3, 14},  // last column just inside
        {{2, 4}, 3, 2},  // rows 0..4: only row 4 shows (rows from the clip's top 4)
        {{2, 12}, 3, 3},  // rows 8..12: only row 8 shows (clip bottom 9)
        {{2, 40}, 3, 0},  // far below: nothing, but the advance stands
    };
    for (const auto& c : cases) {
        Canvas cv({16, 16}, {2, 4, 10, 9});
        EXPECT_EQ(f->DrawChar(c.at, 0, 'a', cv.surface), c.advance) << c.at.x << "," << c.at.y;
        EXPECT_EQ(cv.changed(), c.changed) << c.at.x << "," << c.at.y;
        EXPECT_TRUE(cv.untouchedOutside(cv.surface.clip));
    }
    Canvas cv({16, 16}, {0, 0, 16, 16});
    EXPECT_EQ(f->DrawChar({0, 8}, 0, '#', cv.surface), 0);  // no glyph
    EXPECT_EQ(f->DrawChar({0, 8}, 0, 10, cv.surface), 0);
}

TEST_F(Fonts, ShadedFontsDarkenEachPairOfRowsKeepingChannelsAboveZero) {
    g_settings.ShadedFonts = true;
    Canvas cv({8, 8}, {0, 0, 8, 8});
    Font(0)->DrawChar({0, 4}, 0, 'a', cv.surface);
    // d = (row + 1) / 2: row 0 stays, rows 1-2 lose 1, rows 3-4 lose 2; red's 0 channels become 1.
    EXPECT_EQ(cv.at(0, 0), (31 << 10) | (1 << 5) | 1);
    EXPECT_EQ(cv.at(1, 0), kGrey);
    EXPECT_EQ(cv.at(1, 1), (19 << 10) | (19 << 5) | 19);
    EXPECT_EQ(cv.at(1, 4), (18 << 10) | (18 << 5) | 18);
}

TEST_F(Fonts, DrawStringStopsAtTheFirstGlyphThatCrossesTheClip) {
    Canvas cv({40, 10}, {0, 0, 10, 10});
    // "aaW" = 3+3+5 passes 10 at W; the narrower "i" after it is not drawn either.
    EXPECT_EQ(FontManager::DrawString({0, 5}, 0, 0, "aaWi", cv.surface), 1);
    EXPECT_NE(cv.at(3, 1), kCanary);
    EXPECT_TRUE(cv.untouchedOutside({0, 0, 6, 10}));
}

TEST_F(Fonts, MissingFontDrawsNothingAndIsLoggedOncePerNumber) {
    mvtest::ScopedMessageBoxRecorder boxes;
    Canvas cv({20, 10}, {0, 0, 20, 10});
    const std::string log = mvtest::LogDuring([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(FontManager::DrawString({0, 5}, 7, 0, "a", cv.surface), 0);
            EXPECT_EQ(FontManager::DrawStringBufEllips({0, 5}, 7, 0, "a", cv.surface), 0);
            EXPECT_EQ(FontManager::DrawstringBuf({0, 0}, 70000, 0, "a", 10, cv.surface, 0, 0, false), 0);
        }
    });
    EXPECT_EQ(cv.changed(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    size_t n = 0;
    for (size_t at = 0; (at = log.find("Missing Font!", at)) != std::string::npos; ++at) ++n;
    EXPECT_EQ(n, 2u) << log;
    EXPECT_NE(log.find("(font 70000)"), std::string::npos);
}

TEST_F(Fonts, FindWrapPointAndCharsThatFit) {
    const struct {
        const char* text;
        int32_t width;
        int32_t wrap;
    } wraps[] = {
        {"aaa", 9, -1},  // fits
        {"aaa", 8, 1},  // no space: before the character that passes
        {"W", 4, -1},  // the first character alone is too wide
        {"aa aaa", 10, 1},  // the space at 2 breaks after index 1
        {"a aaa", 6, 1},  // a space at index 1 is no break point
        {"aa aa aa", 14, 4},  // the last break point before the overflow
    };
    for (const auto& c : wraps) EXPECT_EQ(FontManager::FindWrapPoint(0, c.text, c.width), c.wrap) << c.text;

    EXPECT_EQ(FontManager::CharsThatFit(0, "aaa", 3), 0);  // strictly narrower than what is free
    EXPECT_EQ(FontManager::CharsThatFit(0, "aaa", 4), 1);
    EXPECT_EQ(FontManager::CharsThatFit(0, "aaa", 100), 3);
}

TEST_F(Fonts, WrappedTextAdvancesByLineHeightAndCentres) {
    // Width 10: "aa aa aa" -> "aa aa" (14 wide? no: 3+3+2+3+3 = 14 > 10) -> "aa" / "aa" / "aa".
    const struct {
        int32_t lineHeight;
        int32_t height;
    } cases[] = {{0, 15}, {20, 60}};
    for (const auto& c : cases) {
        Canvas cv({40, 80}, {0, 0, 40, 80});
        EXPECT_EQ(FontManager::DrawstringBuf({0, 0}, 0, 0, "aa aa aa", 10, cv.surface, 0, c.lineHeight, false),
                  c.height);
        for (int line = 0; line < 3; ++line) {
            const int top = line * (c.lineHeight ? c.lineHeight : 5);
            EXPECT_EQ(cv.at(0, top), kRed) << line;  // each line's first glyph starts at x 0
            EXPECT_EQ(cv.at(6, top), kCanary) << line;  // and has two characters
        }
    }
    Canvas cv({40, 20}, {0, 0, 40, 20});
    FontManager::DrawstringBuf({0, 0}, 0, 0, "aa", 10, cv.surface, 0, 0, true);
    EXPECT_EQ(cv.at(2, 0), kRed);  // (10 - 6) / 2

    const std::optional<FontManager::WrapInfo> info = FontManager::CalcInfoWrap(0, "aa aa ag", 10, 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->widestLine, 6);
    EXPECT_EQ(info->totalHeight, 5 + 5 + 7);
    EXPECT_EQ(info->firstBaseLine, 4);
    EXPECT_FALSE(FontManager::CalcInfoWrap(0, nullptr, 10, 0));
    // Not even the first character fits: the whole text is one last line.
    const std::optional<FontManager::WrapInfo> one = FontManager::CalcInfoWrap(0, "Wa aa", 4, 0);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->widestLine, 16);
    EXPECT_EQ(one->totalHeight, 5);
}

TEST_F(Fonts, IndentAtOrAboveTheWidthEndsAndEveryLineTakesText) {
    // Continuation lines start with `indent` spaces (2 wide each). With an indent that fills the
    // width or more, the wrap used to make the same line for ever.
    const struct {
        int32_t indent;
        int32_t width;
    } cases[] = {{2, 12}, {5, 10}, {6, 10}, {100, 10}, {1000, 10}, {100000, 30}, {-5, 10}};
    const std::string text = "aaa aaa aaa aaa aaa aaa aaa aaa";
    for (const auto& c : cases) {
        Canvas cv({200, 400}, {0, 0, 200, 400});
        const int32_t h =
            FontManager::DrawstringBuf({0, 0}, 0, 0, text.c_str(), c.width, cv.surface, c.indent, 0, false);
        EXPECT_GT(h, 0) << c.indent;
        EXPECT_LE(h, int32_t(text.size()) * 5) << c.indent;  // every line takes a character at least
        const std::optional<FontManager::WrapInfo> info = FontManager::CalcInfoWrap(0, text.c_str(), c.width, c.indent);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->totalHeight, h) << c.indent;
    }
    // A modest indent moves the continuation line right by its spaces.
    Canvas cv({60, 40}, {0, 0, 60, 40});
    FontManager::DrawstringBuf({0, 0}, 0, 0, "aaa aaa", 10, cv.surface, 2, 0, false);
    EXPECT_EQ(cv.at(4, 5), kRed);
}

TEST_F(Fonts, WrapEndAndCharsInBox) {
    // "aa aa aa" in width 10: lines "aa" (0..2, with its space), "aa" (3..5), "aa" (6..7).
    const struct {
        int32_t count;
        Point end;
    } cases[] = {{0, {0, 0}}, {1, {3, 0}}, {3, {0, 5}}, {4, {3, 5}}, {7, {3, 10}}, {8, {6, 10}}, {50, {6, 10}}};
    for (const auto& c : cases)
        EXPECT_EQ(FontManager::GetStringWrapEndXY(0, c.count, "aa aa aa", 10), c.end) << c.count;
    EXPECT_EQ(FontManager::GetStringWrapEndXY(3, 4, "aa", 10), (Point{0, 0}));

    EXPECT_EQ(FontManager::CharsThatFitInBox(0, "aa aa aa", 10, {6, 10}), 8);
    EXPECT_EQ(FontManager::CharsThatFitInBox(0, "aa aa aa", 10, {6, 5}), 5);
    EXPECT_EQ(FontManager::CharsThatFitInBox(0, "aa aa aa", 10, {2, 0}), 0);
}

TEST_F(Fonts, EllipsisCutsToThreeDotsWithinTheClipAndAlwaysEnds) {
    const struct {
        int32_t right;
        int changedColumns;  // columns 0.. that were drawn into
        bool dots;
    } cases[] = {
        {20, 12, false},  // "aaaa" = 12 fits
        {11, 9, true},  // cut: "aa" (6) + "..." (3) = 9 <= 11
        {4, 3, true},  // nothing of the text fits beside the dots
        {2, 2, true},  // not even the dots: it still ends, and the dots that fit stand
    };
    for (const auto& c : cases) {
        Canvas cv({40, 10}, {0, 0, c.right, 10});
        EXPECT_EQ(FontManager::DrawStringBufEllips({0, 5}, 0, 0, "aaaa", cv.surface), 1);
        EXPECT_TRUE(cv.untouchedOutside({0, 0, c.changedColumns, 10})) << c.right;
        if (c.changedColumns) {
            // The top row of a dot is red; the last column of a letter is grey there.
            EXPECT_NE(cv.at(c.changedColumns - 1, 1), kCanary) << c.right;
            EXPECT_EQ(cv.at(c.changedColumns - 1, 1) == kRed, c.dots) << c.right;
        }
    }
    Canvas cv({40, 10}, {0, 0, 11, 10});
    const std::u16string wide = u"a\u4e00aaa";  // a unit above 255 measures and draws nothing
    EXPECT_EQ(FontManager::DrawUnicodeStringBufEllips({0, 5}, 0, 0, wide.c_str(), cv.surface), 1);
    EXPECT_TRUE(cv.untouchedOutside({0, 0, 9, 10}));
    EXPECT_EQ(cv.at(8, 1), kRed);
}

TEST_F(Fonts, LongTextIsCutTo255WithItsOverflowMessage) {
    const std::string text(300, 'i');
    std::optional<FontManager::WrapInfo> info;
    const std::string log = mvtest::LogDuring([&] { info = FontManager::CalcInfoWrap(0, text.c_str(), 10000, 0); });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->widestLine, 255);
    EXPECT_NE(log.find("FontManager::CalcInfoWrap - OVERFLOW: msg is 301 bytes"), std::string::npos) << log;
}

// ---- loading ---------------------------------------------------------------------------------------

class FontFile : public ::testing::Test {
  protected:
    void SetUp() override { FontManager::ResetForTest(); }
    void TearDown() override {
        FontManager::ResetForTest();
        CDHDCache::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    std::string Start(const std::vector<uint8_t>* replacement = nullptr) {
        install_.emplace(mvtest::ForgedInstall::Access::Writable);
        EXPECT_TRUE(install_->ok());
        if (replacement) {
            EXPECT_TRUE(forge::WriteFile(install_->where("fonts.mul"), *replacement, nullptr));
        }
        FileManager::startup();
        return mvtest::LogDuring([] { FontManager::startup(); });
    }
    std::optional<mvtest::ForgedInstall> install_;
};

TEST_F(FontFile, ForgedFontsLoadWithTheirHueModes) {
    const std::string log = Start();
    EXPECT_NE(log.find("FontManager::startup: started."), std::string::npos);
    for (int32_t slot = 0; slot < FontManager::kFontCount; ++slot) {
        ASSERT_EQ(FontManager::IsFontLoaded(slot), slot != forge::kEmptyFontSlot) << slot;
        if (slot == forge::kEmptyFontSlot) continue;
        const bool partial = slot <= 3 || slot == 7;
        EXPECT_EQ(Font(slot)->hueMode != 0, partial) << slot;
    }
    // The forged font: a blank space of its own width, descenders, varying widths.
    EXPECT_GT(FontManager::GetCharWidth(0, ' '), 0);
    EXPECT_GT(Font(0)->Descent('g'), Font(0)->Descent('a'));
    EXPECT_LT(FontManager::GetCharWidth(0, 'I'), FontManager::GetCharWidth(0, 'M'));
    EXPECT_GT(FontManager::GetCharWidth(2, 'A'), FontManager::GetCharWidth(0, 'A'));
    const std::string stop = mvtest::LogDuring([] { FontManager::shutdown(); });
    EXPECT_FALSE(FontManager::IsFontLoaded(0));
    EXPECT_NE(stop.find("CFont::~CFont()"), std::string::npos);
}

TEST_F(FontFile, TruncatedFileKeepsTheWholeFontsBeforeTheCut) {
    const std::vector<uint8_t> full = forge::FontsFile();
    // Slots 0..2 hold forged fonts 0..2 of different sizes.
    const size_t end0 = 1 + forge::FontRecords(0).size(), end1 = end0 + 1 + forge::FontRecords(1).size(),
                 end2 = end1 + 1 + forge::FontRecords(2).size();
    const struct {
        size_t size;
        int32_t loaded;  // fonts 0..loaded-1 are there, the rest empty
    } cases[] = {{0, 0}, {1, 0}, {end0, 1}, {end0 + 1, 1}, {end1 + 100, 2}, {end2 - 1, 2}, {end2, 3}};
    for (const auto& c : cases) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(c.size));
        FileManager::shutdown();
        Start(&cut);
        for (int32_t slot = 0; slot < FontManager::kFontCount; ++slot)
            EXPECT_EQ(FontManager::IsFontLoaded(slot), slot < c.loaded) << c.size << " " << slot;
    }
}

TEST_F(FontFile, MissingFileIsFatal) {
    install_.emplace(mvtest::ForgedInstall::Access::Writable);
    ASSERT_TRUE(install_->ok());
    ASSERT_EQ(std::remove(install_->where("fonts.mul").c_str()), 0);
    FileManager::startup();
    EXPECT_NE(
        mvtest::FatalTextOf([] { FontManager::startup(); }).find("FontManager::LoadFonts: cannot open 'fonts.mul'"),
        std::string::npos);
}

TEST_F(FontFile, PatchedFontReplacesTheSlotAndKeepsItsHueMode) {
    install_.emplace(mvtest::ForgedInstall::Access::Writable);
    ASSERT_TRUE(install_->ok());
    std::vector<uint8_t> patch = forge::FontRecords(2);  // the large font into slot 1
    std::vector<uint8_t> shortPatch(100, 1);
    std::vector<forge::VersionEntry> v = {{VersionData::kFonts, 1, patch, 0}, {VersionData::kFonts, 5, shortPatch, 0}};
    ASSERT_TRUE(forge::WriteFile(install_->dir() + "/verdata.mul", forge::BuildVersionFile(v), nullptr));
    FileManager::startup();
    FontManager::startup();
    const int32_t before = FontManager::GetCharWidth(1, 'A');
    g_settings.UseVerData = true;
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
    EXPECT_EQ(FontManager::GetCharWidth(1, 'A'), FontManager::GetCharWidth(2, 'A'));
    EXPECT_NE(FontManager::GetCharWidth(1, 'A'), before);
    EXPECT_NE(Font(1)->hueMode, 0u);  // slot 1 hues partially, patched or not
    EXPECT_TRUE(FontManager::IsFontLoaded(5));  // a short patch leaves the font
}

}  // namespace
