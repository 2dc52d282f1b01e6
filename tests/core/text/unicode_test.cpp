/*
 * Pins free functions over zero-terminated UTF-16 text, mostly with tables of inputs and exact
 * results: comparing, copying, converting from and to bytes, reading and writing numbers, folding
 * case and finding line breaks. The tests keep no common state and can run in any order. They
 * share a helper that turns null into an empty string, so a result that must be null is checked on
 * the pointer itself.
 */
#include "core/text/unicode.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::u16string Str(const char16_t* p) { return p ? std::u16string(p) : std::u16string(); }

TEST(Unicode, CompareFunctions) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int cmp, icmp;
    };
    // Results are exactly -1, 0 or 1, not a difference of units. Case can reverse an order: 'a'
    // (0x61) is above 'B' (0x42), but below it once 'B' is lowered to 0x62.
    const Case cases[] = {
        {u"abc", u"ABC", 1, 0},
        {u"a", u"B", 1, -1},
        {u"ab", u"abc", -1, -1},
        {u"abc", u"ab", 1, 1},
        {u"", u"", 0, 0},
        {u"\uFFFF", u"a", 1, 1},  // units compare unsigned
        {u"[", u"A", 1, -1},  // 'A' is lowered before comparing, '[' is not touched
        {u"\u00C0", u"\u00E0", -1, -1},  // only ASCII letters ignore case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeStrCmp(c.a, c.b), c.cmp) << Str(c.a).size();
        EXPECT_EQ(UnicodeStrICmp(c.a, c.b), c.icmp) << Str(c.a).size();
    }

    struct NCase {
        const char16_t* a;
        const char16_t* b;
        size_t n;
        int expected;
    };
    // The count is an upper bound: with 10 units allowed, "ab" and "AB" still compare equal
    // because both end first. At 4 units the last pair decides, 'x' (0x78) against 'y' (0x79),
    // giving -1.
    const NCase ncases[] = {
        {u"abcX", u"ABCy", 3, 0}, {u"abcX", u"ABCy", 4, -1}, {u"x", u"y", 0, 0},
        {u"ab", u"AB", 10, 0},    {u"ab", u"abc", 3, -1},    {u"b", u"A", 1, 1},
    };
    for (const NCase& c : ncases) EXPECT_EQ(UnicodeStrNICmp(c.a, c.b, c.n), c.expected) << c.n;
}

TEST(Unicode, LengthCopyAndDuplicate) {
    EXPECT_EQ(UnicodeStrLen(u"hello"), 5u);
    EXPECT_EQ(UnicodeStrLen(u""), 0u);
    EXPECT_EQ(UnicodeStrLen(nullptr), 0u);

    char16_t buf[8];
    UnicodeStrCpy(buf, u"abc");
    EXPECT_EQ(Str(buf), u"abc");

    struct Case {
        const char16_t* source;
        size_t n;
        const char16_t* expected;
    };
    // The count leaves out the terminator, so the target needs room for n + 1 units: "abc" with n
    // = 3 writes four.
    const Case cases[] = {{u"hello", 3, u"hel"}, {u"hi", 6, u"hi"}, {u"abc", 0, u""}, {u"abc", 3, u"abc"}};
    for (const Case& c : cases) {
        char16_t t[8];
        // Filling the target first makes stray writes visible. Unlike strncpy, a short source is
        // not padded with zeros: "hi" with n = 6 writes three units and leaves the other five as
        // '#'.
        for (char16_t& u : t) u = u'#';
        UnicodeStrNCpy(t, c.source, c.n);
        EXPECT_EQ(Str(t), Str(c.expected));
        size_t written = Str(c.expected).size() + 1;
        for (size_t i = written; i < 8; ++i) EXPECT_EQ(t[i], u'#') << "wrote past the terminator";
    }
    char16_t t[2] = {u'x', 0};
    // A null on either side makes the copy do nothing; the target does not even receive a
    // terminator.
    UnicodeStrNCpy(t, nullptr, 1);
    UnicodeStrNCpy(nullptr, u"abc", 1);
    EXPECT_EQ(t[0], u'x');

    auto dup = UnicodeStrDup(u"copy");
    ASSERT_TRUE(dup);
    EXPECT_EQ(Str(dup.get()), u"copy");
    EXPECT_FALSE(UnicodeStrDup(nullptr));
}

