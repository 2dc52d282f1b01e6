/*
 * Checks how the current settings are written back into mv.cfg: lines that are not options stay on
 * top in their order, then comes a separator and the option rows made from g_settings. The same
 * save also updates a copy in the character's folder when that folder exists, without the password
 * rows. The tests run on real files in the working folder and compare the text, or read it back
 * through the normal config reader.
 */
#include "core/files/save_config_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files/config_file.h"
#include "support/config_folder.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

using Config = mvtest::ConfigFolder;

// Finds only a whole line with a line break on both sides, so a match at the very start of the
// file does not count.
bool Has(const std::string& text, const std::string& line) {
    return text.find("\r\n" + line + "\r\n") != std::string::npos;
}

TEST_F(Config, OptionsKeepsForeignLinesInPlaceAndRewritesTheTableRows) {
    // The input mixes both line endings, a very long line and blank lines at the end. Lines that
    // are kept come out with CRLF, the trailing blank ones disappear, and old option rows are
    // removed in any case.
    Write("mv.cfg", "LoginServerFile=my.cfg\r\nSound=off\nPlayerName=Hero\r\nuse565=on\r\nacctpassword=xyz\r\n" +
                        std::string(300, 'L') + "\r\n\r\n\r\n");
    // Differs from the file's "Sound=off", so the expected "Sound=on" proves that rows come from
    // the settings and not from the old text.
    g_settings.Sound = true;
    SaveConfigOptions();
    std::string text = mvtest::ReadFile("mv.cfg");
    const std::string head = "LoginServerFile=my.cfg\r\nPlayerName=Hero\r\n" + std::string(300, 'L') + "\r\n" +
                             kConfigOptionsSeparator + "\r\nSound=on\r\nMusic=on\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_TRUE(Has(text, "StatReport=on"));  // an on/off row is always written
    EXPECT_FALSE(Has(text, "SoundVol=255"));  // a number at its default is not
    EXPECT_EQ(text.find("565"), std::string::npos);  // the restart row at its default, any case
    EXPECT_EQ(text.find("xyz"), std::string::npos);  // the password is not remembered
    // Holds when the first mention of the name is the "off" row, and also when there is no
    // mention; an "on" row first would break it.
    EXPECT_EQ(text.find("RememberAcctPW=off"), text.find("RememberAcctPW"));
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(Config, OptionsSavedValuesReadBackTheSame) {
    Write("mv.cfg", "Sound=on\n");
    // A reference, so after the reset and the reload it shows the values just read, while saved
    // below is a copy that keeps the old ones.
    Settings& s = g_settings;
    s.Music = false;
    s.MouseThread = false;
    s.use565 = true;
    s.ChatColorInput = 0x1234;
    s.ToolTipTextColor = 0x0001;
    s.NotorietyHue[5] = 77;
    s.SoundVol = 10;
    s.ToolTipFont = 2;
    s.FullScreenRes = "800x600";
    s.GamePlayWindowSize = "800x600";
    const Settings saved = s;
    SaveConfigOptions();
    // Without the reset the comparisons would pass on values still in memory, even if nothing had
    // been written.
    ResetConfigForTest();
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    EXPECT_EQ(s.Music, saved.Music);
    EXPECT_EQ(s.MouseThread, saved.MouseThread);
    EXPECT_EQ(s.use565, saved.use565);
    EXPECT_EQ(s.ChatColorInput, saved.ChatColorInput);
    EXPECT_EQ(s.ToolTipTextColor, saved.ToolTipTextColor);
    EXPECT_EQ(s.NotorietyHue[5], 77);
    EXPECT_EQ(s.SoundVol, 10);
    EXPECT_EQ(s.ToolTipFont, 2);
    EXPECT_EQ(s.FullScreenRes, "800x600");
    EXPECT_EQ(s.GamePlayWindowSize, "800x600");
}

TEST_F(Config, OptionsCharacterCopyNeverKeepsTheAccountPasswordAndMissingFilesAreCreated) {
    // These three values name the character's folder, Desktop/acct/Shard/Hero, which the save uses
    // but does not create.
    g_settings.AcctID = "acct";
    g_login.serverName = "Shard";
    g_settings.PlayerName = "Hero";
    g_settings.RememberAcctPW = true;
    g_settings.SoundVol = 7;
    SaveConfigOptions();  // the global file is created, the character's folder is not
    EXPECT_TRUE(Has(mvtest::ReadFile("mv.cfg"), "SoundVol=7"));
    EXPECT_FALSE(fs::exists("Desktop"));
    fs::create_directories("Desktop/acct/Shard/Hero");
    SaveConfigOptions();  // the folder exists now: its file is created
    EXPECT_TRUE(Has(mvtest::ReadFile("Desktop/acct/Shard/Hero/mv.cfg"), "SoundVol=7"));

    const std::string copy = "Desktop/acct/Shard/Hero/mv.cfg";
    // The X rows differ between the two files, so the checks below also show that each file keeps
    // its own foreign lines.
    Write(copy, "AcctPassword=abc\r\nRememberAcctPW=on\r\nNumPassTries=2\r\nX=1\r\n");
    Write("mv.cfg", "AcctPassword=abc\r\nX=2\r\n");
    SaveConfigOptions();
    std::string c = mvtest::ReadFile(copy);
    EXPECT_EQ(c.substr(0, 5), "X=1\r\n");
    EXPECT_EQ(c.find("AcctPassword"), std::string::npos);
    EXPECT_EQ(c.find("RememberAcctPW"), std::string::npos);
    EXPECT_EQ(c.find("NumPassTries"), std::string::npos);
    std::string m = mvtest::ReadFile("mv.cfg");
    // "AcctPassword=abc" with its line break is 18 characters and "X=2" with its own is 5, hence
    // 23.
    EXPECT_EQ(m.substr(0, 23), "AcctPassword=abc\r\nX=2\r\n");  // remembered in the global file
    EXPECT_TRUE(Has(m, "RememberAcctPW=on"));
    // Only the owner may read or write the file, since it can hold the password.
    EXPECT_EQ(fs::status("mv.cfg").permissions() & fs::perms::mask, fs::perms(0600));

    // Outweighs RememberAcctPW, which is still true here: both rows go from the global file.
    g_login.dontRememberPassword = true;
    SaveConfigOptions();
    m = mvtest::ReadFile("mv.cfg");
    EXPECT_EQ(m.find("AcctPassword"), std::string::npos);
    EXPECT_EQ(m.find("RememberAcctPW"), std::string::npos);
}

TEST_F(Config, OptionsOptionLines) {
    // Leading blanks, any case and a blank in place of "=" still make an option line, while a
    // dashed line that is too short is no separator.
    const std::pair<const char*, bool> cases[] = {
        {";------------------------------", true},
        {";-----", false},
        {"Sound=on", true},
        {"  sound off", true},
        {"Use565=on", true},
        {"%SpeechHue=3", true},
        {"Language=English", true},
        {"PlayerName=x", false},
        {"", false},
        {"HighlightColorEnemy=5", true},
        {"Sound8Bit=on", true},
    };
    for (const auto& [line, option] : cases) EXPECT_EQ(IsConfigOptionLine(line), option) << line;
}

TEST_F(Config, OptionsSavedThroughALinkKeepTheLinkAndWriteItsTarget) {
    fs::create_directories("real");
    Write("real/mv.cfg", "Sound=on\r\n");
    fs::create_symlink("real/mv.cfg", "mv.cfg");
    SaveConfigOptions();
    // Renaming a finished temporary file over the link itself would have left a regular file here
    // and the target unchanged.
    ASSERT_TRUE(fs::is_symlink("mv.cfg"));
    EXPECT_NE(Read("real/mv.cfg").find(kConfigOptionsSeparator), std::string::npos);
    // A temporary file could be left beside the link or beside its target, so both folders are
    // searched.
    for (const char* folder : {".", "real"})
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

}  // namespace
