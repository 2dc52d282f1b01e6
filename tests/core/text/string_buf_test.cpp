/*
 * Takes narrow string buffers through null and empty input, appended numbers, self-append,
 * replacement, growth and move. A buffer that was never given text has a null text() rather than
 * an empty string, and the Str helper turns that null into a visible marker.
 */
#include "core/text/string_buf.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <type_traits>
#include <utility>

namespace {

static_assert(!std::is_copy_constructible_v<CStringBuf> && !std::is_copy_assignable_v<CStringBuf>);

std::string Str(const CStringBuf& s) { return s.text() ? std::string(s.text()) : std::string("<null>"); }

TEST(CStringBuf, BuildsTextAndKeepsOneOwner) {
    CStringBuf none;
    EXPECT_EQ(none.text(), nullptr);
    EXPECT_EQ(CStringBuf(nullptr).text(), nullptr);
    none.append(nullptr);
    none.append("");
    EXPECT_EQ(none.text(), nullptr);  // nothing to append changes nothing

    CStringBuf s("speech");
    EXPECT_STREQ(s.append(": "), "speech: ");
    (s += "n=") += "";
    s.appendNumber(INT_MIN);
    s.appendNumber(0);
    EXPECT_EQ(Str(s), "speech: n=-21474836480");
    // 8 units of "speech: ", 2 of "n=", 11 of INT_MIN with its sign and 1 for the zero make 22.
    EXPECT_EQ(s.length(), 22);

    s.append(s.text());  // its own text, across a buffer replacement
    EXPECT_EQ(Str(s), "speech: n=-21474836480speech: n=-21474836480");

    s.assign("x");
    EXPECT_EQ(Str(s), "x");
    s.assign(nullptr);
    EXPECT_EQ(s.length(), 0);

    std::string big(1000, 'b');
    CStringBuf grown;
    for (int i = 0; i < 10; ++i) grown += big.c_str();
    EXPECT_EQ(grown.length(), 10000);

    CStringBuf moved(std::move(grown));
    EXPECT_EQ(moved.length(), 10000);
    EXPECT_EQ(grown.text(), nullptr);  // NOLINT: moved-from is empty
}

}  // namespace