TEST(Unicode, WidenNarrowAndAppend) {
    char16_t w[8];
    // The literal is split because a hex escape takes in every hex digit that follows, so "\xE9A"
    // would be read as one oversized character.
    UnicodeFromAscii(w,
                     "\xE9"
                     "A");
    EXPECT_EQ(Str(w), (std::u16string{0x00E9, u'A'}));
    // Here the byte is widened as a signed value: 0xE9 is -23, which becomes 0xFFE9 instead of
    // 0x00E9. The two widening functions therefore differ for bytes from 0x80 up.
    UnicodeFromAsciiSigned(w,
                           "\xE9"
                           "A");
    EXPECT_EQ(Str(w), (std::u16string{0xFFE9, u'A'}));

    char n[8];
    // Narrowing keeps the low byte of a unit, so 0x01E9 becomes 0xE9 and 0xFF80 becomes 0x80.
    const char16_t wide[] = {0x01E9, u'A', 0xFF80, 0};
    UnicodeToAscii(n, wide);
    EXPECT_EQ(std::string(n),
              "\xE9"
              "A\x80");
    // This variant drops units instead of cutting them down: 0x80 and 0x3000 vanish, while 0x7F is
    // the highest unit that stays.
    const char16_t mixed[] = {u'A', 0x80, u'B', 0x3000, 0x7F, 0};
    UnicodeToAsciiDropWide(n, mixed);
    EXPECT_EQ(std::string(n), "AB\x7F");

    char16_t cat[16] = u"ab";
    // The returned pointer stands on the new terminator, where a further append could continue
    // without scanning from the start.
    char16_t* end = UnicodeStrCat(cat, u"cd");
    EXPECT_EQ(Str(cat), u"abcd");
    EXPECT_EQ(end, cat + 4);
    EXPECT_EQ(*end, 0);
    // Appended bytes are sign-extended as well, so 0xE9 arrives as 0xFFE9.
    UnicodeStrCatAscii(cat, "e\xE9");
    EXPECT_EQ(Str(cat), (std::u16string{u'a', u'b', u'c', u'd', u'e', 0xFFE9}));

    EXPECT_TRUE(UnicodeIsSpace(u' '));
    EXPECT_FALSE(UnicodeIsSpace(u'\t'));
    EXPECT_FALSE(UnicodeIsSpace(0x3000));
    EXPECT_TRUE(UnicodeIsDigit(u'0'));
    EXPECT_TRUE(UnicodeIsDigit(u'9'));
    EXPECT_FALSE(UnicodeIsDigit(u'/'));
    EXPECT_FALSE(UnicodeIsDigit(0xFF10));  // full-width digits are not digits here
}

TEST(Unicode, ReadsNumbersAndWrapsAtTheLimits) {
    struct Case {
        const char16_t* text;
        int dec, hex;
    };
    // Each text is read by both functions, and digits pile up modulo 2^32. "2147483647" read as
    // hex has ten digits, of which the low eight remain: 0x47483647. A minus negates the wrapped
    // value, so "-2147483648" in hex is 0 - 0x47483648 = 0xB8B7C9B8. Two minus signs cancel out.
    const Case cases[] = {
        {u"+-42x", -42, -0x42},
        {u"", 0, 0},
        {u"--5", 5, 5},
        {u"1-2", -12, -0x12},  // a sign between digits still flips the whole value
        {u"2147483647", INT_MAX, 0x47483647},
        {u"-2147483648", INT_MIN, static_cast<int>(0xB8B7C9B8u)},
        {u"2147483648", INT_MIN, 0x47483648},
        {u"4294967296", 0, static_cast<int>(0x94967296u)},
        {u"99999999999", static_cast<int>(99999999999ULL & 0xFFFFFFFFu), static_cast<int>(0x99999999u)},
        {u"7fffffff", 7, INT_MAX},
        {u"FFFFFFFF", 0, -1},
        {u"-80000000", -80000000, INT_MIN},
        {u"1aG", 1, 0x1a},
        {u" 5", 0, 0},  // a leading space ends the scan
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeAtoI(c.text), c.dec) << Str(c.text).size();
        EXPECT_EQ(UnicodeHexToI(c.text), c.hex) << Str(c.text).size();
    }
}

