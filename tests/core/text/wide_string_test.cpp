/*
 * Drives CWideString, the owner of a zero-terminated UTF-16 buffer, through construction, move,
 * editing, comparison and parsing. Two empty states recur: a buffer holding just the terminator,
 * and no buffer at all, where text() is null. Both have length 0 and compare equal, yet callers of
 * text() must tell them apart. Many cases pass a string its own buffer, where source and target
 * overlap.
 */
#include "core/text/wide_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <type_traits>
#include <utility>

namespace {

static_assert(!std::is_copy_constructible_v<CWideString> && !std::is_copy_assignable_v<CWideString>);
// The type cannot be copied, so a growing std::vector has to move its elements; a move that cannot
// throw keeps that step from failing halfway.
static_assert(std::is_nothrow_move_constructible_v<CWideString>);

std::u16string Str(const CWideString& s) { return s.text() ? std::u16string(s.text()) : std::u16string(); }

// The cast picks the wide constructor; a bare nullptr would fit the narrow one equally well.
CWideString NoBuffer() { return CWideString(static_cast<const char16_t*>(nullptr)); }

TEST(CWideString, ConstructionAndMove) {
    CWideString empty;
    ASSERT_NE(empty.text(), nullptr);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.text()[0], 0);

    CWideString none = NoBuffer();
    EXPECT_EQ(none.text(), nullptr);
    EXPECT_EQ(none.length(), 0);
    EXPECT_EQ(CWideString(static_cast<const char*>(nullptr)).text(), nullptr);

    // Bytes widen without their sign here: 0xE9 becomes 0x00E9, not 0xFFE9.
    CWideString narrow("A\xE9\xFF");
    EXPECT_EQ(Str(narrow), (std::u16string{u'A', 0x00E9, 0x00FF}));
    EXPECT_EQ(narrow.length(), 3);

    CWideString moved(std::move(narrow));
    EXPECT_EQ(moved.length(), 3);
    EXPECT_EQ(narrow.text(), nullptr);  // NOLINT: the moved-from string is empty and usable
    EXPECT_EQ(narrow.length(), 0);
    narrow.append(u"ok");
    EXPECT_EQ(Str(narrow), u"ok");
    moved = std::move(narrow);
    EXPECT_EQ(Str(moved), u"ok");
}

TEST(CWideString, AssignAndAppend) {
    CWideString s(u"abc");
    s.append(u"def");
    EXPECT_EQ(Str(s), u"abcdef");
    s.append(static_cast<const char16_t*>(nullptr));
    s.append(u"");
    EXPECT_EQ(Str(s), u"abcdef");

    // If the append needs a larger buffer, the old one must live until its text has been copied,
    // since it is also the source.
    s.append(s);  // its own text
    EXPECT_EQ(Str(s), u"abcdefabcdef");
    // Index 9 of "abcdefabcdef" is the second 'd', so the source lies inside the buffer being
    // overwritten.
    s.assign(s.at(9));  // a tail of its own buffer
    EXPECT_EQ(Str(s), u"def");
    s.assign(s);
    EXPECT_EQ(Str(s), u"def");

    CWideString other(u"long enough to need a new buffer");
    s.assign(other);
    EXPECT_EQ(Str(s), Str(other));
    // Assigning null leaves an empty string with a buffer, whereas constructing from null leaves
    // none.
    s.assign(static_cast<const char16_t*>(nullptr));
    ASSERT_NE(s.text(), nullptr);
    EXPECT_EQ(s.length(), 0);
    s.assign(NoBuffer());
    EXPECT_EQ(s.length(), 0);

    CWideString none = NoBuffer();
    none.append(u"x");
    none.appendChar(u'y');
    none.appendNumber(0);
    // The number is taken as unsigned: UINT_MAX prints ten digits rather than -1, and with 'x',
    // 'y' and '0' that makes 13 units.
    none.appendNumber(UINT_MAX);
    EXPECT_EQ(Str(none), u"xy04294967295");
    EXPECT_EQ(none.length(), 13);
    none.append(NoBuffer());
    EXPECT_EQ(none.length(), 13);

    CWideString grown;
    for (int i = 0; i < 100; ++i) grown.appendChar(char16_t(u'a' + i % 26));
    EXPECT_EQ(grown.length(), 100);
    EXPECT_EQ(grown.text()[99], u'a' + 99 % 26);
    EXPECT_EQ(grown.text()[100], 0);
}

