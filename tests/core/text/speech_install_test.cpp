// The speech content of the forged install read back through the client's own readers: the
// localized text sections, unicode font 0 converted from the unifont hex file, the hues with
// their own colour 30 and the journal window's gump arts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/hue_manager.h"
#include "core/gfx/unicode_font.h"
#include "core/text/language_section.h"
#include "forge/journal_art_files.h"
#include "forge/speech_files.h"
#include "forge/speech_list_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

std::u16string Text(const CWideString* s) { return s && s->text() ? std::u16string(s->text()) : u"<none>"; }

class SpeechInstall : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        g_settings = Settings{};
        FileManager::shutdown();
        FileManager::startup();
    }
    void TearDown() override {
        UnicodeResetForTest();
        FileManager::shutdown();
    }
    // Font 0 of the install loaded and chosen; false when the forge found no hex file to convert.
    static bool HexFontZero() {
        bool usedHex = false;
        forge::SpeechFont0Glyphs(&usedHex);
        if (!usedHex) return false;
        UnicodeLoadFonts();
        UnicodeSetFont(0);
        return true;
    }
    mvtest::ForgedInstall install_;
};

// Each localized number: the section file in each language holds what the forge says, and the
// entries the client must not find are absent (deu lacks entry 2, cltext02 has no deu file).
TEST_F(SpeechInstall, LocalizedSectionsHoldTheirEntriesPerLanguage) {
    struct Case {
        const char* file;
        const char* language;
        int entry;
        size_t length;  // 0: absent
    } cases[] = {
        {"cltext-1", "enu", 0, 24}, {"cltext-1", "deu", 0, 30},   {"cltext-1", "enu", 2, 37},
        {"cltext-1", "deu", 2, 0},  {"cltext-1", "enu", 3, 1023}, {"cltext-1", "enu", 4, 1024},
        {"cltext-1", "enu", 50, 0}, {"cltext02", "enu", 3, 31},
    };
    for (const Case& c : cases) {
        LanguageSection s;
        ASSERT_TRUE(mvtest::LogDuring([&] { s.load(c.file, {c.language}, false); }).find("fatal") == std::string::npos);
        ASSERT_TRUE(s.isLoaded()) << c.file << "." << c.language;
        EXPECT_EQ(s.getLanguage(), c.language);
        const CWideString* text = s.getStr(c.entry, true);
        if (c.length == 0) {
            EXPECT_EQ(text, nullptr) << c.file << "." << c.language << " " << c.entry;
            continue;
        }
        ASSERT_NE(text, nullptr) << c.file << "." << c.language << " " << c.entry;
        EXPECT_EQ(Text(text).size(), c.length) << c.file << "." << c.language << " " << c.entry;
        const uint32_t number = c.file[6] == '-' ? forge::kLocalizedFirstBase + uint32_t(c.entry)
                                                 : forge::kLocalizedSectionBase + 2000 + uint32_t(c.entry);
        EXPECT_EQ(Text(text), forge::ForgedLocalizedText(c.language, number));
    }
    LanguageSection none;
    EXPECT_FALSE(none.load("cltext02", {"deu"}, false) && none.getLanguage() == "deu");
}

// A small hex file: a half-width glyph is trimmed to its ink and put on the forged base line, a
// full-width one keeps its 16 columns, a blank gets room without ink, and lines of another
// plane, a short bitmap or a bad digit are passed over.
TEST(UnifontHex, ConvertsHalfAndFullWidthGlyphsAndSkipsBadLines) {
    const std::string dir = mvtest::MakeTempDir("unifont-hex");
    const std::string path = dir + "/fixture.hex";
    const std::string text =
        "0041:0000000018242442427E424242420000\n"  // 'A': ink rows 4-13, columns 2-7
        "3002:000000000000000000000000000000000C00120012000C000000000000000000\n"
        "00A0:00000000000000000000000000000000\n"
        "00FC:0000242400004242424242\n"  // too short: skipped
        "00F6:0000242400003C4242424242G23C0000\n"  // a bad digit: skipped
        "1F600:00000000000000000000000000000000\n";
    ASSERT_TRUE(forge::WriteText(path, text, nullptr));
    const std::vector<forge::ForgedGlyph> g = forge::UnifontHexGlyphs(path, {u'A', 0x3002, 0x00A0, 0x00FC, 0x00F6});
    ASSERT_EQ(g.size(), 3u);
    // Sorted by unit: 'A', no-break space, ideographic full stop.
    EXPECT_EQ(g[0].unit, u'A');
    EXPECT_EQ(g[0].xOffset, 1);
    EXPECT_EQ(g[0].yOffset, 2);
    EXPECT_EQ(g[0].width, 6);
    EXPECT_EQ(g[0].height, 10);
    EXPECT_EQ(g[0].rows[0], 0x30);  // "..##.." of 0x18 after two blank columns are cut
    EXPECT_EQ(g[1].unit, 0x00A0);
    EXPECT_GT(g[1].width, 0);
    for (uint8_t b : g[1].rows) EXPECT_EQ(b, 0);
    EXPECT_EQ(g[2].unit, 0x3002);
    EXPECT_EQ(g[2].xOffset, 0);
    EXPECT_EQ(g[2].width, 16);
    EXPECT_EQ(g[2].xOffset + g[2].width + 1, forge::kFullWidthAdvance);
    EXPECT_TRUE(forge::UnifontHexGlyphs(dir + "/absent.hex", {u'A'}).empty());
}

