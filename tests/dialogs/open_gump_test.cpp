// OpenGump with the dialog windows in the window factory: the journal and the options screen,
// each one of a kind, and the message box.
#include <gtest/gtest.h>

#include <vector>

#include "gumps/gump_manager.h"
#include "support/open_gump_fixture.h"
#include "support/text_window_installer.h"

namespace {

// Both members act through their lifetime: they are built with the fixture for each test and
// destroyed with it, so no test installs or removes a window kind by hand.
class OpenGumpTest : public mvtest::OpenGumpFixture {
  protected:
    mvtest::ScopedTextWindows text_;
    mvtest::ScopedOptionsWindow options_;
};

TEST_F(OpenGumpTest, JournalOpenedAgainIsTheSameWindowRaisedAndRestored) {
    CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->IsTextGump());
    // Minimised and then covered by a second window, the journal starts the reopening below with
    // both states to undo.
    CGump::Minimize(journal);
    CGump* other = CGumpManager::OpenGump(nullptr, 9, nullptr, false);  // a plain window of art 9
    ASSERT_EQ(CGumpManager::TopGump(), other);

    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), journal);
    EXPECT_EQ(CGumpManager::TopGump(), journal);
    EXPECT_EQ(journal->minimised, 0);
    // The two are the journal and the window of art 9; a second journal would make three.
    EXPECT_EQ(TopLevel().size(), 2u);
}

TEST_F(OpenGumpTest, OptionsScreenIsOneOfAKind) {
    CGump* options = CGumpManager::OpenGump(nullptr, 5000, nullptr, false);
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->IsOptionsGump());
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 5000, nullptr, false), options);
    EXPECT_EQ(TopLevel().size(), 1u);
}

TEST_F(OpenGumpTest, ShowMessageMakesAModalBoxAtTheTop) {
    CGump* below = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    CGump* box = CGumpManager::ShowMessage("Connection lost", below, 1, 0, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsWaitingGump());
    EXPECT_EQ(CGumpManager::TopGump(), box);
    EXPECT_EQ(CGumpManager::GetModal(), box);
    EXPECT_EQ(CGumpManager::GetFocus(), box);
    // The modal pointer has to clear on DeleteGump itself, since FlushClosedGumps is not called
    // before the check.
    CGumpManager::DeleteGump(box);
    EXPECT_EQ(CGumpManager::GetModal(), nullptr);
}

}  // namespace
