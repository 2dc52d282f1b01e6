// The hardware profile, the processor speed and the browser launch.
#include "core/app/hardware_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/app/exit_list.h"
#include "core/app/popup_help.h"
#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "platform/system_info.h"
#include "support/forged_install.h"
#include "support/test_env.h"

TEST(HardwareProfile, GathersClampsAndRoundTripsThroughTheRegistry) {
    // A registry file in a fresh folder keeps saved profiles of other runs out, which the load
    // before the first save relies on.
    mvtest::ScopedEnv env{{"MORAVEL_REGISTRY", (mvtest::MakeTempDir("hw") + "/registry.txt").c_str()}};
    mvtest::ScopedSystemInfo fake;
    fake.info.processorType = 3;
    fake.info.processorMHz = 800;  // above 750 MHz is reported as 0
    fake.info.processors = 2;
    // The largest value that 16 bits hold passes through unchanged.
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
    // The bias in minutes becomes whole hours with its sign kept: -120 / 60 is -2.
    EXPECT_EQ(TimeZoneBiasHours(), -2);
    EXPECT_EQ(p.videoCard1[0], 0);

    HardwareProfile loaded;
    EXPECT_EQ(LoadHardwareProfile(loaded), 0);  // nothing saved yet
    ASSERT_EQ(SaveHardwareProfile(p), 1);
    ASSERT_EQ(LoadHardwareProfile(loaded), 1);
    EXPECT_TRUE(loaded == p);

    // The same fake with only the time zone made unknown: that alone turns the result of the
    // gathering from 1 to 0.
    fake.info.timeZoneKnown = false;
    EXPECT_EQ(GatherHardwareProfile(p), 0);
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
    // The second run must find nothing to call; a list that kept its handlers would leave
    // "321321".
    ExitList::Run();
    EXPECT_EQ(g_order, "321");
}

TEST(PopupHelp, DefaultChosenOnceByLanguage) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    mvtest::ScopedEnv env{{"LC_ALL", "de_DE.UTF-8"}};
    FileManager::startup();
    // Starting from off, the setting can only be on afterwards because the call turned it on.
    g_settings.PopupHelpEnabled = false;
    InitPopupHelpDefault();
    EXPECT_TRUE(g_settings.PopupHelpEnabled);  // German: on
    // The language manager is shut down before the locale changes, so the second call does not
    // meet the German state still loaded.
    LanguageManager::shutdown();
    env.Set("LC_ALL", "en_US.UTF-8");
    InitPopupHelpDefault();  // a later call changes nothing
    EXPECT_TRUE(g_settings.PopupHelpEnabled);
}
