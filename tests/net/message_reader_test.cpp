// The reader a handler is lent: positions from the first payload byte, big-endian fields, and no
// read past the message however short or malformed it is.
#include "net/message_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/packet_manager.h"

namespace {
MessageView View(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }
}  // namespace

TEST(MessageReader, PayloadStartsAfterTheHeaderOfEitherKind) {
    // 0x22 is fixed (payload at byte 1), 0x1C variable (payload at byte 3, after the length).
    const std::vector<uint8_t> fixed = {0x22, 0x07, 0x01};
    const std::vector<uint8_t> variable = {0x1C, 0x00, 0x0B, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE, 'h', 'i'};
    MessageReader f(View(fixed));
    EXPECT_EQ(f.getByte(), 0x07);
    EXPECT_EQ(f.getByte(), 0x01);
    EXPECT_FALSE(f.error());

    MessageReader v(View(variable));
    EXPECT_EQ(v.payloadSize(), 8u);
    EXPECT_EQ(v.getShort(), 0x1234);
    EXPECT_EQ(v.getSignedLong(), -2);
    EXPECT_EQ(v.getString(), "hi");  // runs to the end without its zero: ends there
    EXPECT_FALSE(v.error());
    ASSERT_TRUE(v.seek(2));
    EXPECT_EQ(v.getLong(), 0xFFFFFFFEu);
    // getBytes lends a pointer into the message itself.
    ASSERT_TRUE(v.seek(6));
    EXPECT_EQ(v.getBytes(2), variable.data() + 9);
}

TEST(MessageReader, ReadsPastTheEndYieldZeroAndTheErrorFlag) {
    const std::vector<uint8_t> msg = {0x1C, 0x00, 0x06, 0xAB, 0xCD, 0xEF};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t skip;
        int width;  // 1, 2, 4 or 0 for getBytes(4)
    } cases[] = {
        {"long over three bytes", msg, 0, 4},
        {"short over the last byte", msg, 2, 2},
        {"byte at the end", msg, 3, 1},
        {"bytes over three", msg, 0, 0},
        // A variable message cut before its length field ends has no payload at all.
        {"variable id of two bytes", {0x1C, 0x00}, 0, 1},
        {"fixed id alone", {0x22}, 0, 1},
        {"empty view", {}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageReader r(View(c.bytes));
        r.skip(c.skip);
        uint64_t got = c.width == 1   ? r.getByte()
                       : c.width == 2 ? r.getShort()
                       : c.width == 4 ? r.getLong()
                                      : reinterpret_cast<uintptr_t>(r.getBytes(4));
        EXPECT_EQ(got, 0u);
        EXPECT_TRUE(r.error());
        EXPECT_EQ(r.getText(8), "");
    }
}

TEST(MessageReader, PositionGettersAdvanceOnlyOnSuccess) {
    const std::vector<uint8_t> msg = {0x1C, 0x00, 0x0A, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    size_t pos = 0;
    uint8_t b = 0;
    uint16_t s = 0;
    uint32_t l = 0;
    const uint8_t* p = nullptr;
    EXPECT_TRUE(PacketManager::getByte(View(msg), pos, b));
    EXPECT_EQ(b, 0x01);
    EXPECT_TRUE(PacketManager::getShort(View(msg), pos, s));
    EXPECT_EQ(s, 0x0203);
    EXPECT_TRUE(PacketManager::getBytes(View(msg), pos, p, 2));
    EXPECT_EQ(p, msg.data() + 6);
    EXPECT_EQ(pos, 5u);
    l = 99;
    EXPECT_FALSE(PacketManager::getLong(View(msg), pos, l));  // two bytes left
    EXPECT_EQ(l, 0u);
    EXPECT_EQ(pos, 5u);
    EXPECT_TRUE(PacketManager::getShort(View(msg), pos, s));
    EXPECT_EQ(s, 0x0607);
    pos = 1000;
    EXPECT_FALSE(PacketManager::getByte(View(msg), pos, b));
    EXPECT_EQ(b, 0);
}
