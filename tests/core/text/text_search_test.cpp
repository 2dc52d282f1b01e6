#include "core/text/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/text/unicode.h"

namespace {

char LowerC(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// The reference: try every alignment from the left.
template <typename S, typename Fold>
int NaiveFind(const S& pattern, const S& text, Fold fold) {
    if (pattern.empty()) return 0;
    for (size_t s = 0; s + pattern.size() <= text.size(); ++s) {
        size_t j = 0;
        while (j < pattern.size() && fold(pattern[j]) == fold(text[s + j])) ++j;
        if (j == pattern.size()) return static_cast<int>(s);
    }
    return -1;
}

TEST(TextSearch, FixedCases) {
    struct Case {
        const char* pattern;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"ABA", "bbabab", 2},   {"x", "", -1},           {"", "", 0}, {"", "abc", 0}, {"abc", "ab", -1},
        {"NAME", "a name", 2},  {"\xC9", "\xE9\xC9", 1},  // only A-Z fold
        {"abab", "abaabab", 3}, {"aaa", "aabaaa", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(FindNoCase(c.pattern, c.text), c.expected) << c.pattern << "|" << c.text;

    EXPECT_EQ(UnicodeBuildSearchTables(u"ABA", u"bbabab"), 2);
    EXPECT_EQ(UnicodeBuildSearchTables(u"x", u""), -1);
    EXPECT_EQ(UnicodeBuildSearchTables(u"", u"abc"), 0);
    // Folded units match: 0x8E folds like 0xC4 and 0xE4; 0x0100 like 0x0101.
    EXPECT_EQ(UnicodeBuildSearchTables(u"\u00E4x", u"ab\u008EX"), 2);
    EXPECT_EQ(UnicodeBuildSearchTables(u"\u0100", u"a\u0101"), 1);
    EXPECT_EQ(UnicodeFindNoCase(u"ab", 2, u"xxAB", 4), 2);
    EXPECT_EQ(UnicodeFindNoCase(u"ab", 2, u"xxAB", 3), -1);  // the count bounds the text
}

TEST(TextSearch, BothSearchesAgreeWithTheNaiveSearchOnRandomTexts) {
    std::mt19937 rng(20240611);
    // Small alphabets make repeats and near-misses (the good-suffix rule's work) common.
    const std::string bytes = "aAbB\xC9\xE9";
    const std::u16string units = {u'a', u'A', u'b', u'B', 0x80, 0xC7, 0xE7, 0x0100, 0x0101, 0x013A, 0x4E00};
    for (int round = 0; round < 3000; ++round) {
        int alphabet = 2 + round % 5;
        std::uniform_int_distribution<int> pick(0, alphabet - 1);
        std::uniform_int_distribution<int> textLen(0, 60), patLen(0, 6);
        std::string t, p;
        std::u16string wt, wp;
        int n = textLen(rng), m = patLen(rng);
        for (int i = 0; i < n; ++i) t += bytes[pick(rng)], wt += units[(pick(rng) * 3 + round) % units.size()];
        for (int i = 0; i < m; ++i) p += bytes[pick(rng)], wp += units[(pick(rng) * 3 + round) % units.size()];
        // Half the time plant the pattern (in another case) so hits are common.
        if (round % 2 && m <= n) {
            size_t at = static_cast<size_t>(pick(rng)) % (n - m + 1);
            for (int i = 0; i < m; ++i) {
                t[at + i] = (p[i] >= 'a' && p[i] <= 'z') ? char(p[i] - 32) : p[i];
                wt[at + i] = wp[i];
            }
        }
        ASSERT_EQ(FindNoCase(p.c_str(), t.c_str()), NaiveFind(p, t, LowerC)) << "round " << round;
        ASSERT_EQ(UnicodeBuildSearchTables(wp.c_str(), wt.c_str()), NaiveFind(wp, wt, UnicodeFoldCase))
            << "round " << round;
    }
}

TEST(TextSearch, LongPatternsAndLongTexts) {
    std::u16string text(70000, u'a');
    std::u16string pattern(300, u'A');
    pattern.back() = u'b';
    EXPECT_EQ(UnicodeBuildSearchTables(pattern.c_str(), text.c_str()), -1);
    text[69999] = u'B';
    EXPECT_EQ(UnicodeBuildSearchTables(pattern.c_str(), text.c_str()), 70000 - 300);
    EXPECT_EQ(UnicodeBuildSearchTables(text.c_str(), pattern.c_str()), -1);  // pattern longer than text
}

// Texts long enough for the block scan, over units whose classes have one to four members
// (0x80, 0x87, 0xC7 and 0xE7 all fold to 0xE7), with the pattern planted in another case near
// block edges; and texts built so that nearly every alignment passes the first test, which
// hands the search over to Boyer-Moore part way.
TEST(TextSearch, CountedSearchAgreesWithTheNaiveSearchOnLongTexts) {
    std::mt19937 rng(77);
    const std::u16string units = {u'a', u'A', u'e', u' ', 0x80, 0x87, 0xC7, 0xE7, 0x0100, 0x0101, 0x4E00, u'z'};
    auto other = [&](char16_t u) -> char16_t {  // another unit of the same fold class, if any
        for (int tries = 0; tries < 8; ++tries) {
            char16_t c = units[rng() % units.size()];
            if (UnicodeFoldCase(c) == UnicodeFoldCase(u)) return c;
        }
        return u;
    };
    for (int round = 0; round < 2000; ++round) {
        int alphabet = 2 + round % 8;
        std::uniform_int_distribution<int> pick(0, alphabet - 1);
        size_t n = 64 + rng() % 400, m = 1 + rng() % 30;
        std::u16string t(n, u' '), p(m, u' ');
        for (char16_t& u : t) u = units[(static_cast<size_t>(pick(rng)) + round) % units.size()];
        for (char16_t& u : p) u = units[(static_cast<size_t>(pick(rng)) + round) % units.size()];
        if (round % 3 && m <= n) {
            size_t at = round % 2 ? (64 * (rng() % 6) + n - 1 - rng() % 3) % (n - m + 1) : rng() % (n - m + 1);
            for (size_t i = 0; i < m; ++i) t[at + i] = other(p[i]);
        }
        ASSERT_EQ(UnicodeFindNoCase(p.data(), p.size(), t.data(), t.size()), NaiveFind(p, t, UnicodeFoldCase))
            << "round " << round;
    }
    // Every second alignment passes the first test (text ABAB..., pattern AA..AB of even length,
    // units of equal rarity) and fails the full compare: long patterns exhaust the budget of
    // full compares and finish in Boyer-Moore.
    const char16_t A = 0x4E00, B = 0x4E01;
    for (size_t m : {4, 8, 28}) {
        std::u16string text(20000, A);
        for (size_t i = 1; i < text.size(); i += 2) text[i] = B;
        std::u16string pattern(m, A);
        pattern.back() = B;
        EXPECT_EQ(UnicodeFindNoCase(pattern.data(), m, text.data(), text.size()), -1) << m;
        text.replace(text.size() - m, m, pattern);
        EXPECT_EQ(UnicodeFindNoCase(pattern.data(), m, text.data(), text.size()),
                  static_cast<long long>(text.size() - m))
            << m;
        std::u16string same(m, u'Q');  // a pattern of one repeated unit
        EXPECT_EQ(UnicodeFindNoCase(same.data(), m, text.data(), text.size()), -1);
        text.replace(100, m, std::u16string(m, u'q'));
        EXPECT_EQ(UnicodeFindNoCase(same.data(), m, text.data(), text.size()), 100);
    }
}

}  // namespace
