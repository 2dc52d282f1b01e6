// The decoder of the server's compressed stream on the game connection. The input may stop
// anywhere, even inside a code: decoding resumes at the stored bit of the first kept byte, so
// the caller keeps the bytes from resumeByte on and hands them in again with the next ones.
#pragma once
#include <cstddef>
#include <cstdint>

// Builds the decoding tree if it does not exist yet (done once for the whole program).
void BuildHuffmanTree();

struct HuffmanDecodeResult {
    size_t consumedBytes = 0;  // whole bytes before the resume position
    uint8_t resumeBit = 0;  // bit (0 = most significant) of the next byte where decoding goes on
    size_t produced = 0;  // bytes appended to the output
};

// Decodes input (starting at bit startBit of input[0]) into output, at most outputRoom bytes;
// stops early when the output is full. An end-of-unit code skips the rest of its byte.
HuffmanDecodeResult HuffmanDecode(const uint8_t* input, size_t inputSize, uint8_t startBit, uint8_t* output,
                                  size_t outputRoom);
