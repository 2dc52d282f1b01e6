#include "core/text/obscenity_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void SetWords(std::vector<std::u16string> words) {
    std::vector<const char16_t*> list;
    for (const auto& w : words) list.push_back(w.c_str());
    ObscenityFilter::setWords(list.data(), static_cast<int>(list.size()));
}

std::u16string Apply(std::u16string text) {
    ObscenityFilter::apply(text.data());
    return text;
}

TEST(ObscenityFilter, MasksEveryOccurrenceInListOrder) {
    SetWords({u"darn", u"", u"rn"});
    EXPECT_EQ(ObscenityFilter::wordCount(), 2);  // the empty word is skipped
    // Each unit of an occurrence becomes "!@#$%&*"[unit % 7] of the text's own unit.
    EXPECT_EQ(Apply(u"darn it, DaRn"), u"#*#& it, &*&&");
    // "darn" is masked first, so "rn" only finds the free occurrence.
    EXPECT_EQ(Apply(u"darnrn"), u"#*#&#&");
    EXPECT_EQ(Apply(u"nothing here"), u"nothing here");
    EXPECT_EQ(Apply(u""), u"");
    ObscenityFilter::apply(nullptr);

    SetWords({u"\u00E4"});  // folding: 0x8E and 0xC4 are the same letter
    EXPECT_EQ(Apply(u"\u008E\u00C4\u00E4"), u"#!%");
}

TEST(ObscenityFilter, AWordThatMasksToItselfEnds) {
    SetWords({u"@"});  // 64 % 7 == 1: '@' masks to '@'
    EXPECT_EQ(Apply(u"a@b@@"), u"a@b@@");
    std::u16string many(65000, u'@');
    EXPECT_EQ(Apply(many), many);
}

TEST(ObscenityFilter, ListLimitsAndNarrowTexts) {
    std::vector<std::u16string> words;
    for (int i = 0; i < 100; ++i) words.push_back({u'w', char16_t(0x4E00 + i)});
    words.push_back(std::u16string(40, u'x'));
    SetWords(words);
    EXPECT_EQ(ObscenityFilter::wordCount(), ObscenityFilter::kMaxWords);

    SetWords({std::u16string(29, u'z') + u"tail", u"bad"});
    EXPECT_EQ(Apply(std::u16string(29, u'z')), std::u16string(29, u'$'));  // cut to 29 units

    // Peer texts run far past 8192 characters: the copy is sized to the text.
    std::string text(30000, '.');
    text.replace(29990, 3, "BAD");
    text.replace(5, 3, "bad");
    text[100] = '\xE9';
    ObscenityFilter::applyNarrow(text.data());
    EXPECT_EQ(text.substr(5, 3), "!*#");
    EXPECT_EQ(text.substr(29990, 3), "$#&");
    EXPECT_EQ(text[100], '\xE9');
    EXPECT_EQ(text.size(), 30000u);
    ObscenityFilter::applyNarrow(nullptr);

    SetWords({});
    std::string kept = "bad";
    ObscenityFilter::applyNarrow(kept.data());
    EXPECT_EQ(kept, "bad");
}

}  // namespace
