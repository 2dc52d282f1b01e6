/*
 * Exercises the hue table against a forged install written to disk: how hues.mul and its patches
 * are read, and how hue numbers are then looked up, matched and resolved from settings. The
 * fixture's tests run Start, then optionally ReplaceHues, then Load, which restarts the file
 * manager, fills the table and hands back the log text. Table, settings and file manager are
 * process-wide, so TearDown resets them. Two countings meet here: file entries run from 0 to 2999
 * and hue numbers from 1 to 3000, so hue n is entry n - 1.
 */
#include "core/gfx/hue_manager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/files/config_file.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/files/patch_data.h"
#include "core/gfx/presentation.h"
#include "forge/data_files.h"
#include "forge/forge.h"
#include "forge/hue_files.h"
#include "support/forged_install.h"
#include "support/test_env.h"

namespace {

using HueManager::Hue;
using HueManager::HueEntry;

// Packs three channels of 0 to 31 into 15 bits with red on top: Rgb(20, 10, 5) is 20480 + 320 + 5
// = 0x5145. Nothing is masked, so a channel above 31 would spill into its neighbour.
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

class Hues : public ::testing::Test {
  protected:
    void TearDown() override {
        HueManager::ResetForTest();
        CDHDCache::shutdown();
        FileManager::shutdown();
        g_settings = Settings{};
    }

    // A forged install; a test may replace its hues.mul before Load.
    void Start(const std::vector<std::string>& extraConfig = {}) {
        forge::Options o;
        o.extraConfig = extraConfig;
        install_.emplace(mvtest::ForgedInstall::Access::Writable, o);
        ASSERT_TRUE(install_->ok());
    }
    // Needs Start first, as install_ is empty until then; the new bytes count from the next Load.
    void ReplaceHues(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(forge::WriteFile(install_->where("hues.mul"), bytes, nullptr));
    }
    // Also puts g_settings back to its defaults, so a test that needs a setting must set it after
    // this call.
    std::string Load() {
        g_settings = Settings{};
        FileManager::shutdown();
        FileManager::startup();
        return mvtest::LogDuring([] { HueManager::startup(); });
    }

