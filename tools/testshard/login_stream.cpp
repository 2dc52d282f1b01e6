/*
 * Two 32-bit registers are derived from the seed, and each byte is XORed with the low byte of a_
 * before both step on. start must run before undo, whose later calls carry on from the last byte.
 */
#include "testshard/login_stream.h"

#include "net/net_keys.h"

namespace testshard {

void LoginStreamUndo::start(uint32_t seed, const NetKeys& keys) {
    const uint32_t lo = seed & 0xFFFFu;
    const uint32_t hi = seed >> 16;
    const uint32_t notLo = ~seed & 0xFFFFu;
    const uint32_t notHi = (~seed) >> 16;
    a_ = ((notLo ^ keys.xorS[1]) << 16) | (lo ^ keys.xorS[0]);
    b_ = ((notHi ^ keys.xorS[2]) << 16) | (hi ^ keys.xorS[3]);
    for (int i = 0; i < 3; ++i) k_[i] = keys.xorK[i];
}

void LoginStreamUndo::undo(uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        data[i] = static_cast<uint8_t>(data[i] ^ (a_ & 0xFFu));
        const uint32_t t = ((a_ << 31) | (b_ >> 1)) ^ k_[0];
        const uint32_t newB = ((a_ << 31) | (t >> 1)) ^ k_[1];
        a_ = ((a_ >> 1) | (b_ << 31)) ^ k_[2];
        // Stored last, since the line above still needs the old b_.
        b_ = newB;
    }
}

}  // namespace testshard