// Font 0 of the install through the unicode engine: every unit of the demo texts has a glyph
// (the one missing unit has none), and the Japanese answer's
// first eleven units fill 187 pixels, so at 200 pixels its twelfth (0x3002) is where a line would
// break.
TEST_F(SpeechInstall, UnicodeFontZeroHoldsTheDemoScripts) {
    if (!HexFontZero())
        GTEST_SKIP() << "no unifont hex file at " << forge::UnifontHexPath() << " (scripts/setup installs it)";
    for (char16_t u : forge::SpeechFontUnits()) EXPECT_TRUE(UnicodeHasGlyph(u)) << std::hex << int(u);
    for (const std::u16string* t : {&forge::kSpeakerGerman, &forge::kSpeakerJapanese, &forge::kSpeakerKorean})
        for (char16_t u : *t) {
            if (u == u' ') continue;
            EXPECT_TRUE(UnicodeHasGlyph(u)) << std::hex << int(u);
        }
    EXPECT_FALSE(UnicodeHasGlyph(forge::kForgedUnifontMissingUnit));
    EXPECT_EQ(forge::kSpeakerJapanese[11], 0x3002);
    EXPECT_EQ(UnicodeGetWidthOfChars(11, forge::kSpeakerJapanese.c_str()), 11 * forge::kFullWidthAdvance);
    EXPECT_GT(UnicodeGetWidthOfChars(12, forge::kSpeakerJapanese.c_str()), 200);
}

// A Latin-1 letter stands on the base line of its ASCII letter and is no taller than it plus its
// marks above, so "Gr\u00fc\u00dfe" does not read as "Gr\u00dc\u00dfe": one font's metrics for both.
TEST_F(SpeechInstall, LatinOneLettersShareTheBaseLineAndHeightOfTheirAsciiLetters) {
    if (!HexFontZero())
        GTEST_SKIP() << "no unifont hex file at " << forge::UnifontHexPath() << " (scripts/setup installs it)";
    struct Pair {
        char16_t ascii, latin1;
    };
    // Marks above only: a cedilla or an ogonek would reach below the base line by design.
    const Pair pairs[] = {{u'u', 0x00FC}, {u'a', 0x00E4}, {u'o', 0x00F6}, {u'e', 0x00EB}, {u'n', 0x00F1},
                          {u'i', 0x00EF}, {u'U', 0x00DC}, {u'A', 0x00C4}, {u'O', 0x00D6}, {u'N', 0x00D1}};
    // Two rows of marks and a row between them and the letter.
    constexpr int32_t kMarkRows = 4;
    for (const Pair& p : pairs) {
        SCOPED_TRACE(testing::Message() << std::hex << int(p.latin1));
        UnicodeGlyphInfo base, mark;
        ASSERT_NE(UnicodeGetGlyph(p.ascii, &base), nullptr);
        ASSERT_NE(UnicodeGetGlyph(p.latin1, &mark), nullptr);
        EXPECT_EQ(mark.yOffset + mark.height, base.yOffset + base.height) << "base lines differ";
        EXPECT_LE(mark.height, base.height + kMarkRows) << "taller than its letter and marks";
        EXPECT_LT(mark.yOffset, base.yOffset) << "the marks stand above the letter";
    }
}

// The speech hues: colour 30 of each is its own colour, unlike 29 and 31; hues outside keep the ramp.
TEST_F(SpeechInstall, SpeechHuesHaveADistinctColourThirty) {
    mvtest::LogDuring([] { HueManager::startup(); });
    for (int32_t entry : {forge::kSpeechHueFirst, int32_t(forge::kSpeakerHue) - 1, int32_t(forge::kSpeakerHue),
                          int32_t(forge::kSystemHue), forge::kSpeechHueFirst + forge::kSpeechHueCount - 1}) {
        const HueManager::HueEntry* h = HueManager::Hue(entry + 1);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->colours[30], forge::SpeechHueColour30(entry)) << entry;
        EXPECT_NE(h->colours[30], h->colours[29]) << entry;
        EXPECT_NE(h->colours[30], h->colours[31]) << entry;
    }
    EXPECT_NE(HueManager::Hue(forge::kSpeakerHue)->colours[30], HueManager::Hue(forge::kSpeakerHue + 1)->colours[30])
        << "the bark's entry (hue - 1) and the journal's (hue) differ";
    const HueManager::HueEntry* plain = HueManager::Hue(forge::kSpeechHueFirst);  // entry just below the range
    EXPECT_NE(plain->colours[30], forge::SpeechHueColour30(forge::kSpeechHueFirst - 1));
    HueManager::ResetForTest();
}

// The journal window's arts through the data cache, each of its size, beside the gump files of
// the other writers.
TEST_F(SpeechInstall, JournalArtsAreInTheDefaultInstall) {
    CDHDCache::startup();
    CDHDCache::Init();
    for (const forge::IndexedItem& item : forge::JournalArtItems()) {
        const Size size{int32_t(item.extra >> 16), int32_t(item.extra & 0xFFFF)};
        EXPECT_EQ(GetGumpSize(int32_t(item.id)), size) << item.id;
        const GumpArtItem art = GetGumpArt(int32_t(item.id));
        ASSERT_TRUE(art) << item.id;
        EXPECT_NE(GumpArtPixel(art, {size.width / 2, size.height / 2}), 0) << item.id;
    }
    EXPECT_EQ(GetGumpSize(3004), (Size{240, 240}));
    CDHDCache::shutdown();
}

// Both speech lists lie in the install folder.
TEST_F(SpeechInstall, SpeechListsAreInTheDefaultInstall) {
    EXPECT_EQ(mvtest::ReadFile(install_.dir() + "/ignore.lst").size(),
              forge::IgnoreListBytes(forge::ForgedIgnoreList()).size());
    EXPECT_FALSE(mvtest::ReadFile(install_.dir() + "/mvobscene.lst").empty());
}

}  // namespace