    std::optional<mvtest::ForgedInstall> install_;
};

TEST(ParseColorText, HashHexNegativeAndDecimalForms) {
    // Eight bits per channel shrink to five: FF becomes 31, and 31 << 10 is 0x7C00; 16711680 is
    // the same 0xFF0000 in decimal. The five-digit #0000F gives 30, which is F0 >> 3, as if a last
    // 0 were added. A negative number comes back unchanged.
    const struct {
        const char* text;
        int32_t want;
    } cases[] = {
        {"#FF0000", 0x7C00}, {"#ffffff", 0x7FFF}, {"16711680", 0x7C00}, {"-34", -34},
        {"#zz0000", 0},      {"#0000F", 30},      {"#00FF00", 0x03E0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseColorText(c.text), c.want) << c.text;
}

TEST_F(Hues, ForgedTableRoundTripsWithColoursNormalised) {
    Start();
    EXPECT_EQ(Load().find("cannot open"), std::string::npos);
    const std::vector<forge::ForgedHue> want = forge::ForgedHues();
    ASSERT_EQ(want.size(), 3000u);
    for (int32_t n = 0; n < 3000; ++n) {
        const HueEntry* e = Hue(n + 1);
        ASSERT_NE(e, nullptr);
        const forge::ForgedHue& f = want[static_cast<size_t>(n)];
        for (int i = 0; i < 32; ++i) {
            const uint16_t c = f.colours[i] == 0 || f.colours[i] > 0x7FFF ? 1 : f.colours[i];
            ASSERT_EQ(e->colours[i], c) << "entry " << n << " colour " << i;
        }
        ASSERT_EQ(e->tableStart, f.tableStart) << n;
        ASSERT_EQ(e->tableEnd, f.tableEnd) << n;
        ASSERT_EQ(std::string(e->name, strnlen(e->name, 20)), f.name) << n;
    }
    EXPECT_EQ(std::string(Hue(2)->name), "red");
    for (uint16_t c : Hue(forge::kZeroHueEntry + 1)->colours) EXPECT_EQ(c, 1);
}

TEST_F(Hues, OnlyHueNumbersOneToThreeThousandReachTheTable) {
    Start();
    Load();
    // High bits are not masked off: 0x8000 | 5 is no way to reach hue 5, it gets null like 0 and
    // 3001.
    const struct {
        int64_t hue;
        int32_t entry;  // -1: no hue
    } cases[] = {{0, -1}, {1, 0}, {3000, 2999}, {3001, -1}, {0x8000 | 5, -1}, {0x4000 | 5, -1}, {-1, -1}, {0xFFFF, -1}};
    for (const auto& c : cases) {
        const HueEntry* e = Hue(c.hue);
        if (c.entry < 0)
            EXPECT_EQ(e, nullptr) << c.hue;
        else
            EXPECT_EQ(e, Hue(1) + c.entry) << c.hue;
    }
    // The presentation's grey hueing goes through the same door (it passes entry = hue - 1).
    const uint16_t grey = Rgb(31, 31, 31);
    // Refused entries leave the source pixel as it was. INT32_MAX is the edge of hue = entry + 1,
    // which does not fit in 32 bits there.
    for (int32_t entry : {-1, 3000, 0x4000 | 4, INT32_MAX}) {
        uint16_t dst = 0;
        HueGreyRow(&dst, &grey, 1, entry);
        EXPECT_EQ(dst, grey) << entry;
    }
    uint16_t dst = 0;
    HueGreyRow(&dst, &grey, 1, 2999);
    EXPECT_EQ(dst, Hue(3000)->colours[31]);
}

TEST_F(Hues, ZeroAndBit15ColoursBecomeOneButTheTableFieldsStay) {
    Start();
    std::vector<forge::ForgedHue> hues(3000);
    hues[0].colours[0] = 0x8000;
    hues[0].colours[1] = 0xFFFF;
    hues[0].colours[2] = 0x7FFF;
    hues[0].tableEnd = 0x8001;
    ReplaceHues(forge::HuesFile(hues));
    Load();
    EXPECT_EQ(Hue(1)->colours[0], 1);
    EXPECT_EQ(Hue(1)->colours[1], 1);
    EXPECT_EQ(Hue(1)->colours[2], 0x7FFF);
    EXPECT_EQ(Hue(1)->colours[3], 1);
    EXPECT_EQ(Hue(1)->tableEnd, 0x8001);
}

TEST_F(Hues, ShortFileKeepsWhatItHasAndMissingFileLogsAndLeavesOnes) {
    Start();
    std::vector<forge::ForgedHue> all = forge::ForgedHues();
    // An entry takes 88 bytes, so 10 fewer leave 78 of the eleventh; it is dropped whole, not half
    // filled, and hue 11 reads like hue 3000, which the file never had.
    std::vector<uint8_t> bytes = forge::HuesFile({all.begin(), all.begin() + 11});
    bytes.resize(bytes.size() - 10);  // the 11th entry is cut
    ReplaceHues(bytes);
    EXPECT_NE(Load().find("ends after 10 of 3000"), std::string::npos);
    EXPECT_EQ(Hue(10)->colours[31], all[9].colours[31]);
    EXPECT_EQ(Hue(10)->tableEnd, all[9].tableEnd);
    for (int64_t h : {11, 3000}) {
        for (uint16_t c : Hue(h)->colours) EXPECT_EQ(c, 1) << h;
        EXPECT_EQ(Hue(h)->tableEnd, 0) << h;
    }

    // Clears the table from the first load, so the ones checked below come from the failed load.
    HueManager::ResetForTest();
    ASSERT_EQ(std::remove(install_->where("hues.mul").c_str()), 0);
    const std::string log = Load();
    EXPECT_NE(log.find("File:hue_manager.cpp, Function:HueManager::CHueManager(): cannot open file ''. in-game "
                       "colours may no be correct.\n"),
              std::string::npos)
        << log;
    for (int64_t h : {1, 3000}) EXPECT_EQ(Hue(h)->colours[7], 1);
    ASSERT_NE(Hue(1), nullptr);  // the accessor still answers
}

TEST_F(Hues, NearestHueLooksAtEntriesOneToThousandAndTakesTheLowestOnATie) {
    Start();
    const uint16_t target = Rgb(20, 10, 5);
    std::vector<forge::ForgedHue> hues(3000);
    hues[0].tableEnd = target;  // entry 0 is never a candidate
    hues[1001].tableEnd = target;  // nor above 1000
    hues[500].tableEnd = Rgb(20, 10, 6);
    hues[700].tableEnd = Rgb(20, 10, 4);  // as near as 500
    hues[800].tableStart = 1;  // tableEnd 0 counts when tableStart is set
    ReplaceHues(forge::HuesFile(hues));
    Load();
    // Entries 500 and 700 are each one step of blue away, so the lower wins. The answer is an
    // entry index, not a hue number.
    EXPECT_EQ(HueManager::FindNearestHue(target), 500);
    EXPECT_EQ(HueManager::FindNearestHue(0), 800);
    EXPECT_EQ(HueManager::FindNearestHue(Rgb(31, 31, 31)), 500);

    ReplaceHues(forge::HuesFile(std::vector<forge::ForgedHue>(3000)));
    Load();
    EXPECT_EQ(HueManager::FindNearestHue(target), 0);
}

TEST_F(Hues, HighlightSettingsBecomeHueNumbersAfterTheConfiguration) {
    Start({"HighlightColorInnocent=-34", "HighlightColorFriend=#FF0000", "HighlightColorCriminal=-5000",
           "HighlightColorEnemy=5000", "HighlightColorMurderer=0"});
    Load();  // the table comes before the settings, as at start-up
    std::filesystem::current_path(install_->dir());  // the configuration is read where the client runs
    const bool read = CApp::readConfig("mv.cfg", true);
    // Restored before the assertion, so a failed read does not leave later tests in the install's
    // folder.
    std::filesystem::current_path(mvtest::WorkFolder());
    ASSERT_TRUE(read);
    HueManager::ResolveHighlightSlots();
    // -34 is hue 34 directly; -5000 and 5000 both end at 3000, the top of the table, and 0 is
    // raised to 1.
    const int32_t want[7] = {0, 34, 2 /* "red", nearest to #FF0000 */, 946, 3000, 3000, 1};
    for (int slot = 0; slot < 7; ++slot) {
        EXPECT_EQ(g_settings.NotorietyHue[slot], want[slot]) << slot;
        EXPECT_EQ(g_settings.NotorietyColor[slot], 0) << slot;
    }
    EXPECT_EQ(std::string(Hue(2)->name), "red");
}

TEST_F(Hues, PatchedBlocksAreNormalisedLikeLoadedOnes) {
    Start();
    // Block 2 covers entries 16 to 23, hence hues 17 to 24; its 708 bytes are a 4-byte header and
    // eight entries of 88, all zero.
    std::vector<forge::VersionEntry> v = {{VersionData::kHues, 2, std::vector<uint8_t>(4 + 8 * 88, 0), 0}};
    ASSERT_TRUE(forge::WriteFile(install_->dir() + "/verdata.mul", forge::BuildVersionFile(v), nullptr));
    Load();
    EXPECT_NE(Hue(17)->colours[31], 1);
    g_settings.UseVerData = true;
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
    for (int64_t h = 17; h <= 24; ++h) {
        for (uint16_t c : Hue(h)->colours) ASSERT_EQ(c, 1) << h;
        EXPECT_EQ(Hue(h)->tableEnd, 0) << h;
    }
    EXPECT_NE(Hue(25)->colours[31], 1);
}

}  // namespace
