#include "core/app/name_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NameRules, TheFiveRules) {
    const struct {
        const char* name;
        bool refused;
    } cases[] = {
        {"Brannoc", false},
        {"Ella-Mae", false},  // two words joined by one hyphen
        {"Ella Mae.", false},  // a mark may end the name
        {"O'Dare", false},
        {"", true},
        {"4Ella", true},  // 1: a letter first
        {"-Ella", true},
        {"Ella4", true},  // 2: a digit anywhere
        {"El_la", true},
        {"Ella--Mae", true},  // 3: two marks together
        {"Ella -Mae", true},
        {"Ella. Mae", true},
        {"Lord Brannoc", true},  // 4: a title at the start
        {"lordly", true},  // also inside a longer first word
        {"gMoney", true},
        {"Seeress", true},
        {"Brannoc Lord", false},  // a title later is only a rule-5 matter (not listed)
        {"Mage", true},  // 5: a reserved word standing alone
        {"Brannoc the mage", true},
        {"Brannoc-Mage", true},
        {"Magenta", false},  // inside a longer word
        {"Imagine Mage", true},  // the first occurrence is inside a word, a later one stands
        {"Kingsley", false},
        {"Sir Frozen", true},  // a status word
        {"Invulnerable", true},
        {"Forgewright", true},  // a maker's name
        {"Shitake", false},  // an obscene word inside a longer one
        {"Big Shit", true},
        {"Bugger", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsInvalidCharacterName(c.name), c.refused) << '"' << c.name << '"';
}

TEST(NameRules, EveryListedWordIsRefusedAloneAndBetweenMarksButNotInsideAWord) {
    int lists = 0;
    const NameRules::WordList* l = NameRules::ReservedLists(lists);
    ASSERT_EQ(lists, 4);
    EXPECT_EQ(l[0].count, 32);
    EXPECT_EQ(l[1].count, 5);
    for (int i = 0; i < lists; ++i)
        for (int w = 0; w < l[i].count; ++w) {
            const std::string word = l[i].words[w];
            SCOPED_TRACE(word);
            EXPECT_TRUE(IsInvalidCharacterName(word));
            EXPECT_TRUE(IsInvalidCharacterName("Bo " + word));
            EXPECT_TRUE(IsInvalidCharacterName("Bo." + word + "'s"));
            EXPECT_FALSE(IsInvalidCharacterName("Bo" + word + "x"));
        }
}

TEST(NameRules, NameCharactersAndMarks) {
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool mark = c == ' ' || c == '-' || c == '.' || c == '\'';
        EXPECT_EQ(IsNamePunctuation(c), mark) << c;
        EXPECT_EQ(IsInvalidNameChar(c), !letter && !mark) << c;
    }
}

}  // namespace
