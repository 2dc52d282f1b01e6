/*
 * Turns bytes into a bit stream through a small accumulator that hands out whole bytes as they
 * fill.
 */
#include "testshard/huffman_encoder.h"

#include "net/huffman_table.h"

namespace testshard {

namespace {

class BitSink {
  public:
    explicit BitSink(std::vector<uint8_t>& out) : out_(out) {}
    void put(const HuffmanCode& c) {
        // The pending bits stay below 8 + 11, so a 32-bit word holds them.
        acc_ = (acc_ << c.bits) | c.code;
        bits_ += c.bits;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(static_cast<uint8_t>(acc_ >> bits_));
        }
        // Clears the bits already written, so at most 7 stay pending for the next code.
        acc_ &= (1u << bits_) - 1u;
    }
    void padToByte() {
        // Three pending bits move up by 5, which leaves zeros below them.
        if (bits_ > 0) out_.push_back(static_cast<uint8_t>(acc_ << (8 - bits_)));
        acc_ = 0;
        bits_ = 0;
    }

  private:
    std::vector<uint8_t>& out_;
    uint32_t acc_ = 0;
    int bits_ = 0;
};

}  // namespace

void HuffmanEncode(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
    // Only an estimate; longer output still grows the vector.
    out.reserve(out.size() + size + size / 2 + 2);
    BitSink sink(out);
    for (size_t i = 0; i < size; ++i) sink.put(kHuffmanCodes[data[i]]);
    sink.put(kHuffmanCodes[kHuffmanEndOfUnit]);
    sink.padToByte();
}

}  // namespace testshard
