// The popup-help default for an English user (the choice is made once per process, so this
// branch is a suite of its own: CTest gives each suite its own process).
#include "core/app/popup_help.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "support/forged_install.h"
#include "support/test_env.h"

TEST(PopupHelpEnglish, TurnsItOffOnceAndALaterLanguageKeepsThat) {
    // Writable: the choice is saved in the install's mv.cfg.
    const mvtest::ForgedInstall install(mvtest::ForgedInstall::Access::Writable);
    ASSERT_TRUE(install.ok());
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
}
