/*
 * Checks the server's Huffman encoder against fixed bytes, against a decoder written apart from
 * it, and for how successive writes join in one buffer.
 */
#include "testshard/huffman_encoder.h"

#include <gtest/gtest.h>

#include <random>

#include "client_side.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(HuffmanEncoder, KnownAnswers) {
    const struct {
        Bytes in, out;
    } cases[] = {
        {{}, {0xD0}},  // only the end code, padded
        {{0x00}, {0x34}}, {{0x01}, {0xFE, 0x80}}, {{0x55}, {0x44, 0x68}}, {{0x73, 0x00}, {0x76, 0x34}},
    };
    for (const auto& c : cases) EXPECT_EQ(testshard::HuffmanEncode(c.in), c.out) << c.in.size() << " bytes";
}

TEST(HuffmanEncoder, EveryByteValueComesBackThroughAnIndependentDecoder) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = uint8_t(i);
    std::mt19937 rng(7);
    Bytes random(5000);
    for (uint8_t& b : random) b = uint8_t(rng());
    for (const Bytes& in : {all, random}) {
        bool done = false;
        EXPECT_EQ(clientside::HuffmanDecode(testshard::HuffmanEncode(in), &done), in);
        EXPECT_TRUE(done) << "the write must end with the end code and padding";
    }
}

TEST(HuffmanEncoder, AppendsToWhatIsThereAndEachWriteIsClosed) {
    Bytes out = {0xAA};
    const uint8_t one = 0x00;
    testshard::HuffmanEncode(&one, 1, out);
    testshard::HuffmanEncode(&one, 1, out);
    // Each write is closed by itself: 0x00 codes to 00, the end code 1101 follows and two zero
    // bits fill the byte, so two writes give 0x34 twice, not one run of bits.
    EXPECT_EQ(out, (Bytes{0xAA, 0x34, 0x34}));
}

}  // namespace
