/*
 * Checks how the settings file is split into lines, read into g_settings and g_login, looked up
 * one key at a time and written back. Most tests write a small mv.cfg by relative name, call the
 * reader or a save function, then compare the globals, the exact bytes of the file, its mode or
 * the log. The globals outlive a single read, so a loop over cases calls ResetConfigForTest before
 * it sets flags or presets; flags set earlier would not be the ones under test. Choosing a
 * character redirects reads and saves to a copy under Desktop, which several tests use to tell the
 * two files apart.
 */
#include "core/files/config.h"

#include "core/files/config_file.h"
#include "core/files/login_servers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/app/mv_report.h"
#include "core/files/file_manager.h"
#include "forge/forge.h"
#include "support/config_folder.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace {

using Config = mvtest::ConfigFolder;

// Takes its argument by value because ScrambleString works in place; the caller's text stays plain
// and the returned copy is the form in which a password is stored.
std::string Scrambled(std::string s) {
    ScrambleString(s);
    return s;
}

// Feeds single lines to the parser. Leading blanks and '=' are skipped, the key ends at the first
// blank or '=', and a tab, a form feed or a NUL ends the value. A line with no key at all is
// refused, while a key with no value is accepted with an empty one.
TEST_F(Config, LineIsCutIntoKeyAndValue) {
    struct Case {
        std::string line;
        bool ok;
        std::string key, value, firstWord;
    };
    // The NUL case passes its length of 9, since a plain literal would stop at the NUL and never
    // test it. The last case shows the limit on a line: "PlayerName=" takes 11 of 255 bytes, so
    // 244 of the 300 x's are left.
    const Case cases[] = {
        {"Sound=yes", true, "Sound", "yes", "yes"},
        {" \t=Sound=yes", true, "Sound", "yes", "yes"},
        {"Sound yes", true, "Sound", "yes", "yes"},
        {"Sound = yes", true, "Sound", "= yes", "="},  // only the byte that ended the key goes
        {"Sound==yes", true, "Sound", "=yes", "=yes"},
        {"JournalSaveFile=my log.txt\tmore", true, "JournalSaveFile", "my log.txt", "my"},
        {"Key=a\fb", true, "Key", "a", "a"},
        {"Sound", true, "Sound", "", ""},
        {"Sound=", true, "Sound", "", ""},
        {"", false, "", "", ""},
        {" = \t=", false, "", "", ""},
        {std::string("Sound=o\0n", 9), true, "Sound", "o", "o"},
        {"PlayerName=" + std::string(300, 'x'), true, "PlayerName", std::string(255 - 11, 'x'),
         std::string(255 - 11, 'x')},
    };
    for (const Case& c : cases) {
        std::string_view key, value, word;
        ASSERT_EQ(ParseConfigLine(c.line, key, value), c.ok) << c.line;
        // A refused line promises nothing about the two views, so they are not looked at.
        if (!c.ok) continue;
        EXPECT_EQ(key, c.key) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        // With the last argument true the value stops at its first blank, so "my log.txt" yields
        // "my". Key and value are views into c.line, which outlives them here.
        ParseConfigLine(c.line, key, word, true);
        EXPECT_EQ(word, c.firstWord) << c.line;
    }
}

// CR LF and LF CR each count as one line end, but the same byte twice counts as two. So "\r\r"
// after c and "\n\n" after d each leave an empty line, and the text gives seven spans. The final
// "e" is a line although nothing ends it.
TEST_F(Config, EveryLineEndFormEndsOneLine) {
    const std::string text = "a\r\nb\n\rc\r\rd\n\ne";
    std::vector<std::string> got;
    for (const ConfigLineSpan& s : SplitConfigLines(text)) got.push_back(text.substr(s.begin, s.end - s.begin));
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "", "d", "", "e"}));
}

