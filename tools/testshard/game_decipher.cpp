// The low-level Blowfish calls are deprecated in OpenSSL 3 but still present; the higher-level
// route would need the legacy provider loaded. This file alone uses them.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "testshard/game_decipher.h"

#include <openssl/blowfish.h>

#include <cstring>

#include "net/net_keys.h"

namespace testshard {

namespace {
constexpr int kKeys = 25;
constexpr int kKeyStep = 3;
constexpr int kKeysInUse = 11;
}  // namespace

// The 25 keys are expanded once, in the constructor. iv1 starts a connection, iv2 serves the later
// key changes.
struct GameDecipher::Schedules {
    BF_KEY key[kKeys];
    uint8_t iv1[kKeys][8];
    uint8_t iv2[kKeys][8];
};

GameDecipher::GameDecipher(const NetKeys& keys) : schedules_(std::make_unique<Schedules>()) {
    for (int i = 0; i < kKeys; ++i) {
        BF_set_key(&schedules_->key[i], 6, keys.blowfishKeys[i]);
        std::memcpy(schedules_->iv1[i], keys.iv1[i], 8);
        std::memcpy(schedules_->iv2[i], keys.iv2[i], 8);
    }
    reset();
}

GameDecipher::~GameDecipher() = default;

void GameDecipher::reset() { load(kFirstKeyIndex, true); }

void GameDecipher::load(int keyIndex, bool firstTable) {
    keyIndex_ = keyIndex;
    // A copy, because the cipher overwrites the feedback block while the table rows must last for
    // reset() and for keys that come round again.
    std::memcpy(feedback_, firstTable ? schedules_->iv1[keyIndex] : schedules_->iv2[keyIndex], 8);
    position_ = 0;
    underKey_ = 0;
}

void GameDecipher::decipher(const uint8_t* in, uint8_t* out, size_t count) {
    while (count > 0) {
        // The key changes only when another byte arrives: after exactly 21036 bytes key 1 is still
        // loaded, and the next byte brings key 4.
        if (underKey_ >= kBytesPerKey) load((keyIndex_ + kKeyStep) % kKeysInUse, false);
        size_t n = kBytesPerKey - underKey_;
        if (n > count) n = count;
        // The place inside the 8-byte block is carried between calls, so the stream may be cut
        // anywhere.
        int num = position_;
        BF_cfb64_encrypt(in, out, static_cast<long>(n), &schedules_->key[keyIndex_], feedback_, &num, BF_DECRYPT);
        position_ = num;
        underKey_ += static_cast<uint32_t>(n);
        in += n;
        out += n;
        count -= n;
    }
}

}  // namespace testshard