TEST(CWideString, ComparisonsAndPrefixes) {
    EXPECT_TRUE(CWideString(u"Hello").equalsNoCase(CWideString(u"hELLO")));
    EXPECT_TRUE(CWideString(u"Hello").differsNoCase(CWideString(u"Hell")));
    EXPECT_TRUE(NoBuffer().equalsNoCase(CWideString()));
    EXPECT_TRUE(NoBuffer().differsNoCase(CWideString(u"a")));

    struct Case {
        const char16_t* string;
        const char* text;
        bool startsWith, isPrefixOf;
    };
    // The two questions mirror each other: startsWith looks for the text at the front of the
    // string, isPrefixOf for the string at the front of the text. Equal contents satisfy both.
    const Case cases[] = {
        {u"hello", "he", true, false},
        {u"he", "hello", false, true},
        {u"hello!", "hello", true, false},
        {u"hello", "hello", true, true},
        {u"hello", "", true, false},
        {u"", "abc", false, true},
        {u"Hello", "he", false, false},  // exact case
        {u"\u00E9t\u00E9", "\xE9t", true, false},
        {u"\uFFE9", "\xE9", false, false},  // bytes compare zero-extended
    };
    for (const Case& c : cases) {
        CWideString s(c.string);
        EXPECT_EQ(s.startsWith(c.text), c.startsWith) << c.text;
        EXPECT_EQ(s.isPrefixOf(c.text), c.isPrefixOf) << c.text;
    }
    // Without a buffer both answers are false, even for the empty text that "hello" starts with.
    EXPECT_FALSE(NoBuffer().startsWith(""));
    EXPECT_FALSE(NoBuffer().isPrefixOf("abc"));
    EXPECT_FALSE(CWideString(u"a").startsWith(nullptr));
}

TEST(CWideString, AtGetTextAfterAndDropLastChar) {
    CWideString s(u"key=value=x");
    EXPECT_EQ(*s.at(0), u'k');
    EXPECT_EQ(*s.at(10), u'x');
    // Index 11 equals the length and hits the terminator. Indexes outside the string also give a
    // pointer to a zero unit, so the result can be read without a range check.
    EXPECT_EQ(*s.at(11), 0);
    EXPECT_EQ(*s.at(-1), 0);
    EXPECT_EQ(*s.at(INT_MAX), 0);
    EXPECT_EQ(*NoBuffer().at(0), 0);

    CWideString after(u"old");
    // The first separator counts, so the second '=' stays in the result. When none is found the
    // target is emptied and does not keep its old text.
    s.getTextAfter(&after, u'=');
    EXPECT_EQ(Str(after), u"value=x");
    s.getTextAfter(&after, u'#');
    EXPECT_EQ(after.length(), 0);
    NoBuffer().getTextAfter(&after, u'=');
    EXPECT_EQ(after.length(), 0);
    s.getTextAfter(&s, u'=');  // into itself
    EXPECT_EQ(Str(s), u"value=x");

    CWideString line(u"text\n");
    EXPECT_TRUE(line.dropLastChar(u'\n'));
    EXPECT_EQ(Str(line), u"text");
    EXPECT_FALSE(line.dropLastChar(u'\n'));
    EXPECT_EQ(Str(line), u"text");
    CWideString empty;
    // Asking for 0 must not match the terminator, which is not a character of the string.
    EXPECT_FALSE(empty.dropLastChar(0));
    EXPECT_FALSE(NoBuffer().dropLastChar(u'\n'));
}

TEST(CWideString, ParseRange) {
    struct Case {
        const char16_t* text;
        int first, last;
    };
    // The first number is read after '[' and the second after the next '-'; a missing mark or
    // missing digits give 0. "[-9]" has nothing before its '-', hence 0 and 9. Values wrap modulo
    // 2^32, so 4294967297 becomes 1.
    const Case cases[] = {
        {u"[12-34]", 12, 34}, {u"name [5-6] rest", 5, 6},
        {u"12-34", 0, 0},  // no '[': both scans end at the text's end
        {u"[7", 7, 0},  // no '-'
        {u"[12-", 12, 0},     {u"[-9]", 0, 9},
        {u"", 0, 0},          {u"[4294967296-4294967297]", 0, 1},  // wraps instead of overflowing
    };
    for (const Case& c : cases) {
        // Starting from -1 reveals an output that parseRange failed to write, because 0 is a
        // legitimate result.
        int first = -1, last = -1;
        CWideString(c.text).parseRange(&first, &last);
        EXPECT_EQ(first, c.first) << std::u16string(c.text).size();
        EXPECT_EQ(last, c.last) << std::u16string(c.text).size();
    }
    int first = -1, last = -1;
    NoBuffer().parseRange(&first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 0);
}

}  // namespace