// Reads one short file per case and checks the setting it leads to: which words switch a flag,
// what is clamped, what is ignored and what stays at its default.
TEST_F(Config, ValueFormsDefaultsAndClamps) {
    struct Case {
        const char* text;
        // Runs after the reset and before the read. It moves a setting away from the expected
        // result where the default would already satisfy the check, so that a line that was
        // ignored can be told from one that worked.
        std::function<void()> preset;
        std::function<bool()> holds;
    };
    auto none = [] {};
    Settings& s = g_settings;
    // Limits differ by key. PingPort is clamped to 1..65535, so 70000 gives 65535, while
    // DefaultChar=7 is dropped and the earlier 2 stays. NextLoginKey keeps the low eight bits: 300
    // - 256 = 44. AcctID is cut to 31 characters. "SoundVol = 7" gives 0 because the value is "=
    // 7", which does not start with a number. For PageFlip=gdi an earlier GDIFullScreen=off line
    // still decides the second flag. A position with one number, "5", leaves both coordinates at
    // 320 and 240.
    const Case cases[] = {
        {"sound=Yes\n", [&] { s.Sound = false; }, [&] { return s.Sound; }},
        {"Sound=1\n", none, [&] { return !s.Sound; }},
        {"Sound=true\n", none, [&] { return !s.Sound; }},
        {"Sound = yes\n", none, [&] { return !s.Sound; }},
        {"SoundVol = 7\n", none, [&] { return s.SoundVol == 0; }},
        {"Sound=off\nSound=on\n", [&] { s.Sound = false; }, [&] { return s.Sound; }},
        {"Sound=\n", [&] { s.Sound = false; }, [&] { return !s.Sound; }},
        {"NoSuchKey=1\n", none, [&] { return s.Sound && s.SoundVol == 255; }},
        {"ToolTipPreDelay=20\n", none, [&] { return s.ToolTipPreDelay == 100; }},
        {"ToolTipFont=7\n", none, [&] { return s.ToolTipFont == 2; }},
        {"ToolTipFont=-3\n", none, [&] { return s.ToolTipFont == 0; }},
        {"PopupHelpTextFont=9\n", none, [&] { return s.PopupHelpTextFont == 2; }},
        {"SkillReportDiff=250\n", none, [&] { return s.SkillReportDiff == 100; }},
        {"LastServerID=-5\n", none, [&] { return s.LastServerID == 0; }},
        {"Sound=on\n", none, [&] { return s.PingPort == 12000; }},  // the default
        {"pingport=12345\n", none, [&] { return s.PingPort == 12345; }},
        {"PingPort=70000\n", none, [&] { return s.PingPort == 65535; }},
        {"PingPort=0\n", none, [&] { return s.PingPort == 1; }},
        {"SoundVol=99999999999\n", none, [&] { return s.SoundVol == INT32_MAX; }},
        {"SoundVol=-99999999999\n", none, [&] { return s.SoundVol == INT32_MIN; }},
        {"SoundVol=12abc\n", none, [&] { return s.SoundVol == 12; }},
        {"AllowWindowResize=maybe\n", [&] { s.AllowWindowResize = false; }, [&] { return !s.AllowWindowResize; }},
        {"AllowWindowResize=TRUE\n", [&] { s.AllowWindowResize = false; }, [&] { return s.AllowWindowResize; }},
        {"AllowWindowResize=0\n", none, [&] { return !s.AllowWindowResize; }},
        {"Mouse=medium\n", none, [&] { return s.MouseThread; }},
        {"Mouse=slow\n", none, [&] { return !s.MouseThread; }},
        {"MouseThread=fast\n", [&] { s.MouseThread = false; }, [&] { return s.MouseThread; }},
        {"EnableMessenger=true\n", [&] { s.EnableMessenger = false; }, [&] { return s.EnableMessenger; }},
        {"PopupHelpSticky=1\n", none, [&] { return s.PopupHelpSticky; }},
        {"PopupHelpEnabled=off\n", none, [&] { return !s.PopupHelpEnabled && s.PopupHelpEnabledConfigured; }},
        {"PopupHelpEnabled=on\n", [&] { s.PopupHelpEnabled = false; },
         [&] { return s.PopupHelpEnabled && s.PopupHelpEnabledConfigured; }},
        {"Sound=on\n", none, [&] { return s.PopupHelpEnabled && !s.PopupHelpEnabledConfigured; }},
        {"PopupHelpPersistant=False\n", none, [&] { return !s.PopupHelpPersistant; }},
        {"PopupHelpPersistant=whatever\n", [&] { s.PopupHelpPersistant = false; },
         [&] { return s.PopupHelpPersistant; }},
        {"HdUsage=MAX\n", [&] { s.HdUsage = 0; }, [&] { return s.HdUsage == 1; }},
        {"HdUsage=min\n", none, [&] { return s.HdUsage == 0; }},
        {"OrderCache=never, Startup ,x\n", none, [&] { return s.OrderCacheOnStartup; }},
        {"OrderCache=never\n", [&] { s.OrderCacheOnStartup = true; }, [&] { return !s.OrderCacheOnStartup; }},
        {"DefaultChar=7\n", [&] { s.DefaultChar = 2; }, [&] { return s.DefaultChar == 2; }},
        {"DefaultChar=4\n", none, [&] { return s.DefaultChar == 4; }},
        {"NextLoginKey=300\n", none, [&] { return s.NextLoginKey == 44; }},
        {"PageFlip=gdi\n", none, [&] { return !s.PageFlip && s.GDIFullScreen; }},
        {"GDIFullScreen=off\nPageFlip=gdi\n", none, [&] { return !s.PageFlip && !s.GDIFullScreen; }},
        {"PageFlip=yes\n", [&] { s.GDIFullScreen = true; }, [&] { return s.PageFlip && !s.GDIFullScreen; }},
        {"ChatColorText=#ffffff\n", none, [&] { return s.ChatColorText == 0x7fff; }},
        {"HighlightColorEnemy=#FF0000\n", none,
         [&] { return s.NotorietyColor[5] == 0x7c01 && s.NotorietyHue[5] == 0; }},
        {"HighlightColorInnocent=77\n", none, [&] { return s.NotorietyHue[1] == 77; }},
        {"CircleTransPos=5,7\n", none, [&] { return s.CircleTransPos.x == 5 && s.CircleTransPos.y == 7; }},
        {"CircleTransPos=5\n", none, [&] { return s.CircleTransPos.x == 320 && s.CircleTransPos.y == 240; }},
        {"JournalSaveFile=my log.txt\n", none, [&] { return s.SaveJournal && s.JournalSaveFile == "my log.txt"; }},
        {"AcctID=abcdefghijklmnopqrstuvwxyz0123456789\n", none,
         [&] { return s.AcctID == "abcdefghijklmnopqrstuvwxyz01234"; }},
        {"TranslationServerIPAddress=some.host\n", none,
         [&] {
             return s.TranslationServerIPAddress.address == 0x7f000001 && s.TranslationServerIPAddress.port == 28888;
         }},
        {"TranslationServerIPAddress=10.0.0.2,9999\n", none,
         [&] {
             return s.TranslationServerIPAddress.address == 0x0a000002 && s.TranslationServerIPAddress.port == 9999;
         }},
        {"translationserverprogram=bin/translator\n", none,
         [&] { return s.TranslationServerProgram == "bin/translator"; }},
        {"UserCentral=1.2.3.4,5000\n", none,
         [&] { return s.UserCentral.address == 0x01020304 && s.UserCentral.port == 5000; }},
        {"LoginServer=1.2.3.4,7775\n", none, [&] { return g_login.loginServers.empty(); }},  // main file
    };
    // The order matters: reset, preset, write, read, check. Keys absent from the file are not
    // touched by the read, so without the reset a value from the previous case would pass or fail
    // this one. The checks look at g_settings through the reference s, and so see the values after
    // the read.
    for (const Case& c : cases) {
        ResetConfigForTest();
        c.preset();
        Write("mv.cfg", c.text);
        ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
        EXPECT_TRUE(c.holds()) << c.text;
    }
}

