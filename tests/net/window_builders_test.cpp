// The windows' client messages: ChatOpen's fixed length and its UTF-16 name field.
#include "net/window_builders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/packet_length_table.h"

// Fills an 80-byte buffer with 0xCC before each build, so zeros count only if the builder wrote
// them, and a write just past the 64-byte message shows at byte 64. A null name must give the same
// bytes as an empty one.
TEST(ChatOpen, NameIsThirtyBigEndianUnitsThenAZeroUnit) {
    struct Case {
        const char16_t* name;
        std::u16string expected;  // the 30 units sent
    } cases[] = {
        {u"", std::u16string(30, 0)},
        {nullptr, std::u16string(30, 0)},
        {u"Al\u0142", u"Al\u0142" + std::u16string(27, 0)},
        {u"abcdefghijklmnopqrstuvwxyz0123456", u"abcdefghijklmnopqrstuvwxyz0123"},  // cut at 30
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buf(80, 0xCC);
        ASSERT_EQ(BuildChatOpen(buf.data(), buf.size(), c.name), PacketLengthOf(kChatOpen));
        ASSERT_EQ(PacketLengthOf(kChatOpen), 64u);
        EXPECT_EQ(buf[0], kChatOpen);
        EXPECT_EQ(buf[1], 0);
        // High byte first: U+0142 at i = 2 must be 0x01 in byte 6 and 0x42 in byte 7.
        for (size_t i = 0; i < 30; ++i) EXPECT_EQ(buf[2 + 2 * i] << 8 | buf[3 + 2 * i], c.expected[i]) << i;
        EXPECT_EQ(buf[62], 0);
        EXPECT_EQ(buf[63], 0);
        EXPECT_EQ(buf[64], 0xCC);
    }
    std::vector<uint8_t> shortBuf(63);
    EXPECT_EQ(BuildChatOpen(shortBuf.data(), shortBuf.size(), u"x"), 0u);
}
