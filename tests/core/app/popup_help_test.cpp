// The popup-help default for an English user (the choice is made once per process, so this
// branch is a suite of its own: CTest gives each suite its own process).
#include "core/app/popup_help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "forge/forge.h"
#include "support/test_env.h"

TEST(PopupHelpEnglish, TurnsItOffOnceAndALaterLanguageKeepsThat) {
    std::string dir = mvtest::MakeTempDir("popup");
    std::string err;
    ASSERT_TRUE(forge::WriteInstall(dir, forge::Options{}, &err)) << err;
    ::setenv("MORAVEL_REGISTRY", (dir + "/registry.txt").c_str(), 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    FileManager::startup();
    g_settings.PopupHelpEnabled = true;
    InitPopupHelpDefault();
    EXPECT_FALSE(g_settings.PopupHelpEnabled);
    LanguageManager::shutdown();
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    InitPopupHelpDefault();
    EXPECT_FALSE(g_settings.PopupHelpEnabled);
    LanguageManager::shutdown();
    FileManager::shutdown();
    ::unsetenv("LC_ALL");
    ::unsetenv("MORAVEL_REGISTRY");
}