// Three password keys are stored scrambled and come back plain. The account password is cut to 31
// characters, so forty k's return as 31.
TEST_F(Config, PasswordsAreUnscrambledAndCutToTheirField) {
    Write("mv.cfg", "Password=" + Scrambled("secret") + "\nFilterPassword=" + Scrambled("f p") +
                        "\nAcctPassword=" + Scrambled(std::string(40, 'k')) + "\n");
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    EXPECT_EQ(g_settings.Password, "secret");
    EXPECT_EQ(g_settings.FilterPassword, "f p");
    EXPECT_EQ(g_settings.AcctPassword, std::string(31, 'k'));

    // The same file is read again, now with remembering forbidden: the stored account password
    // must be left out. The flag is set after the reset so that the reset cannot clear it.
    ResetConfigForTest();
    g_login.dontRememberPassword = true;
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    EXPECT_EQ(g_settings.AcctPassword, "");
}

// A file that cannot be opened gives false, leaves the defaults and puts the name and the system's
// reason into the log. The report has to be started first, or there is no log to search.
TEST_F(Config, MissingFileIsReportedAndChangesNothing) {
    MVReport::start();
    EXPECT_FALSE(CApp::readConfig("mv.cfg", true));
    EXPECT_FALSE(CApp::readConfig("nothing\\here.cfg", false));
    EXPECT_TRUE(g_settings.Sound);
    EXPECT_NE(Read(MVReport::logFileName())
                  .find("Function:CApp::readConfig: cannot open file 'mv.cfg': No such file or directory.\n"),
              std::string::npos);
}

// Checks that arbitrary bytes and very long lines do not stop the reader from finding the good
// lines after them.
TEST_F(Config, HostileBytesAreSkippedWithoutHarm) {
    std::string junk;
    // 131 is odd, so 256 steps in a row give 256 different byte values (7, 138, 13, ...). The 4096
    // bytes thus hold each value 16 times, NUL and both line-end bytes included.
    for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 131 + 7) & 0xff));
    // The line feed in front of Sound closes whatever line the junk left open; without it the key
    // would be part of the junk. The row of 100000 '=' has no key and is skipped.
    junk += "\nSound=off\n" + std::string(100000, '=') + "\nMusic=off";  // last line without a line end
    Write("mv.cfg", junk);
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    EXPECT_FALSE(g_settings.Sound);
    EXPECT_FALSE(g_settings.Music);

    // One byte above the limit is enough for the whole file to be refused rather than read in
    // part.
    Write("big.cfg", std::string(kMaxConfigFileBytes + 1, 'x'));
    EXPECT_FALSE(CApp::readConfig("big.cfg", false));
}

TEST_F(Config, ForgedInstallReadsWithEverythingNoisyOff) {
    Write("mv.cfg", forge::DefaultConfigText());
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    const Settings& s = g_settings;
    // The flags are joined by ||, so a single one left on fails the check, without telling which.
    EXPECT_FALSE(s.ShowIntroAnim || s.ClientFirstLaunch || s.EnableMessenger || s.TranslationServer || s.Sound ||
                 s.Music || s.MouseThread || s.FullScreen);
}

// The main file only names the file with the servers, so readConfig must run before
// readLoginServerFile. The list keeps the order of the lines, stops growing at kMaxLoginServers,
// and holds an address either as a number or, unresolved, as text.
TEST_F(Config, LoginServerFileAddressFormsAndLimits) {
    std::string text = "LoginServerFile=other.cfg\n";
    Write("mv.cfg", text);
    std::string servers =
        "LoginServer=1.2.3.4,7775\n"
        "LoginServer=1.2.3.4,80\n"
        "LoginServer=login.example.net,2593\n"
        "BackupLoginServer=10.0.0.1,7776\n";
    // With the three LoginServer lines above this makes eleven, more than the list takes.
    for (int i = 0; i < 8; ++i) servers += "LoginServer=9.9.9." + std::to_string(i) + ",7775\n";
    Write("other.cfg", servers);
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    ASSERT_TRUE(CApp::readLoginServerFile());

    // Asserted, not expected, because the fixed indexes below would otherwise reach past the end
    // of the list.
    ASSERT_EQ(g_login.loginServers.size(), kMaxLoginServers);
    EXPECT_EQ(g_login.currentLoginServer, 0);
    const LoginServerEntry& numeric = g_login.loginServers[0];
    EXPECT_TRUE(numeric.name.empty());
    EXPECT_EQ(numeric.address, 0x01020304u);
    EXPECT_EQ(numeric.port, 7775);
    EXPECT_EQ(g_login.loginServers[1].name, "1.2.3.4,80");  // a two-digit port makes it a host name
    EXPECT_EQ(g_login.loginServers[1].address, 0u);
    // The text is kept whole, with its comma and port; nothing is resolved while the file is read.
    EXPECT_EQ(g_login.loginServers[2].name, "login.example.net,2593");
    // Entries 0 to 2 are the first three lines, so index 7 is the fifth of the generated ones,
    // 9.9.9.4. The backup line between them goes to its own list and takes no index here.
    EXPECT_EQ(g_login.loginServers[7].address, 0x09090904u);
    ASSERT_EQ(g_login.backupLoginServers.size(), 1u);
    EXPECT_EQ(g_login.backupLoginServers[0].port, 7776);
}

