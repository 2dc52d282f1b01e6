/*
 * Turns map messages from bytes into plain fields and builds the outgoing pin message. Both
 * decoders check the fixed length first, then read the fields in wire order, so the order of the
 * reads is the format.
 */
#include "net/map_messages.h"

#include "net/message_reader.h"
#include "net/packet_manager.h"

bool DecodeMapDisplay(MessageView message, MapDisplayFields& out) {
    if (message.size < kMapDisplayLength) return false;
    MessageReader r(message);
    out.serial = r.getLong();
    out.art = r.getShort();
    out.x1 = r.getShort();
    out.y1 = r.getShort();
    out.x2 = r.getShort();
    out.y2 = r.getShort();
    out.width = r.getShort();
    out.height = r.getShort();
    return !r.error();
}

bool DecodeMapPin(MessageView message, MapPinFields& out) {
    if (message.size < kMapPinLength) return false;
    MessageReader r(message);
    out.serial = r.getLong();
    out.command = r.getByte();
    out.pin = r.getByte();
    out.x = r.getShort();
    out.y = r.getShort();
    return !r.error();
}

namespace PacketManager {
size_t buildMapPin(uint8_t* buffer, size_t capacity, uint32_t serial, uint8_t command, uint8_t pin, int32_t x,
                   int32_t y) {
    MessageBuffer m(buffer, capacity);
    beginMessage(m, kMapPin);
    putLong(m, serial);
    putByte(m, command);
    putByte(m, pin);
    // The subtraction is done in 32 bits and the cast keeps the low 16: x = 124 goes out as 100, x
    // = 10 as 0xFFF2 (-14).
    putShort(m, static_cast<uint16_t>(x - 24));
    putShort(m, static_cast<uint16_t>(y - 31));
    return messageLength(m);
}
}  // namespace PacketManager
