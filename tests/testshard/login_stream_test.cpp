#include "testshard/login_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "client_side.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The client's stream (the formula, in the test) and the server's undoing agree for any seed and
// however the received bytes are cut.
TEST(LoginStreamUndo, UndoesTheFormulaStreamForAnySeedAndCut) {
    const NetKeys& keys = DefaultNetKeys();
    std::mt19937 rng(11);
    Bytes plain(700);
    for (uint8_t& b : plain) b = uint8_t(rng());
    for (uint32_t seed : {0u, 0xFFFFFFFFu, 0x7F000001u, 0x80000000u, 0x00010001u, 0xDEADBEEFu}) {
        Bytes wire = clientside::XorStream(seed, keys).apply(plain);
        testshard::LoginStreamUndo undo;
        undo.start(seed, keys);
        for (size_t at = 0; at < wire.size();) {
            size_t n = std::min<size_t>(1 + rng() % 97, wire.size() - at);
            undo.undo(wire.data() + at, n);
            at += n;
        }
        EXPECT_EQ(wire, plain) << std::hex << seed;
    }
}

// The stream depends on every constant and on the seed: a side using the wrong one fails.
TEST(LoginStreamUndo, WrongSeedOrConstantGivesOtherBytes) {
    const NetKeys& keys = DefaultNetKeys();
    Bytes plain(64, 0x41);
    Bytes wire = clientside::XorStream(0x12345678u, keys).apply(plain);
    NetKeys other = keys;
    other.xorK[2] ^= 1u;
    for (auto [seed, k] :
         {std::pair{0x12345679u, &keys}, std::pair{0x12345678u, static_cast<const NetKeys*>(&other)}}) {
        Bytes copy = wire;
        testshard::LoginStreamUndo undo;
        undo.start(seed, *k);
        undo.undo(copy.data(), copy.size());
        EXPECT_NE(copy, plain);
    }
}

}  // namespace
