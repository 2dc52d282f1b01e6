#include "testshard/game_decipher.h"

#include <gtest/gtest.h>

#include <random>

#include "client_side.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (uint8_t& x : b) x = uint8_t(rng());
    return b;
}

// Enciphered by raw library calls in random chunks, deciphered by the server in other random
// chunks, across one, two and twelve key changes (back to key 1).
TEST(GameDecipher, DeciphersAcrossKeyChangesUnderRandomSplits) {
    const NetKeys& keys = DefaultNetKeys();
    std::mt19937 rng(3);
    for (size_t total :
         {size_t(21036), size_t(21037), size_t(42072), size_t(42073), size_t(60000), size_t(12 * 21036 + 17)}) {
        const Bytes plain = RandomBytes(total, uint32_t(total));
        clientside::Encipher enc(keys);
        Bytes wire;
        for (size_t at = 0; at < total;) {
            size_t n = std::min<size_t>(1 + rng() % 9000, total - at);
            Bytes part = enc.apply(Bytes(plain.begin() + long(at), plain.begin() + long(at + n)));
            wire.insert(wire.end(), part.begin(), part.end());
            at += n;
        }
        testshard::GameDecipher dec(keys);
        Bytes out(total);
        for (size_t at = 0; at < total;) {
            size_t n = std::min<size_t>(1 + rng() % 7000, total - at);
            dec.decipher(wire.data() + at, out.data() + at, n);
            at += n;
        }
        ASSERT_EQ(out, plain) << total << " bytes";
        EXPECT_EQ(dec.keyIndex(), enc.keyIndex()) << total << " bytes";
    }
}

// The key changes after exactly 21,036 bytes, through 1, 4, 7, 10, 2, 5, 8, 0, 3, 6, 9, 1; one
// block of more than 42,072 bytes changes it twice.
TEST(GameDecipher, KeyIndexSequenceAndBoundaries) {
    testshard::GameDecipher dec(DefaultNetKeys());
    Bytes buf(21036);
    dec.decipher(buf.data(), buf.data(), 21035);
    dec.decipher(buf.data(), buf.data(), 1);
    EXPECT_EQ(dec.keyIndex(), 1);
    EXPECT_EQ(dec.bytesUnderKey(), 21036u);
    dec.decipher(buf.data(), buf.data(), 1);
    EXPECT_EQ(dec.keyIndex(), 4);
    EXPECT_EQ(dec.bytesUnderKey(), 1u);

    dec.reset();
    const int sequence[] = {1, 4, 7, 10, 2, 5, 8, 0, 3, 6, 9, 1};
    for (int expected : sequence) {
        dec.decipher(buf.data(), buf.data(), 1);
        EXPECT_EQ(dec.keyIndex(), expected);
        dec.decipher(buf.data(), buf.data(), 21035);
    }

    dec.reset();
    Bytes big(42073);
    dec.decipher(big.data(), big.data(), big.size());
    EXPECT_EQ(dec.keyIndex(), 7);
}

// The new key takes its feedback block from the second table's row of its own index, and a
// change of that row (not of the first table's) breaks the bytes after the change only.
TEST(GameDecipher, AfterTheChangeTheSecondTablesRowIsUsed) {
    NetKeys keys = DefaultNetKeys();
    const Bytes plain = RandomBytes(21036 + 64, 5);
    Bytes wire = clientside::Encipher(keys).apply(plain);
    keys.iv2[4][0] ^= 0x01;
    testshard::GameDecipher dec(keys);
    Bytes out(plain.size());
    dec.decipher(wire.data(), out.data(), wire.size());
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 21036, plain.begin()));
    EXPECT_NE(out[21036], plain[21036]);
}

}  // namespace
