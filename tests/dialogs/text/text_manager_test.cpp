#include "dialogs/text/text_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A line's number stays good while the line is on the 64-line stack and finds nothing once it
// has scrolled off, however many lines follow; numbers do not come back after a restart.
TEST(TextManager, ScreenLineNumbersOutliveTheirLines) {
    TextManager::startup();
    ScreenLineId first = ShowScreenMessage(0x35, 3, "first");
    ASSERT_NE(first, 0u);
    for (size_t i = 1; i < TextManager::kMaxScreenLines; ++i) {
        ScreenLineId id = ShowScreenMessage(0, 3, ("line " + std::to_string(i)).c_str());
        ASSERT_NE(id, 0u);
        ASSERT_NE(id, first);
    }
    const ScreenLine* kept = TextManager::findScreenLine(first);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->text, "first");
    EXPECT_EQ(kept->hue, 0x35);

    ScreenLineId last = 0;
    for (int i = 0; i < 200; ++i) last = ShowScreenMessage(0, 3, "more");
    EXPECT_EQ(TextManager::findScreenLine(first), nullptr);
    ASSERT_NE(TextManager::findScreenLine(last), nullptr);
    EXPECT_EQ(TextManager::screenLines().size(), TextManager::kMaxScreenLines);

    // No line for a font that does not exist.
    EXPECT_EQ(ShowScreenMessage(0, 25, "no font"), 0u);
    EXPECT_EQ(ShowScreenMessage(0, -1, "no font"), 0u);
    EXPECT_EQ(TextManager::findScreenLine(0), nullptr);
    EXPECT_EQ(TextManager::screenLines().back().text, "more");

    TextManager::shutdown();
    TextManager::startup();
    ScreenLineId after = ShowScreenMessage(0, 3, "after");
    EXPECT_EQ(TextManager::findScreenLine(last), nullptr);
    EXPECT_NE(after, last);
    TextManager::shutdown();
}

}  // namespace