TEST(Unicode, WritesNumbersInEveryBase) {
    struct Case {
        int value, base;
        const char16_t* expected;
    };
    // INT_MIN in base 2 is the longest result: a sign, 32 digits and the terminator, 34 units that
    // kUnicodeItoAMaxUnits has to cover. It also has no positive counterpart in int, so its digits
    // cannot come from a plain negation. Bases 1 and 37, just outside 2 to 36, yield an empty
    // string.
    const Case cases[] = {
        {-305, 10, u"-305"},
        {0, 10, u"0"},
        {INT_MAX, 10, u"2147483647"},
        {INT_MIN, 10, u"-2147483648"},
        {INT_MIN, 2, u"-10000000000000000000000000000000"},
        {255, 16, u"ff"},
        {22 * 36 * 36 + 23 * 36 + 24, 36, u"mno"},  // the alphabet runs m, n, o
        {35, 36, u"z"},
        {-1, 2, u"-1"},
        {5, 1, u""},
        {5, 37, u""},
    };
    for (const Case& c : cases) {
        char16_t buf[kUnicodeItoAMaxUnits];
        UnicodeItoA(c.value, buf, c.base);
        EXPECT_EQ(Str(buf), Str(c.expected)) << c.value << " base " << c.base;
    }
}

TEST(Unicode, FoldCaseKeepsTheStoredTable) {
    struct Case {
        char16_t in, out;
    };
    // Folding is a fixed mapping, not full Unicode lowercasing. 0x8E is first paired to 0xC4 and
    // then lowered to 0xE4, while 0xD7 moves to 0xF7 by the same step of 32 as the letters around
    // it, and 0xDE stays put. Searches and word matching compare folded units, so changing an
    // entry changes which texts match.
    const Case cases[] = {
        {0x8E, 0xE4},     {u'Q', u'q'},     {0x0100, 0x0101}, {0x0179, 0x017A},
        {0x0178, 0x0178}, {0x80, 0xE7},  // pair to 0xC7, then lowered
        {0x81, 0xFC},     {0x9A, 0xFC},     {0x99, 0xF6},     {0x83, 0xE3},
        {0x90, 0xEB},  // look wrong but are what stored data and peers use
        {0x86, 0x86},     {0x8D, 0x8D},     {0x9B, 0x9B},     {u'@', u'@'},
        {u'[', u'['},     {u'a', u'a'},     {u'Z', u'z'},     {0xC0, 0xE0},
        {0xD7, 0xF7},     {0xDD, 0xFD},     {0xDE, 0xDE},     {0xDF, 0xDF},
        {0x0101, 0x0101}, {0x0176, 0x0177}, {0x0177, 0x0177}, {0x0139, 0x0139},
        {0x013A, 0x013B},  // the range rule misses the odd capitals here
        {0x017D, 0x017E}, {0x017E, 0x017E}, {0x017F, 0x017F}, {0x3000, 0x3000},
        {0xFF21, 0xFF21},
    };
    for (const Case& c : cases) EXPECT_EQ(UnicodeFoldCase(c.in), c.out) << std::hex << int(c.in);
    // Below 256 the lookup table is built from the pairs and rules; spot-check it is total.
    for (int u = 0; u < 0x80; ++u) {
        char16_t expected = (u >= 'A' && u <= 'Z') ? char16_t(u + 32) : char16_t(u);
        EXPECT_EQ(UnicodeFoldCase(char16_t(u)), expected) << u;
    }
}

TEST(Unicode, LineBreakRule) {
    struct Case {
        char16_t p, n;
        bool expected;
    };
    // A break needs a wide script unit or a zero on at least one side, and a zero alone is not
    // enough beside 'a'. Some units may not start a line (0x3002, 0x3005, ',') and others may not
    // end one ('(', 0x300C, 0xFFE5), so order matters: 0x3001 may stand before a break. 0xD7A4 and
    // 0x2FFF lie just outside the ranges that allow one.
    const Case cases[] = {
        {u'a', u'b', false},   {0x4E00, 0x4E01, true},  {0x4E00, 0x3002, false}, {0x300C, 0x4E00, false},
        {0, 0x4E00, true},     {0x4E00, 0, true},       {0, u'a', false},        {u'a', 0x4E00, true},
        {u'(', 0x4E00, false}, {0x4E00, u',', false},   {0x4E00, 0xFF01, false}, {0xFFE5, 0x4E00, false},
        {0xAC00, u'a', true},  {0xD7A4, u'a', false},   {0xF900, 0xF901, true},  {0x2FFF, u'a', false},
        {0x9FFF, u'x', true},  {0x4E00, 0x3005, false}, {0x3001, 0x4E00, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnicodeCanBreakBetween(c.p, c.n), c.expected) << std::hex << int(c.p) << " " << int(c.n);
}

}  // namespace
