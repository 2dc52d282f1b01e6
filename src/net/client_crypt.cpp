#include "net/client_crypt.h"

#include <cstring>

#include "net/net_keys.h"

// The low-level Blowfish calls are deprecated in OpenSSL 3 but still present in libcrypto; the
// EVP route would need the legacy provider loaded at run time.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace {

// One schedule per key, made once and made again only when the key table in force changed (a
// key file read after the first use).
struct KeySchedules {
    bool built = false;
    uint8_t keys[kCipherKeyCount][6] = {};
    BF_KEY schedules[kCipherKeyCount];
};

KeySchedules& Schedules() {
    static KeySchedules s;
    const NetKeys& k = CurrentNetKeys();
    if (!s.built || std::memcmp(s.keys, k.blowfishKeys, sizeof s.keys) != 0) {
        std::memcpy(s.keys, k.blowfishKeys, sizeof s.keys);
        for (int i = 0; i < kCipherKeyCount; ++i) BF_set_key(&s.schedules[i], 6, s.keys[i]);
        s.built = true;
    }
    return s;
}

}  // namespace

void LoginStream::setup(uint32_t seed) {
    const NetKeys& k = CurrentNetKeys();
    const uint32_t inv = ~seed;
    a = ((seed & 0xFFFFu) ^ k.xorS[0]) | ((((inv & 0xFFFFu) ^ k.xorS[1]) & 0xFFFFu) << 16);
    b = (((inv >> 16) ^ k.xorS[2]) & 0xFFFFu) << 16 | (((seed >> 16) ^ k.xorS[3]) & 0xFFFFu);
}

void LoginStream::apply(uint8_t* bytes, size_t count) {
    const NetKeys& k = CurrentNetKeys();
    const uint32_t k1 = k.xorK[0], k2 = k.xorK[1], k3 = k.xorK[2];
    uint32_t ra = a, rb = b;
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(bytes[i] ^ ra);
        const uint32_t t = ((ra << 31) | (rb >> 1)) ^ k1;
        const uint32_t nb = ((ra << 31) | (t >> 1)) ^ k2;
        ra = ((ra >> 1) | (rb << 31)) ^ k3;
        rb = nb;
    }
    a = ra;
    b = rb;
}

void CClientCrypt::Init(int direction, int keyIndex) {
    if (keyIndex < 0) keyIndex = 0;
    if (keyIndex >= kCipherKeyCount) keyIndex %= kCipherKeyCount;
    keyIndex_ = keyIndex;
    const NetKeys& k = CurrentNetKeys();
    std::memcpy(feedback_, direction ? k.iv1[keyIndex] : k.iv2[keyIndex], sizeof feedback_);
    position_ = 0;
}

void CClientCrypt::Encrypt(const uint8_t* input, uint8_t* output, size_t count) {
    if (count == 0) return;
    BF_KEY& schedule = Schedules().schedules[keyIndex_];
    BF_cfb64_encrypt(input, output, static_cast<long>(count), &schedule, feedback_, &position_, BF_ENCRYPT);
}
