/*
 * Checks how free text such as a character name becomes one file-name component, and how four such
 * parts are joined below the Desktop folder. Text with nothing usable left is refused, which also
 * refuses the whole path and empties the output.
 */
#include "core/files/safe_path.h"

#include "core/files/file_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(SafePath, ComponentsBecomeSafeFileNames) {
    // Separators and control characters turn into underscores and leading dots are dropped:
    // "..\..\x" becomes ".._.._x" and then "_.._x".
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Hero", "Hero"},
        {"Sir Hero", "Sir Hero"},
        {"..\\..\\x", "_.._x"},
        {"a/b:c\\d", "a_b_c_d"},
        {"\x01name\x7f\n", "_name__"},
        {".hidden", "hidden"},
        {"name  ", "name"},
        {"  name", "  name"},
        {"\xe9t\xe9", "\xe9t\xe9"},  // Windows-1252 letters stay
        {std::string(100, 'a'), std::string(64, 'a')},
        {std::string(63, 'a') + "  b", std::string(63, 'a')},  // no blank left at the cut
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"...", std::nullopt},
        {"   ", std::nullopt},
        {". .", " ."},
    };
    for (const auto& [in, want] : cases) {
        // Starts non-empty to show that a refusal clears the output instead of leaving the old
        // text.
        std::string out = "junk";
        EXPECT_EQ(MakeSafePathComponent(in, out), want.has_value()) << in;
        EXPECT_EQ(out, want.value_or("")) << in;
    }
}

TEST(SafePath, CharacterPathsStayUnderTheDesktopFolder) {
    std::string out;
    ASSERT_TRUE(MakeCharacterPath("acct", "Shard", "Hero", "mv.cfg", out));
    EXPECT_EQ(out, "Desktop\\acct\\Shard\\Hero\\mv.cfg");
    ASSERT_TRUE(MakeCharacterPath("a", "..\\..\\x", "/etc", "chardata.mul", out));
    EXPECT_EQ(FileManager::NativeName(out), "Desktop/a/_.._x/_etc/chardata.mul");
    EXPECT_FALSE(MakeCharacterPath("", "Shard", "Hero", "mv.cfg", out));
    EXPECT_FALSE(MakeCharacterPath("acct", "..", "Hero", "mv.cfg", out));
    EXPECT_TRUE(out.empty());
}

}  // namespace
