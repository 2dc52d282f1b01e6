// The prefix code of the server's compressed stream: one code per byte value and one (symbol
// 256) that ends a compressed unit. The client's decoder and the test server's encoder both read
// this one table, so they can only disagree through their own code.
#pragma once
#include <cstdint>

struct HuffmanCode {
    uint8_t bits;  // 2..11
    uint16_t code;  // the low `bits` bits, sent most significant bit first
};

constexpr int kHuffmanSymbols = 257;
constexpr int kHuffmanEndOfUnit = 256;
extern const HuffmanCode kHuffmanCodes[kHuffmanSymbols];
