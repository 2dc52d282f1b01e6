/*
 * Writes one chat message through a MessageBuffer; the padding loop goes on where the copying loop
 * stopped, so a null name becomes thirty zero units.
 */
#include "net/window_builders.h"

#include "net/packet_manager.h"

size_t BuildChatOpen(uint8_t* buffer, size_t capacity, const char16_t* name) {
    using namespace PacketManager;
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kChatOpen);
    putByte(m, 0);
    size_t i = 0;
    for (; name && i < kChatNameUnits && name[i]; ++i) putShort(m, name[i]);
    for (; i < kChatNameUnits; ++i) putShort(m, 0);
    putShort(m, 0);
    return messageLength(m);
}
