// The server's Huffman coder: every byte becomes its code from the shared table, most significant
// bit first, and each write ends with the end-of-unit code and zero bits up to a whole byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testshard {

// Appends the coded form of size bytes, closed with the end code and padding, to out.
void HuffmanEncode(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
inline std::vector<uint8_t> HuffmanEncode(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    HuffmanEncode(data.data(), data.size(), out);
    return out;
}

}  // namespace testshard
