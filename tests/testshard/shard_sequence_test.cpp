// The dialogs world's sequence commands: every message has its id's length and decodes with the
// client's own decoders, in the order the command names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/effect_messages.h"
#include "net/packet_length_table.h"
#include "testshard/shard_dialogs.h"

namespace {

using testshard::ShardDialogs;

// Runs two commands through one dialogs object and reads the resulting bytes with the decoders of
// net/effect_messages.h, so an encoder and a decoder that disagree on a field fail here.
TEST(ShardSequence, TheCommandsSendWholeMessagesTheClientDecodes) {
    ShardDialogs dialogs;
    std::vector<ShardDialogs::Message> out;
    ShardDialogs::Log log;
    ASSERT_TRUE(dialogs.SequenceCommand("sequence", 0x1234, 1000, 900, 5, out, log));
    std::vector<uint8_t> ids;
    for (const auto& m : out) {
        ASSERT_FALSE(m.empty());
        ids.push_back(m[0]);
        // The length comes from the packet table by the first byte, which is why an empty message
        // must end the test before this.
        EXPECT_EQ(m.size(), PacketLengthOf(m[0])) << int(m[0]);
    }
    // The indexes used below rest on this order: 1 is the 0x70 effect, 3 the 0xC0 hued one, 4 the
    // 0x6E animation.
    EXPECT_EQ(ids, (std::vector<uint8_t>{0x7B, 0x70, 0x54, 0xC0, 0x6E, 0x7B}));
    // Starts at a value the message does not carry, so that the 0 read below must come from the
    // decoder.
    uint8_t value = 9;
    ASSERT_TRUE(DecodeSequence({out[0].data(), out[0].size()}, value));
    EXPECT_EQ(value, 0);
    GraphicEffectFields e;
    ASSERT_TRUE(DecodeGraphicEffect({out[1].data(), out[1].size()}, e));
    EXPECT_EQ(e.type, 2);
    // Two cells east of the given 1000; the hued effect below lies two cells west, at 998.
    EXPECT_EQ(e.fromX, 1002);
    EXPECT_EQ(e.fromY, 900);
    EXPECT_EQ(e.fromZ, 5);
    EXPECT_EQ(e.graphic, ShardDialogs::kSequenceSquare);
    EXPECT_EQ(e.duration, ShardDialogs::kSequenceDuration);
    ASSERT_TRUE(DecodeHuedEffect({out[3].data(), out[3].size()}, e));
    EXPECT_EQ(e.fromX, 998);
    EXPECT_EQ(e.hue, 0x21u);
    AnimationFields a;
    ASSERT_TRUE(DecodeAnimation({out[4].data(), out[4].size()}, a));
    EXPECT_EQ(a.serial, 0x1234u);
    ASSERT_TRUE(DecodeSequence({out[5].data(), out[5].size()}, value));
    EXPECT_EQ(value, 2);
    ASSERT_EQ(log.size(), 1u);

    // Emptied so that front() and back() speak of the second command's messages.
    out.clear();
    ASSERT_TRUE(dialogs.SequenceCommand("badsequence", 0x1234, 1000, 900, 5, out, log));
    for (const auto& m : out) EXPECT_EQ(m.size(), PacketLengthOf(m[0])) << int(m[0]);
    // The bad values sit in messages of the right length, so the reader's framing holds and the
    // value itself is what is tried.
    EXPECT_EQ(out.front(), (ShardDialogs::Message{0x7B, 5}));
    EXPECT_EQ(out.back(), (ShardDialogs::Message{0x7B, 255}));
    // A word that is no sequence command is refused by the return value.
    EXPECT_FALSE(dialogs.SequenceCommand("gump", 0x1234, 1000, 900, 5, out, log));
}

}  // namespace
