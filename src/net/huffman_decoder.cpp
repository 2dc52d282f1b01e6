#include "net/huffman_decoder.h"

#include "core/app/mv_report.h"
#include "net/huffman_table.h"

namespace {

// A complete prefix code over 257 symbols has 256 inner nodes. A child is an inner node's index
// or, with kLeaf set, a symbol.
constexpr int kInnerNodes = kHuffmanSymbols - 1;
constexpr uint16_t kLeaf = 0x8000;
constexpr uint16_t kNone = 0xFFFF;

struct Tree {
    bool built = false;
    uint16_t child[kInnerNodes][2];
};

Tree g_tree;

}  // namespace

void BuildHuffmanTree() {
    if (g_tree.built) return;
    for (auto& c : g_tree.child) c[0] = c[1] = kNone;
    int used = 1;  // node 0 is the root
    for (int symbol = 0; symbol < kHuffmanSymbols; ++symbol) {
        const HuffmanCode& hc = kHuffmanCodes[symbol];
        int node = 0;
        for (int i = hc.bits - 1; i >= 0; --i) {
            const int bit = (hc.code >> i) & 1;
            uint16_t& next = g_tree.child[node][bit];
            if (i == 0) {
                next = static_cast<uint16_t>(kLeaf | symbol);
                break;
            }
            if (next == kNone) {
                if (used >= kInnerNodes) MVReport::fatal("BuildHuffmanTree: the code table is not a prefix code.\n");
                next = static_cast<uint16_t>(used++);
            } else if (next & kLeaf) {
                MVReport::fatal("BuildHuffmanTree: the code table is not a prefix code.\n");
            }
            node = next;
        }
    }
    // Every branch of a complete code ends in a symbol; a hole would be a walk into nothing.
    for (int n = 0; n < used; ++n)
        if (g_tree.child[n][0] == kNone || g_tree.child[n][1] == kNone)
            MVReport::fatal("BuildHuffmanTree: the code table is not complete.\n");
    g_tree.built = true;
}

HuffmanDecodeResult HuffmanDecode(const uint8_t* input, size_t inputSize, uint8_t startBit, uint8_t* output,
                                  size_t outputRoom) {
    BuildHuffmanTree();
    HuffmanDecodeResult r;
    r.resumeBit = startBit & 7;
    if (!input || inputSize == 0) return r;
    size_t resumeByte = 0;
    unsigned resumeBit = startBit & 7;
    size_t produced = 0;
    unsigned node = 0;
    for (size_t i = 0; i < inputSize && produced < outputRoom; ++i) {
        const unsigned byte = input[i];
        for (int bit = (i == 0 ? 7 - int(startBit & 7) : 7); bit >= 0; --bit) {
            const uint16_t next = g_tree.child[node][(byte >> bit) & 1];
            if (!(next & kLeaf)) {
                node = next;
                continue;
            }
            node = 0;
            const unsigned symbol = next & ~kLeaf;
            if (symbol == kHuffmanEndOfUnit) {
                resumeByte = i + 1;
                resumeBit = 0;
                break;
            }
            output[produced++] = static_cast<uint8_t>(symbol);
            if (bit == 0) {
                resumeByte = i + 1;
                resumeBit = 0;
            } else {
                resumeByte = i;
                resumeBit = 8 - bit;
            }
            if (produced == outputRoom) break;
        }
    }
    r.consumedBytes = resumeByte;
    r.resumeBit = static_cast<uint8_t>(resumeBit);
    r.produced = produced;
    return r;
}
