// The system lines of the modules below the text services land on the system-message stack once
// the stack is installed, and only in the log before.
#include "dialogs/text/screen_message_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/text/bark_gump.h"
#include "dialogs/text/text_manager.h"
#include "gumps/gump_manager.h"
#include "input/screen_messages.h"
#include "support/bark_fonts.h"
#include "support/test_env.h"

TEST(ScreenMessageStack, SystemLinesGoOnTheStackOnlyWhileInstalled) {
    TextManager::startup();
    CGumpManager::startup();
    mvtest::ScopedBlockFont font;

    const std::string log = mvtest::LogDuring([] { ShowSystemLine("before"); });
    EXPECT_NE(log.find("before"), std::string::npos) << log;
    EXPECT_EQ(NewestSystemMessage(), nullptr);

    InstallScreenMessageStack();
    ShowSystemLine("Select a player.");
    CBarkGump* line = NewestSystemMessage();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text, "Select a player.");
    EXPECT_EQ(line->font, 3);
    EXPECT_EQ(line->hue, 0);

    UninstallScreenMessageStack();
    ShowSystemLine("after");
    EXPECT_EQ(mvtest::NewestScreenText(), "Select a player.");

    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CGumpManager::shutdown();
    TextManager::shutdown();
}