// An address counts as numeric only with exactly four parts of at most 255 and a port of four or
// five digits between 1 and 65535. "0080" passes, being 80 written with four digits; "80" is too
// short and "0000" is zero. A text refused here is not an error for the server list, which then
// keeps it as a name.
TEST_F(Config, NumericAddressForms) {
    const std::pair<const char*, bool> cases[] = {
        {"1.2.3.4,7775", true},
        {"255.255.255.255,65535", true},
        {"0.0.0.0,0080", true},
        {"1.2.3.4,80", false},
        {"1.2.3.4,99999", false},
        {"1.2.3.4,0000", false},
        {"999.1.1.1,7775", false},
        {"256.1.1.1,7775", false},
        {"1234.1.1.1,7775", false},
        {"1.2.3,7775", false},
        {"1.2.3.4.5,7775", false},
        {"1.2.3.4,7775x", false},
        {"1.2.3.4,123456", false},
        {"1..3.4,7775", false},
        {"a.b.c.d,7775", false},
        {"1.2.3.4 ,7775", false},
        {"", false},
        {"1.2.3.4", false},
    };
    for (const auto& [text, numeric] : cases) EXPECT_EQ(IsNumericAddress(text), numeric) << text;
}

TEST_F(Config, ResolvesNamesButRefusesMalformedText) {
    uint8_t a[4] = {0, 0, 0, 0};
    uint16_t port = 0;
    ASSERT_TRUE(resolveLoginServerAddress("1.2.3.4,80", a, port));
    EXPECT_EQ((std::vector<int>{a[0], a[1], a[2], a[3]}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(port, 80);
    ASSERT_TRUE(resolveLoginServerAddress("localhost,2593", a, port));
    EXPECT_EQ(a[0], 127);
    EXPECT_EQ(port, 2593);

    for (const char* bad : {"bad name!,80", ",80", "localhost,70000", "localhost,-1", "/etc/passwd,1"}) {
        // Filled with 9 to show that a refusal writes neither result, so a caller keeps the
        // address and port it had.
        uint8_t b[4] = {9, 9, 9, 9};
        uint16_t p = 9;
        EXPECT_FALSE(resolveLoginServerAddress(bad, b, p)) << bad;
        EXPECT_EQ(b[0], 9) << bad;
        EXPECT_EQ(p, 9) << bad;
    }
}

// Colours are reduced from eight to five bits a channel, red on top: 0xff >> 3 = 31, and 31 << 10
// = 0x7c00. A decimal number is split the same way, so 16711680 (0xFF0000) gives the same value
// and 65535 (0x00ffff) gives 0x03ff. "#0f" has only the red pair: 15 >> 3 = 1, hence 0x0400. A
// negative number is returned unchanged.
TEST_F(Config, ColorText) {
    const std::pair<const char*, int32_t> cases[] = {
        {"#FF0000", 0x7c00},
        {"#ffffff", 0x7fff},
        {"16711680", 0x7c00},
        {"-34", -34},
        {"#zz0000", 0},
        {"#0f", 0x0400},
        {"#", 0},
        {"65535", 0x03ff},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(ParseColorText(text), value) << text;
}

TEST_F(Config, ScramblingRoundTripsAndLeavesOtherBytes) {
    std::string all;
    // Starts at 1 because the char* form used further down takes its length from the terminating
    // NUL.
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string s = all;
    ScrambleString(s);
    ASSERT_EQ(s.size(), all.size());
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char in = static_cast<unsigned char>(all[i]), out = static_cast<unsigned char>(s[i]);
        // Printable characters change but stay printable, and the rest pass through unchanged.
        // Scrambling therefore cannot put a line end or a tab into a password, either of which
        // would cut the value when the file is read back.
        if (in >= 32 && in <= 126) {
            EXPECT_TRUE(out >= 32 && out <= 126) << int(in);
            EXPECT_NE(out, in) << int(in);
        } else {
            EXPECT_EQ(out, in);
        }
    }
    std::string c = all;
    // The form for C strings must agree with the one for std::string, since either may have
    // written a value that the other reads back.
    ScrambleString(c.data());
    EXPECT_EQ(c, s);
    UnscrambleString(s);
    EXPECT_EQ(s, all);
    UnscrambleString(c.data());
    EXPECT_EQ(c, all);
}

// Keys match without regard to case, so "Sound" and "SOUND" are duplicates. The first is removed
// and the new line takes the place of the last, with the key's own spelling and CR LF in place of
// the old LF CR. The odd line, the mixed line ends and the unended tail stay byte for byte.
TEST_F(Config, RewriteKeepsOtherBytesAndTheLastDuplicatesPlace) {
    Write("mv.cfg", "Alpha=1\r\nSound=off\nOdd line \t here\r\nSOUND=off\n\rTail=x");
    ASSERT_TRUE(saveMainConfigDirective(ConfigKey::Sound, "on"));
    EXPECT_EQ(Read("mv.cfg"), "Alpha=1\r\nOdd line \t here\r\nSound=on\r\nTail=x");
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    EXPECT_TRUE(g_settings.Sound);
}

TEST_F(Config, AppendEndsInCrLfAndKeepsAnUnendedLastLineWhole) {
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Music, "off"));
    EXPECT_EQ(Read("mv.cfg"), "Music=off\r\n");
    Write("mv.cfg", "Alpha=1");
    // The old last line has no line end, so one is added before the new key; otherwise the two
    // would merge into "Alpha=1Sound=off". The value is cut at its own line end, which keeps the
    // text behind it from becoming a second setting.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off\r\nAcctPassword=injected"));
    EXPECT_EQ(Read("mv.cfg"), "Alpha=1\r\nSound=off\r\n");
    std::string s;
    EXPECT_FALSE(getMVCfgDirective(ConfigKey::AcctPassword, s));
    EXPECT_FALSE(saveConfigDirective(21, "x"));
}

