// The book and board decoders: texts end at their zero inside their length field (the length
// only finds the next field), lists stop at a partial entry, and cut fixed fields fail.
#include "net/commerce_book_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Var(Bytes b) {
    b[1] = uint8_t(b.size() >> 8), b[2] = uint8_t(b.size());
    return b;
}

TEST(BoardDecoder, TextsStopAtTheirZeroAndTheLengthFindsTheNextField) {
    // Sub 1: poster "ab" in a field of 5 ("ab\0cd"), subject "S" without its zero in 1, time to the end.
    const Bytes m = Var({0x71, 0, 0, 1, 0x40, 0, 0, 1, 0x40, 0, 0, 2, 0, 0, 0, 0, 5, 'a', 'b', 0, 'c', 'd', 1, 'S', 9,
                         'T', 'i', 'm'});
    BoardMessage out;
    ASSERT_TRUE(DecodeBulletinBoard({m.data(), m.size()}, out));
    EXPECT_EQ(out.board, 0x40000001u);
    EXPECT_EQ(out.message, 0x40000002u);
    EXPECT_EQ(out.parent, 0u);
    EXPECT_EQ(out.poster, "ab");
    EXPECT_EQ(out.subject, "S");
    EXPECT_EQ(out.time, "Tim");  // the message ends inside its field
    // Cut in the serials: refused.
    const Bytes cut = Var({0x71, 0, 0, 1, 0x40, 0, 0, 1, 0x40});
    EXPECT_FALSE(DecodeBulletinBoard({cut.data(), cut.size()}, out));
    // A sub-command the server does not send.
    const Bytes five = Var({0x71, 0, 0, 5, 0, 0, 0, 0});
    EXPECT_FALSE(DecodeBulletinBoard({five.data(), five.size()}, out));
}

TEST(BoardDecoder, ABodyKeepsEightyLinesAndStopsAtAPartialLayer) {
    Bytes m{0x71, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 1, 0, 1, 0, 0, 1, 0, 2, 1, 0x10, 0, 0, 5, 90};
    for (int i = 0; i < 90; ++i) m.insert(m.end(), {3, 'l', uint8_t('0' + i % 10), 0});
    BoardMessage out;
    const Bytes full = Var(m);
    ASSERT_TRUE(DecodeBulletinBoard({full.data(), full.size()}, out));
    EXPECT_EQ(out.body, 1u);
    EXPECT_EQ(out.hue, 2u);
    ASSERT_EQ(out.layers.size(), 1u);
    EXPECT_EQ(out.layers[0], std::make_pair(uint16_t(0x1000), uint16_t(5)));
    EXPECT_EQ(out.lines.size(), 80u);
    EXPECT_EQ(out.lines[79], "l9");
    // Two layers promised, one and a half there: no lines after them.
    Bytes partial(m.begin(), m.begin() + 23);
    partial[22] = 2;
    partial.insert(partial.end(), {0x10, 0, 0, 5, 0x11});
    partial = Var(partial);
    ASSERT_TRUE(DecodeBulletinBoard({partial.data(), partial.size()}, out));
    EXPECT_EQ(out.layers.size(), 1u);
    EXPECT_TRUE(out.lines.empty());
}

TEST(BookDecoder, PagesStopAtAPartialEntryAndKeepTwentyLinesOf79) {
    Bytes m{0x66, 0, 0, 0x40, 0, 0, 9, 0, 3, 0, 1, 0, 25};
    for (int i = 0; i < 25; ++i) {
        m.insert(m.end(), 100, 'x');
        m.push_back(0);
    }
    m.insert(m.end(), {0, 2, 0});  // the second page's header, cut
    const Bytes v = Var(m);
    BookPagesMessage out;
    ASSERT_TRUE(DecodeBookPages({v.data(), v.size()}, out));
    EXPECT_EQ(out.book, 0x40000009u);
    ASSERT_EQ(out.pages.size(), 1u);
    EXPECT_EQ(out.pages[0].lines.size(), 20u);
    EXPECT_EQ(out.pages[0].lines[0].size(), 79u);
    const Bytes cut = Var({0x66, 0, 0, 0x40, 0});
    EXPECT_FALSE(DecodeBookPages({cut.data(), cut.size()}, out));
    BookHeaderMessage header;
    const Bytes shortHeader{0x93, 0x40, 0, 0, 1, 1, 1, 0, 2, 'T'};
    EXPECT_FALSE(DecodeBookHeader({shortHeader.data(), shortHeader.size()}, header));
}

}  // namespace
