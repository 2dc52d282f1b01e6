#include "core/app/player_data.h"

#include <gtest/gtest.h>

#include "core/app/mv_report.h"
#include "forge/char_data_files.h"
#include "support/config_folder.h"

namespace {

using mvtest::ConfigFolder;

class CharDataTest : public ConfigFolder {
  protected:
    void TearDown() override {
        g_charData = {};
        g_playerSpeech = {};
        ConfigFolder::TearDown();
    }
};

// The working folder's file, the per-character one over it, and a missing one: each slot's hues
// and the default slot's becoming the current ones.
TEST_F(CharDataTest, ReadsTheFileOfTheChosenCharacterElseTheWorkingFolders) {
    std::string error;
    ASSERT_TRUE(forge::WriteCharData("chardata.mul", {{1, 2, 3, 4, 5}, {11, 12, 13, 14, 15}}, &error)) << error;
    g_settings.DefaultChar = 3;
    CApp::LoadCharData();
    EXPECT_EQ(g_charData.speechHues, (std::array<uint16_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(g_charData.emoteHues, (std::array<uint16_t, 5>{11, 12, 13, 14, 15}));
    EXPECT_EQ(g_playerSpeech.speechHue, 4);
    EXPECT_EQ(g_playerSpeech.emoteHue, 14);

    ChooseCharacter();
    ASSERT_TRUE(forge::WriteCharData("Desktop/acct/Shard/Hero/chardata.mul",
                                     {{0x1234, 7, 7, 7, 7}, {0xBEEF, 8, 8, 8, 8}}, &error))
        << error;
    g_settings.DefaultChar = 0;
    CApp::LoadCharData();
    EXPECT_EQ(g_playerSpeech.speechHue, 0x1234);
    EXPECT_EQ(g_playerSpeech.emoteHue, 0xBEEF);

    std::filesystem::remove("Desktop/acct/Shard/Hero/chardata.mul");
    std::filesystem::remove("chardata.mul");
    const std::string log = mvtest::LogDuring([] { CApp::LoadCharData(); });
    EXPECT_EQ(g_charData.speechHues[4], kMissingSpeechHue);
    EXPECT_EQ(g_charData.emoteHues[0], kMissingEmoteHue);
    EXPECT_NE(log.find("CApp::LoadCharData: cannot open file 'chardata.mul'."), std::string::npos);
}

TEST_F(CharDataTest, AShortFileKeepsTheDefaultsOfWhatItLacks) {
    std::string error;
    ASSERT_TRUE(forge::WriteCharData("chardata.mul", {{1, 2, 3, 4, 5}, {11, 12, 13, 14, 15}}, &error, 13)) << error;
    CApp::LoadCharData();
    EXPECT_EQ(g_charData.speechHues, (std::array<uint16_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(g_charData.emoteHues[0], 11);
    EXPECT_EQ(g_charData.emoteHues[1], kMissingEmoteHue);  // one byte of it only
}

// Save then load gives the same hues, in the per-character file when its folder exists, else
// in the working folder; a slot outside 0-4 leaves the current hues alone.
TEST_F(CharDataTest, SavedHuesReadBack) {
    g_charData.speechHues = {90, 91, 92, 93, 94};
    g_charData.emoteHues = {549, 550, 551, 552, 553};
    CApp::SaveCharData();
    const std::string saved = Read("chardata.mul");
    EXPECT_EQ(forge::CharDataBytes({{90, 91, 92, 93, 94}, {549, 550, 551, 552, 553}}),
              std::vector<uint8_t>(saved.begin(), saved.end()));

    ChooseCharacter();
    g_charData.speechHues[2] = 1153;
    CApp::SaveCharData();
    g_charData = {};
    g_settings.DefaultChar = 2;
    CApp::LoadCharData();
    EXPECT_EQ(g_playerSpeech.speechHue, 1153);
    EXPECT_EQ(g_playerSpeech.emoteHue, 551);

    CApp::TakeCharDataSlot(5);
    CApp::TakeCharDataSlot(-1);
    EXPECT_EQ(g_playerSpeech.speechHue, 1153);
}

}  // namespace