TEST_F(Config, FilesHoldingAPasswordAreOwnerOnlyAndNoValueIsLogged) {
    MVReport::start();
    Write("mv.cfg", "Sound=on\n");
    // Set explicitly, because the mode of a newly written file depends on the process's umask.
    fs::permissions("mv.cfg", fs::perms(0644), fs::perm_options::replace);
    ASSERT_TRUE(saveMainConfigDirective(ConfigKey::Music, "off"));
    EXPECT_EQ(Perms("mv.cfg"), fs::perms(0644));  // a file without a password keeps its mode

    // Without this permission the password line would not be written, and the mode would have no
    // reason to change.
    g_settings.RememberAcctPW = true;
    ASSERT_TRUE(saveConfigDirective(ConfigKey::AcctPassword, Scrambled("hunter22").c_str()));
    EXPECT_EQ(Perms("mv.cfg"), fs::perms(0600));
    ResetConfigForTest();
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    std::string raw;
    ASSERT_TRUE(getMVCfgDirective(ConfigKey::AcctPassword, raw));
    EXPECT_EQ(g_settings.AcctPassword, "hunter22");
    std::string log = Read(MVReport::logFileName());
    EXPECT_EQ(log.find("hunter22"), std::string::npos);
    // raw is the scrambled text as stored in the file. It must be absent from the log just like
    // the plain password, although the lookup above logs that it found the key.
    EXPECT_EQ(log.find(raw), std::string::npos);
    for (const auto& e : fs::directory_iterator(".")) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos);
}

// The password is written only if remembering is on, this login does not forbid it, and the target
// is not the per-character copy. The count of tries needs only the last two conditions. A value
// that may not be stored also loses its old line.
TEST_F(Config, RememberedPasswordIsWrittenOnlyWhenAllowed) {
    struct Case {
        bool rememberOn, dontRemember, perCharacter, mainWriter;
        bool passwordStored, triesStored;
    };
    const Case cases[] = {
        {true, false, false, true, true, true},   {true, false, false, false, true, true},
        {false, false, false, true, false, true}, {true, true, false, true, false, false},
        {true, false, true, false, false, false}, {true, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        ResetConfigForTest();
        Write("mv.cfg", "AcctPassword=old\nNumPassTries=3\nSound=on\n");
        std::string file = "mv.cfg";
        if (c.perCharacter) {
            file = ChooseCharacter();
            Write(file, "AcctPassword=old\nNumPassTries=3\nSound=on\n");
            // The main writer goes to mv.cfg even with a character chosen, so that is the file to
            // compare.
            if (c.mainWriter) file = "mv.cfg";
        }
        g_settings.RememberAcctPW = c.rememberOn;
        g_login.dontRememberPassword = c.dontRemember;
        auto save = c.mainWriter ? saveMainConfigDirective : saveConfigDirective;
        ASSERT_TRUE(save(ConfigKey::AcctPassword, "new"));
        ASSERT_TRUE(save(ConfigKey::NumPassTries, "1"));
        std::string text = Read(file);
        // Replaced lines end in CR LF, while the untouched Sound line keeps its bare LF. In the
        // fifth case neither line may be stored, and only "Sound=on\n" remains.
        std::string want = std::string(c.passwordStored ? "AcctPassword=new\r\n" : "") +
                           (c.triesStored ? "NumPassTries=1\r\n" : "") + "Sound=on\n";
        EXPECT_EQ(text, want) << c.rememberOn << c.dontRemember << c.perCharacter << c.mainWriter;
        // Removes the copy so that the next case, which may use the main file alone, does not find
        // it.
        fs::remove_all("Desktop");
    }
}

// A save that would write the very text the file holds leaves the file alone (no new file put in
// its place); a changed value, a file holding a password and a per-character copy not yet made
// are written as before.
TEST_F(Config, SavingTheSameValueAgainLeavesTheFileInPlace) {
    // A second name of the file: it stays the file's only while no save replaces it.
    Write("mv.cfg", "Sound=off\r\nMusic=on\r\n");
    fs::create_hard_link("mv.cfg", "kept.cfg");
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
    EXPECT_TRUE(fs::equivalent("mv.cfg", "kept.cfg"));
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "on"));
    EXPECT_FALSE(fs::equivalent("mv.cfg", "kept.cfg"));
    EXPECT_EQ(Read("mv.cfg"), "Sound=on\r\nMusic=on\r\n");

    // The value does not change here, but the mode must still go from 0644 to 0600. Comparing the
    // text alone is therefore not enough to skip a save of a file that holds a password.
    g_settings.RememberAcctPW = true;
    Write("mv.cfg", "AcctPassword=" + Scrambled("hunter22") + "\r\n");
    fs::permissions("mv.cfg", fs::perms(0644), fs::perm_options::replace);
    ASSERT_TRUE(saveConfigDirective(ConfigKey::AcctPassword, Scrambled("hunter22").c_str()));
    EXPECT_EQ(Perms("mv.cfg"), fs::perms(0600));

    Write("mv.cfg", "Sound=off\r\n");
    const std::string copy = ChooseCharacter();
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
    EXPECT_EQ(Read(copy), "Sound=off\r\n");
}

