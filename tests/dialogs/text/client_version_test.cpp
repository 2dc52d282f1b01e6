#include "dialogs/text/client_version.h"

#include <gtest/gtest.h>

#include "dialogs/text/text_manager.h"

TEST(ClientVersion, ShowsTheVersionLine) {
    TextManager::startup();
    ShowClientVersion();
    ASSERT_EQ(TextManager::screenLines().size(), 1u);
    EXPECT_EQ(TextManager::screenLines()[0].text, "MV Version 1.26.4a.");
    EXPECT_EQ(TextManager::screenLines()[0].font, 3);
}
