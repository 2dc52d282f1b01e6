// The send-side transforms of the connection: the login XOR stream (a key stream from the 4-byte
// seed, applied as bytes are queued) and CClientCrypt, Blowfish in 64-bit cipher-feedback mode
// for the game connection. The keys come from CurrentNetKeys(); nothing here logs them.
#pragma once
#include <cstddef>
#include <cstdint>

// Bytes enciphered under one key before the next key takes over.
constexpr int32_t kCipherKeySpan = 21036;
constexpr int kCipherKeyCount = 25;

// The login stream's two registers.
struct LoginStream {
    uint32_t a = 0;
    uint32_t b = 0;
    void setup(uint32_t seed);
    // Transforms count bytes in place, one step per byte.
    void apply(uint8_t* bytes, size_t count);
};

class CClientCrypt {
  public:
    // direction non-zero takes the feedback block from the first table, zero from the second.
    // An index of 25 or more is reduced modulo 25.
    void Init(int direction, int keyIndex);
    // Enciphers count bytes (input and output may be the same buffer), going on from the stored
    // feedback block and position.
    void Encrypt(const uint8_t* input, uint8_t* output, size_t count);
    int keyIndex() const { return keyIndex_; }

  private:
    unsigned char feedback_[8] = {};
    int position_ = 0;
    int keyIndex_ = 0;
};

// The next key index after a key span: 1, 4, 7, 10, 2, 5, 8, 0, 3, 6, 9, 1, ...
inline int NextCipherKeyIndex(int index) { return (index + 3) % 11; }