// Settings saved together end as the same saves one after another leave the files, in every
// start: lines there or not, the password forgotten or kept, a per-character copy or not, a line
// to add; they write the file at most once; and when they change nothing the file stays in place.
TEST_F(Config, SettingsSavedTogetherEndAsSavedOneByOne) {
    struct Case {
        const char* main;
        // An empty string differs from nullptr: the character is chosen, but the copy does not
        // exist yet and the save has to make it.
        const char* copy;  // nullptr: no per-character copy chosen
        bool dontRemember;
        bool withSound;  // a line that may have to be added
    };
    const Case cases[] = {
        {"NextLoginKey=3\r\n", nullptr, true, false},
        {"RememberAcctPW=yes\r\nAcctPassword=x\r\nNumPassTries=2\r\nMusic=on\r\n", nullptr, true, false},
        {"RememberAcctPW=yes\r\nNumPassTries=2\r\n", nullptr, false, false},
        {"Music=on\r\n", nullptr, false, true},
        {"Sound=on\r\nNumPassTries=2\r\n", nullptr, true, true},
        {"NumPassTries=2\r\nMusic=on\r\n", "", true, false},
        {"Music=on\r\n", "NumPassTries=2\r\nSound=on\r\n", true, true},
    };
    // Builds the same starting state twice for each case, once for the single saves and once for
    // the joint one. The old Desktop folder goes first, and dontRememberPassword is set after the
    // reset.
    auto start = [](const Case& c) {
        fs::remove_all("Desktop");
        ResetConfigForTest();
        Write("mv.cfg", c.main);
        std::string copy;
        if (c.copy) {
            copy = ChooseCharacter();
            if (*c.copy) Write(copy, c.copy);
        }
        g_login.dontRememberPassword = c.dontRemember;
        return copy;
    };
    // Joins both files into one text for a single comparison. A missing copy shows as "-", so it
    // cannot be confused with an empty one.
    auto texts = [](const std::string& copy) {
        return Read("mv.cfg") + "|" + (copy.empty() || !fs::exists(copy) ? std::string("-") : Read(copy));
    };
    for (const Case& c : cases) {
        std::string copy = start(c);
        saveConfigDirective(ConfigKey::RememberAcctPW, "no");
        saveConfigDirective(ConfigKey::AcctPassword, "");
        saveConfigDirective(ConfigKey::NumPassTries, "-1");
        if (c.withSound) saveConfigDirective(ConfigKey::Sound, "off");
        const std::string oneByOne = texts(copy);

        copy = start(c);
        // The counter runs on through the process, so only the difference from this value says how
        // often the joint save wrote.
        const uint64_t writes = ConfigFileWrites();
        if (c.withSound)
            ASSERT_TRUE(saveConfigDirectives({{ConfigKey::RememberAcctPW, "no"},
                                              {ConfigKey::AcctPassword, ""},
                                              {ConfigKey::NumPassTries, "-1"},
                                              {ConfigKey::Sound, "off"}}));
        else
            ASSERT_TRUE(saveConfigDirectives(
                {{ConfigKey::RememberAcctPW, "no"}, {ConfigKey::AcctPassword, ""}, {ConfigKey::NumPassTries, "-1"}}));
        EXPECT_EQ(texts(copy), oneByOne) << c.main;
        EXPECT_LE(ConfigFileWrites() - writes, 1u) << c.main;  // one file, written once
    }
    // No settings file yet: the lines make it, in one write.
    fs::remove_all("Desktop");
    ResetConfigForTest();
    fs::remove("mv.cfg");
    const uint64_t writes = ConfigFileWrites();
    ASSERT_TRUE(saveConfigDirectives({{ConfigKey::Sound, "on"}, {ConfigKey::Music, "off"}}));
    EXPECT_EQ(ConfigFileWrites() - writes, 1u);
    EXPECT_EQ(Read("mv.cfg"), "Sound=on\r\nMusic=off\r\n");
    fs::remove_all("Desktop");
    ResetConfigForTest();
    g_login.dontRememberPassword = true;
    Write("mv.cfg", "NextLoginKey=3\r\n");
    // Neither key has a line and neither may be stored, so the save changes nothing. The second
    // name shows this: it would part from mv.cfg if a new file were put in its place.
    fs::create_hard_link("mv.cfg", "kept.cfg");
    ASSERT_TRUE(saveConfigDirectives({{ConfigKey::AcctPassword, ""}, {ConfigKey::NumPassTries, "-1"}}));
    EXPECT_TRUE(fs::equivalent("mv.cfg", "kept.cfg"));
    // The reserved key makes the result false, yet Sound is still written. A false return thus
    // does not mean that the file is unchanged.
    EXPECT_FALSE(saveConfigDirectives({{ConfigKey::Sound, "on"}, {ConfigKey::Reserved21, "x"}}));
    EXPECT_EQ(Read("mv.cfg"), "NextLoginKey=3\r\nSound=on\r\n");
}

// A folder under the file's name makes both the read and the replacement fail. The save functions
// must return false and log it, and the process goes on.
TEST_F(Config, FailedSaveIsAnErrorNotAnEnd) {
    MVReport::start();
    fs::create_directory("mv.cfg");  // neither readable nor replaceable
    EXPECT_FALSE(saveMainConfigDirective(ConfigKey::Sound, "on"));
    EXPECT_FALSE(saveConfigDirective(ConfigKey::Sound, "on"));
    EXPECT_NE(Read(MVReport::logFileName()).find("saveConfigDirective: cannot open 'mv.cfg'.\n"), std::string::npos);
}

