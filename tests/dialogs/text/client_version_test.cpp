/*
 * Checks that the client version appears on screen as a single system message.
 */
#include "dialogs/text/client_version.h"

#include <gtest/gtest.h>

#include "dialogs/text/bark_gump.h"
#include "dialogs/text/text_manager.h"
#include "gumps/gump_manager.h"
#include "support/bark_fonts.h"

TEST(ClientVersion, ShowsTheVersionLine) {
    // Must come before the call: a screen message whose font is not loaded makes no window.
    mvtest::ScopedBlockFont font;
    TextManager::startup();
    ShowClientVersion();
    ASSERT_EQ(mvtest::LiveScreenLines(), 1u);
    EXPECT_EQ(mvtest::NewestScreenText(), "MV Version 1.26.4a.");
    EXPECT_EQ(NewestSystemMessage()->font, 3);
    CGumpManager::DeleteAllGumps();
}
