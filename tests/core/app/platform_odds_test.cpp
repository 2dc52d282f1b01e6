// The hardware profile, the processor speed and the browser launch.
#include "core/app/hardware_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/app/exit_list.h"
#include "core/app/popup_help.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "dialogs/text/client_version.h"
#include "dialogs/text/text_manager.h"
#include "html/web_browser.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "support/forged_install.h"
#include "support/test_env.h"

TEST(HardwareProfile, GathersClampsAndRoundTripsThroughTheRegistry) {
    mvtest::ScopedEnv env{{"MORAVEL_REGISTRY", (mvtest::MakeTempDir("hw") + "/registry.txt").c_str()}};
    mvtest::ScopedSystemInfo fake;
    fake.info.processorType = 3;
    fake.info.processorMHz = 800;  // above 750 MHz is reported as 0
    fake.info.processors = 2;
    fake.info.ramMB = 65535;
    fake.info.largestPartitionMB = 1234;
    fake.info.timeZoneKnown = true;
    fake.info.timeZoneBiasMinutes = -120;

    HardwareProfile p;
    ASSERT_EQ(GatherHardwareProfile(p), 1);
    EXPECT_EQ(p.processorClock, 0);
    EXPECT_EQ(p.processors, 2);
    EXPECT_EQ(p.totalRAMInMB, 65535);
    EXPECT_EQ(p.timeZoneBias, -120);
    EXPECT_EQ(TimeZoneBiasHours(), -2);
    EXPECT_EQ(p.videoCard1[0], 0);

    HardwareProfile loaded;
    EXPECT_EQ(LoadHardwareProfile(loaded), 0);  // nothing saved yet
    ASSERT_EQ(SaveHardwareProfile(p), 1);
    ASSERT_EQ(LoadHardwareProfile(loaded), 1);
    EXPECT_TRUE(loaded == p);

    fake.info.timeZoneKnown = false;
    EXPECT_EQ(GatherHardwareProfile(p), 0);
}

TEST(WebBrowser, OnlyPlainWebAddressesReachTheBrowserAsOneArgument) {
    struct {
        const char* url;
        bool ok;
    } cases[] = {
        {"http://example.invalid/page", true},
        {"https://example.invalid/a?b=c&d=e", true},
        {"ftp://example.invalid/", false},
        {"http://a\" --new-window \"x", false},
        {"http://a b", false},
        {"-http://x", false},
        {"javascript:alert(1)", false},
        {"http://x\x01", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeWebAddress(c.url), c.ok) << c.url;
    EXPECT_FALSE(IsSafeWebAddress("http://" + std::string(kMaxUrlLength, 'a')));

    // The browser is a recorder script: it writes its argument count and first argument.
    std::string dir = mvtest::MakeTempDir("browser");
    std::string script = dir + "/browser.sh";
    std::string rec = dir + "/args.txt";
    FILE* f = std::fopen(script.c_str(), "w");
    std::fprintf(f, "#!/bin/sh\nprintf '%%s %%s' \"$#\" \"$1\" > '%s'\n", rec.c_str());
    std::fclose(f);
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    mvtest::ScopedEnv env{{"MORAVEL_BROWSER", script.c_str()}};
    LaunchOutcome r = LaunchRegisteredBrowser("http://example.invalid/x", "");
    ASSERT_GT(r.result, 0);
    platform::WaitProcess(r.result);
    EXPECT_EQ(mvtest::ReadFile(rec), "1 http://example.invalid/x");

    TextManager::startup();
    env.Set("MORAVEL_BROWSER", dir + "/none");
    EXPECT_EQ(OpenWebBrowser("http://example.invalid/"), 0);
    ASSERT_FALSE(TextManager::screenLines().empty());
    EXPECT_EQ(TextManager::screenLines().back().text, "Web browser not found!");
}

TEST(ClientVersion, ShowsTheVersionLine) {
    TextManager::startup();
    ShowClientVersion();
    ASSERT_EQ(TextManager::screenLines().size(), 1u);
    EXPECT_EQ(TextManager::screenLines()[0].text, "MV Version 1.26.4a.");
    EXPECT_EQ(TextManager::screenLines()[0].font, 3);
}

namespace {
std::string g_order;
void H1() { g_order += "1"; }
void H2() { g_order += "2"; }
void H3() { g_order += "3"; }
}  // namespace

TEST(ExitList, RunsNewestFirstAndOnlyOnce) {
    ExitList::Clear();
    ExitList::Register(&H1, "1");
    ExitList::Register(&H2, "2");
    ExitList::Register(&H3, "3");
    ExitList::Run();
    ExitList::Run();
    EXPECT_EQ(g_order, "321");
}

TEST(PopupHelp, DefaultChosenOnceByLanguage) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    mvtest::ScopedEnv env{{"LC_ALL", "de_DE.UTF-8"}};
    FileManager::startup();
    g_settings.PopupHelpEnabled = false;
    InitPopupHelpDefault();
    EXPECT_TRUE(g_settings.PopupHelpEnabled);  // German: on
    LanguageManager::shutdown();
    env.Set("LC_ALL", "en_US.UTF-8");
    InitPopupHelpDefault();  // a later call changes nothing
    EXPECT_TRUE(g_settings.PopupHelpEnabled);
}