// With a character chosen the copy is read instead of the given name, not on top of the main file.
// FullScreen, TranslationServer and NextLoginKey are not taken from it: FullScreen is on in both
// files and still ends up false.
TEST_F(Config, PerCharacterCopyOverridesButNotTheGlobalKeys) {
    Write("mv.cfg", "Music=off\nFullScreen=on\nSound=on\n");
    std::string copy = ChooseCharacter();
    Write(copy, "FullScreen=on\nSound=off\nNextLoginKey=9\nTranslationServer=on\nSpamLimit=5\n");
    ASSERT_TRUE(CApp::readConfig("ignored.cfg", true));
    EXPECT_FALSE(g_settings.Sound);
    EXPECT_EQ(g_settings.SpamLimit, 5);
    EXPECT_TRUE(g_settings.Music);  // the main file is not read when the copy opens
    EXPECT_FALSE(g_settings.FullScreen);
    EXPECT_FALSE(g_settings.TranslationServer);
    EXPECT_EQ(g_settings.NextLoginKey, 0);

    // Without the copy the main file is read in its place, still without its global keys.
    fs::remove(copy);
    // There is no reset in between, so Music going from true to false proves that the main file
    // was read this time.
    ASSERT_TRUE(CApp::readConfig(nullptr, true));
    EXPECT_FALSE(g_settings.Music);
    EXPECT_FALSE(g_settings.FullScreen);

    // Writes go to the copy; a found key is written there from the main file's text.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
    EXPECT_EQ(Read(copy), "Music=off\nFullScreen=on\nSound=off\r\n");
    EXPECT_EQ(Read("mv.cfg"), "Music=off\nFullScreen=on\nSound=on\n");
    // Neither file has this key, so the save adds a line; the lookup then finds it, following the
    // same choice of file as the save.
    ASSERT_TRUE(saveConfigDirective(ConfigKey::SpamLimit, "7"));
    std::string value;
    ASSERT_TRUE(getMVCfgDirective(ConfigKey::SpamLimit, value));
    EXPECT_EQ(value, "7");
}

// Folder names come partly from the server. Slashes and backslashes become '_' and leading dots
// are dropped, so "../../x" turns into "_.._x". Dots that remain inside a longer name are no step
// to a parent folder.
TEST_F(Config, ServerChosenNamesCannotLeaveTheDesktopFolder) {
    Write("mv.cfg", "Sound=on\n");
    g_settings.AcctID = "acct";
    g_login.serverName = "..\\..\\..\\evil";
    g_settings.PlayerName = "../../x";
    std::string path;
    ASSERT_TRUE(PerCharacterConfigPath(path));
    EXPECT_EQ(path, "Desktop/acct/_.._.._evil/_.._x/mv.cfg");
    fs::create_directories("Desktop/acct/_.._.._evil/_.._x");
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Sound, "off"));
    EXPECT_EQ(Read(path), "Sound=off\r\n");

    g_login.serverName = "..";  // nothing left of the name: the main file stands in
    EXPECT_FALSE(PerCharacterConfigPath(path));
    ASSERT_TRUE(saveConfigDirective(ConfigKey::Music, "off"));
    EXPECT_EQ(Read("mv.cfg"), "Sound=on\nMusic=off\r\n");
}

// With duplicate lines the last one counts, as it does when the whole file is read. The lookup
// returns only the first word, "my", where readConfig would store "my log.txt". The log gets the
// name of the key found.
TEST_F(Config, LookupReturnsTheFirstWordOfTheLastLine) {
    MVReport::start();
    Write("mv.cfg", "JournalSaveFile=first.txt\nJournalSaveFile=my log.txt\nUserLanguageCodeString=deu\n");
    std::string v;
    ASSERT_TRUE(getMVCfgDirective(ConfigKey::JournalSaveFile, v));
    EXPECT_EQ(v, "my");
    ASSERT_TRUE(getMVCfgDirective(ConfigKey::UserLanguageCodeString, v));
    EXPECT_EQ(v, "deu");
    EXPECT_FALSE(getMVCfgDirective(ConfigKey::Sound, v));
    EXPECT_NE(Read(MVReport::logFileName()).find("getMVCfgDirective: found 'JournalSaveFile'.\n"), std::string::npos);
}

TEST_F(Config, LaterModulesFindTheirValuesInTheSettings) {
    Write("mv.cfg",
          "GamePlayWindowSize=800x600\nCircleTransRadius=90\nCircleTransPos=10,20\nTranslationServer=1\n"
          "TranslationServerTranslatorName=Ann B\nFileManagerAddSearchPath=extra\\data\n");
    ASSERT_TRUE(CApp::readConfig("mv.cfg", false));
    EXPECT_EQ(g_settings.GamePlayWindowSize, "800x600");
    EXPECT_EQ(g_settings.CircleTransRadius, 90);
    // One number covers both coordinates: 10 * 100 + 20 = 1020.
    EXPECT_EQ(g_settings.CircleTransPos.x * 100 + g_settings.CircleTransPos.y, 1020);
    EXPECT_TRUE(g_settings.TranslationServer);
    EXPECT_EQ(g_settings.TranslationServerTranslatorName, "Ann B");
    std::vector<std::string> paths = FileManager::searchPaths();
    // The search path is stored with forward slashes and a closing one, so the text from the file
    // must not be searched for as written.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "extra/data/"), paths.end());
}

// --- blanks around values, links and special files ---

