// Random server streams through the connection's receive side: the Huffman decoder in game mode,
// the framing with its pause and replay, and the dispatch. Every message a handler gets must be
// whole: its length is the table's, or the one in its bytes 1-2 for a variable id.
//
// Input: byte 0 bit 0 = game mode; byte 1 = the seed of the receive sizes; the rest the stream.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"

namespace {

void Check(MessageView m, CClientSock&) {
    if (!m.data || m.size == 0) std::abort();
    const uint16_t table = PacketLengthOf(m.data[0]);
    if (table == 0 || m.data[0] == 0x33) std::abort();
    if (table == kVariableLength) {
        if (m.size < 3 || ((size_t(m.data[1]) << 8) | m.data[2]) != m.size) std::abort();
    } else if (m.size != table) {
        std::abort();
    }
    volatile uint8_t last = m.data[m.size - 1];  // the whole view is readable
    (void)last;
}

bool Setup() {
    for (int id = 0; id < 256; ++id) PacketManager::SetHandler(uint8_t(id), &Check);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    if (size < 2) return 0;
    auto sock = std::make_unique<CClientSock>();  // a fresh connection: nothing held, decoder at bit 0
    sock->setGameMode(data[0] & 1);
    uint32_t state = data[1] | 1u;
    size_t at = 2;
    while (at < size) {
        state = state * 1103515245u + 12345u;
        size_t piece = 1 + (state >> 16) % 4096;
        if (piece > size - at) piece = size - at;
        size_t taken = sock->injectReceivedForTest(data + at, piece);
        if (taken == 0) break;  // nothing more fits: the framing made no room
        at += taken;
    }
    return 0;
}
