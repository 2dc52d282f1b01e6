#include "net/huffman_decoder.h"

#include "core/app/mv_report.h"
#include "net/huffman_table.h"

namespace {

// No code is longer than 11 bits, so the next 11 bits of the stream name exactly one code: a
// table of 2048 entries decodes one symbol per step instead of walking a tree bit by bit.
constexpr int kPeekBits = 11;
constexpr size_t kEntries = size_t(1) << kPeekBits;

struct Entry {
    uint16_t symbol;
    uint8_t bits;
};

struct Table {
    bool built = false;
    Entry entries[kEntries];
};

Table g_table;

// The 11 bits from bit position pos (0 = most significant bit of input[0]); bits past the end
// read as 0.
inline uint32_t Peek(const uint8_t* input, size_t size, size_t pos) {
    const size_t byte = pos >> 3;
    uint32_t v;
    if (byte + 3 <= size) {
        v = uint32_t(input[byte]) << 16 | uint32_t(input[byte + 1]) << 8 | input[byte + 2];
    } else {
        v = uint32_t(input[byte]) << 16;
        if (byte + 1 < size) v |= uint32_t(input[byte + 1]) << 8;
    }
    return (v >> (24 - kPeekBits - (pos & 7))) & (kEntries - 1);
}

}  // namespace

void BuildHuffmanTree() {
    if (g_table.built) return;
    for (Entry& e : g_table.entries) e = {0, 0};
    for (int symbol = 0; symbol < kHuffmanSymbols; ++symbol) {
        const HuffmanCode& hc = kHuffmanCodes[symbol];
        if (hc.bits == 0 || hc.bits > kPeekBits) MVReport::fatal("BuildHuffmanTree: a code has a bad length.\n");
        const size_t first = size_t(hc.code) << (kPeekBits - hc.bits);
        const size_t count = size_t(1) << (kPeekBits - hc.bits);
        for (size_t i = first; i < first + count; ++i) {
            if (i >= kEntries || g_table.entries[i].bits != 0)
                MVReport::fatal("BuildHuffmanTree: the code table is not a prefix code.\n");
            g_table.entries[i] = {uint16_t(symbol), hc.bits};
        }
    }
    // A complete code leaves no hole: every 11-bit run starts with some code.
    for (const Entry& e : g_table.entries)
        if (e.bits == 0) MVReport::fatal("BuildHuffmanTree: the code table is not complete.\n");
    g_table.built = true;
}

HuffmanDecodeResult HuffmanDecode(const uint8_t* input, size_t inputSize, uint8_t startBit, uint8_t* output,
                                  size_t outputRoom) {
    BuildHuffmanTree();
    HuffmanDecodeResult r;
    r.resumeBit = startBit & 7;
    if (!input || inputSize == 0) return r;
    const size_t totalBits = inputSize * 8;
    size_t pos = startBit & 7;
    size_t resume = pos;
    size_t produced = 0;
    while (produced < outputRoom && pos < totalBits) {
        const Entry e = g_table.entries[Peek(input, inputSize, pos)];
        if (pos + e.bits > totalBits) break;  // the rest of this code has not arrived yet
        pos += e.bits;
        if (e.symbol == kHuffmanEndOfUnit) {
            pos = (pos + 7) & ~size_t(7);  // the rest of the byte is padding
        } else {
            output[produced++] = static_cast<uint8_t>(e.symbol);
        }
        resume = pos;
    }
    r.consumedBytes = resume >> 3;
    r.resumeBit = static_cast<uint8_t>(resume & 7);
    r.produced = produced;
    return r;
}
