/*
 * Turns one client message into a line of text by its first byte, reading the fields in wire
 * order, high byte first. The result is empty for an id the switch doesn't handle or when a read
 * fails.
 */
#include "testshard/world_request_decoder.h"

#include <cstdio>

#include "core/files/byte_reader.h"

namespace testshard {
namespace {
std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}
}  // namespace

std::string DescribeWorldRequest(const ShardMessage& message) {
    ByteReader r(message.bytes.data(), message.bytes.size());
    const uint8_t id = r.u8();
    std::string out;
    switch (id) {
        case 0x09:
            out = "click " + Hex(r.u32be());
            break;
        case 0x06:
            out = "use " + Hex(r.u32be());
            break;
        case 0x05:
            out = "attack " + Hex(r.u32be());
            break;
        case 0x07: {
            // Read in a statement of its own: the order in which the operands of + are evaluated
            // isn't fixed, so two reads in one expression could swap fields.
            const uint32_t serial = r.u32be();
            out = "lift " + Hex(serial) + " amount " + std::to_string(r.u16be());
            break;
        }
        case 0x08: {
            const uint32_t serial = r.u32be();
            const uint16_t x = r.u16be(), y = r.u16be();
            // Height is signed: byte 0xFB is printed as -5.
            const int8_t z = static_cast<int8_t>(r.u8());
            out = "drop " + Hex(serial) + " at " + std::to_string(x) + "," + std::to_string(y) + "," +
                  std::to_string(z) + " into " + Hex(r.u32be());
            break;
        }
        case 0x13: {
            const uint32_t serial = r.u32be();
            const uint8_t layer = r.u8();
            out = "equip " + Hex(serial) + " layer " + std::to_string(layer) + " on " + Hex(r.u32be());
            break;
        }
        case 0x34: {
            r.skip(4);
            const uint8_t type = r.u8();
            out = "status type " + std::to_string(type) + " " + Hex(r.u32be());
            break;
        }
        case 0x02: {
            const uint8_t direction = r.u8();
            const uint8_t sequence = r.u8();
            // The top bit marks running and the low three bits the direction, so 0x82 gives
            // "direction 2 running".
            out = "walk direction " + std::to_string(direction & 7) + ((direction & 0x80) ? " running" : "") +
                  " sequence " + std::to_string(sequence) + " key " + Hex(r.u32be());
            break;
        }
        case 0x22:
            r.skip(2);
            out = "resync";
            break;
        case 0x12: {
            // A text command (skills, spells, actions): the whole declared length, text ending in 0.
            const uint16_t length = r.u16be();
            const uint8_t type = r.u8();
            // The declared length counts the whole message, id included. The bytes 12 00 06 01 41
            // 00 are six long, end in 0 and give type 1 with the text "A".
            if (r.error() || length != message.bytes.size() || message.bytes.back() != 0) return {};
            std::string text(message.bytes.begin() + 4, message.bytes.end() - 1);
            out = "text command type " + std::to_string(type) + " \"" + text + "\"";
            break;
        }
        default:
            return {};
    }
    // One check covers the reads of every case that breaks out of the switch; surplus bytes after
    // the fields are ignored.
    return r.error() ? std::string() : out;
}
}  // namespace testshard
