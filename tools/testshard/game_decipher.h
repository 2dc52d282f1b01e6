// The server's half of the game connection's send cipher: Blowfish in 64-bit cipher feedback,
// deciphered, with the key and feedback block changing after every 21,036 bytes exactly as the
// client changes them (key index 1, then (index + 3) mod 11: 4, 7, 10, 2, 5, 8, 0, 3, 6, 9, 1).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

struct NetKeys;

namespace testshard {

class GameDecipher {
  public:
    static constexpr uint32_t kBytesPerKey = 21036;
    static constexpr int kFirstKeyIndex = 1;

    explicit GameDecipher(const NetKeys& keys);
    ~GameDecipher();
    GameDecipher(const GameDecipher&) = delete;
    GameDecipher& operator=(const GameDecipher&) = delete;

    // Back to the state of a fresh connection: key 1, feedback block from the first table's row 1.
    void reset();
    // Deciphers count bytes from in to out (they may be the same buffer), in stream order.
    void decipher(const uint8_t* in, uint8_t* out, size_t count);
    int keyIndex() const { return keyIndex_; }
    // Bytes deciphered under the current key.
    uint32_t bytesUnderKey() const { return underKey_; }

  private:
    struct Schedules;
    void load(int keyIndex, bool firstTable);

    std::unique_ptr<Schedules> schedules_;
    uint8_t feedback_[8] = {};
    int position_ = 0;
    int keyIndex_ = kFirstKeyIndex;
    uint32_t underKey_ = 0;
};

}  // namespace testshard
