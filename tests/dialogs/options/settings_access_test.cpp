// The options screen's settings by key: which key forms name which rows, the live effects of the
// setters, the restart flag, the full-screen resolution rule, and what a save then writes.
#include "dialogs/options/settings_access.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/music_manager.h"
#include "audio/sound_manager.h"
#include "core/app/mv_report.h"
#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/files/save_config_options.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "support/config_folder.h"
#include "support/test_env.h"

namespace {

using Settings_ = mvtest::ConfigFolder;

bool Has(const std::string& text, const std::string& line) {
    return text.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST_F(Settings_, KeyFormsNameTheirRowsExactly) {
    g_settings.use565 = true;
    g_settings.Footsteps = false;
    g_settings.NotorietyHue[1] = 123;
    g_settings.MusicVol = 17;
    g_settings.ChatFontNumber = 1;
    g_settings.Language = "Deutsch";
    struct Case {
        const char16_t* key;
        bool isBool, isColor, isSlider, isFont, isRadio;
        int32_t value;  // as the key's kind reads it
    } cases[] = {
        {u"Footsteps", true, false, false, false, false, 0},
        {u"footsteps", false, false, false, false, false, 0},  // exact case
        {u"Use565$", true, false, false, false, false, 1},  // a restart row only with "$"
        {u"Use565", false, false, false, false, false, 0},
        {u"Footsteps$", false, false, false, false, false, 0},  // "$" reaches the restart table only
        {u"HighlightColorInnocent", false, true, false, false, false, 123},
        {u"%SpeechHue", false, true, false, false, false, 995},
        {u"MusicVol", false, false, true, false, false, 17},
        {u"ChatFontNumber", false, false, false, true, false, 1},
        {u"Language", false, false, false, false, true, 0},
        {u"NoSuchKey", false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const std::u16string k = c.key;
        SCOPED_TRACE(std::string(k.begin(), k.end()));
        EXPECT_EQ(IsBoolConfigOption(k), c.isBool);
        EXPECT_EQ(IsColorConfigOption(k), c.isColor);
        EXPECT_EQ(IsSliderConfigOption(k), c.isSlider);
        EXPECT_EQ(IsUnifontConfigOption(k), c.isFont);
        EXPECT_EQ(IsRadioConfigOption(k), c.isRadio);
        const int32_t read = c.isBool ? int32_t(GetSavedBoolConfigOption(k))
                             : c.isColor ? GetSavedColorConfigOption(k)
                             : c.isSlider ? GetSavedSliderConfigOption(k)
                             : c.isFont ? GetSavedUnifontConfigOption(k)
                                        : 0;
        EXPECT_EQ(read, c.value);
        if (!c.isBool && !c.isColor && !c.isSlider && !c.isFont && !c.isRadio) {
            EXPECT_FALSE(GetSavedBoolConfigOption(k));
            EXPECT_EQ(GetSavedSliderConfigOption(k), 0);
            EXPECT_EQ(GetSavedRadioConfigOption(k), "");
        }
    }
    EXPECT_EQ(GetSavedRadioConfigOption(u"Language"), "Deutsch");
    EXPECT_EQ(GetDefaultRadioConfigOption(u"Language"), "English");
    // Setters ignore keys that name nothing, and the wrong case.
    const Settings before = g_settings;
    SetSavedBoolConfigOption(u"footsteps", true);
    SetSavedSliderConfigOption(u"NoSuchKey", 5);
    EXPECT_EQ(g_settings.Footsteps, before.Footsteps);
}

TEST_F(Settings_, SettersPushTheirValuesIntoTheRunningModules) {
    SetSavedBoolConfigOption(u"Sound", false);
    EXPECT_FALSE(SoundManager::isSoundOn());
    EXPECT_FALSE(g_settings.Sound);
    SetSavedBoolConfigOption(u"Music", true);
    EXPECT_TRUE(MusicManager::isMusicOn());
    SetSavedSliderConfigOption(u"MusicVol", 40);
    EXPECT_EQ(MusicManager::volume(), 40);
    EXPECT_EQ(g_settings.MusicVol, 40);
    SetSavedUnifontConfigOption(u"ToolTipFont", 2);
    EXPECT_EQ(g_settings.ToolTipFont, 2);  // the tooltip reads its font from the setting
    // A hue is bounded, a colour keeps 15 bits.
    SetSavedColorConfigOption(u"HighlightColorEnemy", 70000);
    EXPECT_EQ(g_settings.NotorietyHue[5], 0xFFFF);
    SetSavedColorConfigOption(u"ChatColorInput", 0x1FFFF);
    EXPECT_EQ(g_settings.ChatColorInput, 0x7FFF);
}

TEST_F(Settings_, SpeechHuesGoToTheTakenSlotAndTheirDefaultsAreRandom) {
    g_charData.speechHues = {10, 11, 12, 13, 14};
    CApp::TakeCharDataSlot(2);
    SetSavedColorConfigOption(u"%SpeechHue", 321);
    SetSavedColorConfigOption(u"%EmoteHue", 77);
    EXPECT_EQ(g_playerSpeech.speechHue, 321);
    EXPECT_EQ(g_charData.speechHues[2], 321);
    EXPECT_EQ(g_charData.emoteHues[2], 77);
    EXPECT_EQ(g_charData.speechHues[1], 11);
    mvtest::ScopedRandom random({4, 999, 1999});
    EXPECT_EQ(GetDefaultColorConfigOption(u"%SpeechHue"), 5);
    EXPECT_EQ(GetDefaultColorConfigOption(u"%SpeechHue"), 1000);
    EXPECT_EQ(GetDefaultColorConfigOption(u"%EmoteHue"), 1000);
    // A save writes the character data beside the settings.
    SaveConfigOptions();
    const std::string data = mvtest::ReadFile(kCharDataFileName);
    ASSERT_EQ(data.size(), kCharDataBytes);
    EXPECT_EQ(uint8_t(data[4]) | uint8_t(data[5]) << 8, 321);
}

TEST_F(Settings_, RestartRowsHoldAPendingValueAndRaiseTheFlagOnEachChange) {
    ASSERT_FALSE(g_settings.use565);
    ClearRestartNeeded();
    SetSavedBoolConfigOption(u"Use565$", false);  // the running value again: no restart
    EXPECT_FALSE(RestartNeeded());
    SetSavedBoolConfigOption(u"Use565$", true);
    EXPECT_TRUE(RestartNeeded());
    EXPECT_FALSE(g_settings.use565);  // running value kept
    EXPECT_TRUE(GetSavedBoolConfigOption(u"Use565$"));
    ClearRestartNeeded();
    SetSavedBoolConfigOption(u"Use565$", true);  // the pending value again
    EXPECT_FALSE(RestartNeeded());
    SetSavedBoolConfigOption(u"Use565$", false);  // differs from the pending one
    EXPECT_TRUE(RestartNeeded());
    // The saved file holds the pending value.
    SetSavedBoolConfigOption(u"Use565$", true);
    SaveConfigOptions();
    EXPECT_TRUE(Has(mvtest::ReadFile("mv.cfg"), "Use565=on"));
    for (RestartBoolConfigOption* r = restartBoolConfigOptions; r->key; ++r) r->pending = false;
}

TEST_F(Settings_, AGameWindowOf800x600NeedsThatFullScreenResolution) {
    ClearRestartNeeded();
    SetSavedRadioConfigOption(u"GamePlayWindowSize", u"800X600");
    const std::string log = mvtest::ReadFile(MVReport::logFileName());
    EXPECT_TRUE(RestartNeeded());
    EXPECT_EQ(g_settings.GamePlayWindowSize, "800X600");
    EXPECT_EQ(g_settings.FullScreenRes, "800x600");
    EXPECT_NE(log.find(kFullScreenResWarning), std::string::npos);
    ClearRestartNeeded();
    SetSavedRadioConfigOption(u"GamePlayWindowSize", u"800x600");  // the same but for case
    EXPECT_FALSE(RestartNeeded());
    // A long choice is cut at 511 characters.
    SetSavedRadioConfigOption(u"Language", std::u16string(600, u'x'));
    EXPECT_EQ(g_settings.Language.size(), kMaxRadioOptionText);
}

TEST_F(Settings_, SavedFileKeepsForeignLinesInPlaceAndWritesTheRowsOnce) {
    Write("mv.cfg", "JournalPath=journal/saved\r\nsound=off\r\nSoundVol=200\r\nPlayerName=Hero\r\n;------------------------------\r\nMusic=off\r\n");
    SetSavedBoolConfigOption(u"Sound", true);
    SetSavedSliderConfigOption(u"SoundVol", 255);  // back at its default: not written
    SetSavedColorConfigOption(u"ChatColorInput", 0x7BDF);
    SaveConfigOptions();
    const std::string text = mvtest::ReadFile("mv.cfg");
    const std::string head = "JournalPath=journal/saved\r\nPlayerName=Hero\r\n;------------------------------\r\nSound=on\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.find("sound=off"), std::string::npos);
    EXPECT_EQ(text.find("SoundVol"), std::string::npos);
    EXPECT_TRUE(Has(text, "ChatColorInput=#f0f0f8"));
    // Composing the saved text again changes nothing.
    EXPECT_EQ(ComposeConfigOptionsText(text, false), text);
}

// A negative colour, which the reader takes as its number, is saved as that number and reads back
// the same (as #rrggbb of its low bits it came back another colour; found by the fuzz target).
TEST_F(Settings_, ANegativeColourIsSavedAsItsNumber) {
    EXPECT_EQ(ParseColorText("-10f0f0"), -10);
    applyConfigDirective(LookupConfigKey("ChatColorInput"), "-10f0f0", false);
    ASSERT_EQ(g_settings.ChatColorInput, -10);
    SaveConfigOptions();
    const std::string text = mvtest::ReadFile("mv.cfg");
    EXPECT_TRUE(Has(text, "ChatColorInput=-10")) << text;
    const size_t at = text.find("ChatColorInput=");
    ASSERT_NE(at, std::string::npos);
    const size_t end = text.find('\r', at);
    EXPECT_EQ(ParseColorText(std::string_view(text).substr(at + 15, end - at - 15)), -10);
}

}  // namespace
