#include "net/huffman_decoder.h"

#include <cstring>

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

// The next 13 bits name up to four whole codes of byte values (short codes are the common ones):
// one look-up of this table (48 kB) decodes them all. A run whose first code ends a unit has
// count 0 and goes the one-code way.
constexpr int kRunBits = 13;
constexpr size_t kRunEntries = size_t(1) << kRunBits;
constexpr int kRunMost = 4;

struct Run {
    uint8_t symbols[kRunMost];
    uint8_t count;
    uint8_t bits;
};

struct Table {
    bool built = false;
    Entry entries[kEntries];
    Run runs[kRunEntries];
};

Table g_table;

// The codes that lie wholly inside the 13 bits of `index`, up to four and before an end of unit.
Run MakeRun(size_t index) {
    Run r{};
    int count = 0, bits = 0;
    while (count < kRunMost) {
        // The next 11 bits with those past the 13 as 0: a code of at most the known bits is
        // named by them alone.
        const size_t peek = ((index << bits) & (kRunEntries - 1)) >> (kRunBits - kPeekBits);
        const Entry e = g_table.entries[peek];
        if (e.bits > kRunBits - bits || e.symbol == kHuffmanEndOfUnit) break;
        r.symbols[count++] = uint8_t(e.symbol);
        bits += e.bits;
    }
    r.count = uint8_t(count);
    r.bits = uint8_t(bits);
    return r;
}

inline uint64_t Load64be(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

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
    for (size_t i = 0; i < kRunEntries; ++i) g_table.runs[i] = MakeRun(i);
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
    // While eight whole bytes lie ahead and room for four runs (each writes four bytes): up to
    // four runs of codes from one read of the stream (at least 57 bits of it are known,
    // four runs take at most 52). Every code of a run has arrived, being within the eight bytes.
    constexpr size_t kRunsPerRead = 4;
    while (pos + 64 <= totalBits && produced + kRunsPerRead * kRunMost <= outputRoom) {
        uint64_t ahead = Load64be(input + (pos >> 3)) << (pos & 7);
        size_t used = 0;
        for (size_t k = 0; k < kRunsPerRead; ++k) {
            const Run& run = g_table.runs[ahead >> (64 - kRunBits)];
            if (run.count == 0) break;
            std::memcpy(output + produced, run.symbols, kRunMost);
            produced += run.count;
            ahead <<= run.bits;
            used += run.bits;
        }
        if (used == 0) {
            // An end of unit: the rest of its byte is padding.
            const Entry e = g_table.entries[ahead >> (64 - kPeekBits)];
            used = e.bits;
            if (e.symbol == kHuffmanEndOfUnit)
                used = ((pos + used + 7) & ~size_t(7)) - pos;
            else
                output[produced++] = static_cast<uint8_t>(e.symbol);
        }
        pos += used;
    }
    resume = pos;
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
