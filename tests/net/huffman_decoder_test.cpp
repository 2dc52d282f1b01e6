// The receive decoder: known answers pinned from the code table, codes cut at every bit, the
// end-of-unit code inside a byte, and a full output that stops and resumes at the right bit.
#include "net/huffman_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "net/huffman_table.h"
#include "testshard/huffman_encoder.h"

namespace {

// Inputs are coded by the test server's encoder; the known answers below pin both sides.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& plain) { return testshard::HuffmanEncode(plain); }

// Feeds the stream in pieces as a connection would: the kept bytes go in again with the next.
std::vector<uint8_t> DecodeInPieces(const std::vector<uint8_t>& wire, const std::vector<size_t>& cuts,
                                    size_t room = 1 << 20) {
    std::vector<uint8_t> kept, out(room);
    size_t produced = 0, from = 0;
    uint8_t bit = 0;
    std::vector<size_t> ends = cuts;
    ends.push_back(wire.size());
    for (size_t end : ends) {
        kept.insert(kept.end(), wire.begin() + from, wire.begin() + end);
        from = end;
        HuffmanDecodeResult r = HuffmanDecode(kept.data(), kept.size(), bit, out.data() + produced, room - produced);
        produced += r.produced;
        kept.erase(kept.begin(), kept.begin() + r.consumedBytes);
        bit = kept.empty() ? 0 : r.resumeBit;
    }
    out.resize(produced);
    return out;
}

}  // namespace

TEST(HuffmanDecoder, KnownAnswers) {
    struct Case {
        std::vector<uint8_t> wire, plain;
    } cases[] = {
        {{0x34}, {0x00}},
        {{0xFE, 0x80}, {0x01}},
        {{0x44, 0x68}, {0x55}},
        {{0x76, 0x34}, {0x73, 0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.plain), c.wire);
        EXPECT_EQ(DecodeInPieces(c.wire, {}), c.plain);
    }
}

TEST(HuffmanDecoder, EndCodeInsideAByteSkipsTheRestOfThatByte) {
    // 0x00 (00) + end (1101) + the bits 11 that would read as a code: ignored. Then 0x00 again.
    const std::vector<uint8_t> wire = {0x37, 0x34};
    EXPECT_EQ(DecodeInPieces(wire, {}), (std::vector<uint8_t>{0x00, 0x00}));
    HuffmanDecodeResult r = HuffmanDecode(wire.data(), 1, 0, std::vector<uint8_t>(4).data(), 4);
    EXPECT_EQ(r.consumedBytes, 1u);
    EXPECT_EQ(r.resumeBit, 0);
}

TEST(HuffmanDecoder, ACodeSplitAtEveryByteOfAStreamDecodesTheSame) {
    std::mt19937 rng(7);
    std::vector<uint8_t> plain(3000);
    for (auto& b : plain) b = uint8_t(rng());
    std::vector<uint8_t> wire;
    for (size_t unit = 0; unit < plain.size(); unit += 300) {
        std::vector<uint8_t> part(plain.begin() + unit, plain.begin() + unit + 300);
        std::vector<uint8_t> e = Encode(part);
        wire.insert(wire.end(), e.begin(), e.end());
    }
    EXPECT_EQ(DecodeInPieces(wire, {}), plain);
    for (size_t cut = 1; cut < 40; ++cut) ASSERT_EQ(DecodeInPieces(wire, {cut}), plain) << "cut at " << cut;
    std::vector<size_t> cuts;
    for (size_t at = 0; at < wire.size(); at += 1 + rng() % 5) cuts.push_back(at);
    EXPECT_EQ(DecodeInPieces(wire, cuts), plain);
}

TEST(HuffmanDecoder, AFullOutputStopsAndResumesAtTheBitAfterTheLastCode) {
    const std::vector<uint8_t> plain = {0x00, 0x01, 0x55, 0x73, 0x00, 0xFF, 0x40};
    const std::vector<uint8_t> wire = Encode(plain);
    std::vector<uint8_t> out;
    std::vector<uint8_t> kept = wire;
    uint8_t bit = 0;
    for (int step = 0; step < 20 && out.size() < plain.size(); ++step) {
        uint8_t one = 0;
        HuffmanDecodeResult r = HuffmanDecode(kept.data(), kept.size(), bit, &one, 1);
        ASSERT_EQ(r.produced, 1u);
        out.push_back(one);
        kept.erase(kept.begin(), kept.begin() + r.consumedBytes);
        bit = r.resumeBit;
    }
    EXPECT_EQ(out, plain);
}

// A long stream (decoded several codes a step) given a small output each time: every call stops
// with its output full at the bit after its last code, and the pieces make the whole.
TEST(HuffmanDecoder, ALongStreamDecodesTheSameIntoOutputsOfEverySize) {
    std::mt19937 rng(11);
    std::vector<uint8_t> plain(6000);
    for (auto& b : plain) b = rng() % 4 ? uint8_t(rng() % 16) : uint8_t(rng());
    std::vector<uint8_t> wire;
    for (size_t unit = 0; unit < plain.size(); unit += 500) {
        std::vector<uint8_t> e = Encode(std::vector<uint8_t>(plain.begin() + unit, plain.begin() + unit + 500));
        wire.insert(wire.end(), e.begin(), e.end());
    }
    for (size_t room : {1u, 3u, 15u, 16u, 17u, 64u, 1000u}) {
        SCOPED_TRACE(room);
        std::vector<uint8_t> out, piece(room + 8, 0xEE);
        size_t at = 0;
        uint8_t bit = 0;
        while (at < wire.size() && out.size() < plain.size()) {
            HuffmanDecodeResult r = HuffmanDecode(wire.data() + at, wire.size() - at, bit, piece.data(), room);
            ASSERT_GT(r.produced + r.consumedBytes, 0u);
            ASSERT_TRUE(r.produced == room || out.size() + r.produced == plain.size()) << "at byte " << at;
            EXPECT_EQ(piece[room], 0xEE);  // nothing past the room
            out.insert(out.end(), piece.begin(), piece.begin() + std::ptrdiff_t(r.produced));
            at += r.consumedBytes;
            bit = r.resumeBit;
        }
        EXPECT_EQ(out, plain);
    }
}