TEST_F(Config, BlanksAndTabsAroundAValueAreSkipped) {
    struct Case {
        std::string line;
        std::string value, firstWord;
    };
    // Leading blanks and tabs are skipped before the value is cut at its first tab; blanks in
    // front of that cut are then dropped. So " my log.txt  \tmore" gives "my log.txt", with its
    // inner blank kept.
    const Case cases[] = {
        {"SoundVol=\t12", "12", "12"},
        {"UserLanguageCodeString= deu", "deu", "deu"},
        {"UserLanguageCodeString=\t deu \t", "deu", "deu"},
        {"JournalSaveFile= my log.txt  \tmore", "my log.txt", "my"},
        {"Sound= \t", "", ""},
        {"Sound = yes", "= yes", "="},  // the key still ends at its first blank
    };
    for (const Case& c : cases) {
        std::string_view key, value, word;
        ASSERT_TRUE(ParseConfigLine(c.line, key, value)) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
        ParseConfigLine(c.line, key, word, true);
        EXPECT_EQ(word, c.firstWord) << c.line;
    }

    Write("mv.cfg", "SoundVol=\t12\r\nSound=\t yes\r\nUserLanguageCodeString= deu\r\n");
    // Sound is on by default, so it is switched off first to make the "yes" behind the tab
    // visible.
    g_settings.Sound = false;
    ASSERT_TRUE(CApp::readConfig("mv.cfg", true));
    EXPECT_EQ(g_settings.SoundVol, 12);
    EXPECT_TRUE(g_settings.Sound);
    std::string code;
    ASSERT_TRUE(getMVCfgDirective(ConfigKey::UserLanguageCodeString, code));
    EXPECT_EQ(code, "deu");
}

// A value is trimmed the way the reader would trim it before it is written, so saving and reading
// agree. Leading blanks go, then the first tab or line end cuts the rest: "He ro\tSound=off" is
// stored as "He ro". If nothing is left, the key is still written with an empty value.
TEST_F(Config, AStoredValueReadsBackAsWrittenAndAddsNoLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"\t Hero ", "Hero"},          {"Hero\r\nAcctPassword=x", "Hero"}, {"Hero\nRememberAcctPW=on", "Hero"},
        {"He ro\tSound=off", "He ro"}, {" \t\r\nSound=off", ""},
    };
    for (const auto& [value, stored] : cases) {
        ResetConfigForTest();
        Write("mv.cfg", "Sound=on\r\n");
        ASSERT_TRUE(saveMainConfigDirective(ConfigKey::PlayerName, value)) << value;
        EXPECT_EQ(Read("mv.cfg"), std::string("Sound=on\r\nPlayerName=") + stored + "\r\n") << value;
        EXPECT_EQ(ConfigValueToStore(value), stored);
    }
}

// A save replaces the file by a new one, so it has to follow the link first and replace the target
// instead. The target holds no password and keeps its mode of 0640.
TEST_F(Config, SavingThroughALinkKeepsTheLinkAndWritesItsTarget) {
    fs::create_directories("real");
    Write("real/mv.cfg", "Sound=on\r\n");
    fs::permissions("real/mv.cfg", fs::perms(0640), fs::perm_options::replace);
    fs::create_symlink("real/mv.cfg", "mv.cfg");
    ASSERT_TRUE(saveMainConfigDirective(ConfigKey::Music, "off"));
    ASSERT_TRUE(fs::is_symlink("mv.cfg")) << "the save replaced the link by a plain file";
    EXPECT_EQ(Read("real/mv.cfg"), "Sound=on\r\nMusic=off\r\n");
    EXPECT_EQ(Perms("real/mv.cfg"), fs::perms(0640));

    // Both folders are searched, because a temporary could be left beside the link as well as
    // beside the target.
    for (const char* folder : {".", "real"})
        for (const auto& e : fs::directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(Config, TemporariesOfAKilledSaveGoAtTheNextStart) {
    Write("mv.cfg", "Sound=on\r\n");
    const std::string dead = "mv.cfg.tmp-999999999-0badcafe";  // no such process
    const std::string running = "mv.cfg.tmp-1-0badcafe";  // process 1 always runs: its save is not ours to end
    const std::string other = "mv.cfg.tmp-999999999-notours";
    for (const std::string& name : {dead, running, other}) Write(name, "Sound=of");
    // The third name has the same dead process number as the first and differs only in its last
    // part. It stays, so the whole form of the name has to match before a file is removed.
    RemoveStaleConfigTemporaries();
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(running));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(Read("mv.cfg"), "Sound=on\r\n");
}

TEST_F(Config, APipeOrFolderInPlaceOfAFileIsRefusedWithItsName) {
    MVReport::start();
    ASSERT_EQ(std::system("mkfifo mv.cfg"), 0);  // with no writer, a plain open would wait for ever
    EXPECT_FALSE(CApp::readConfig("mv.cfg", true));
    std::string v;
    EXPECT_FALSE(getMVCfgDirective(ConfigKey::Sound, v));
    EXPECT_FALSE(saveMainConfigDirective(ConfigKey::Sound, "on"));
    // The refused save must leave the pipe where it is, not replace it by a plain file.
    EXPECT_EQ(fs::status("mv.cfg").type(), fs::file_type::fifo);
    // No LoginServerFile has been read, so login.cfg is the name the reader falls back to.
    fs::create_directory("login.cfg");
    EXPECT_FALSE(CApp::readLoginServerFile());
    std::string log = Read(MVReport::logFileName());
    EXPECT_NE(log.find("cannot open file 'mv.cfg': it is not a regular file (a pipe, a device or a socket).\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("cannot open file 'login.cfg': it is a folder, not a file.\n"), std::string::npos);
}

}  // namespace
