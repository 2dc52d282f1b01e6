#include "testshard/message_log.h"

#include <cstdio>

#include "core/files/byte_reader.h"
#include "testshard/test_shard.h"

namespace testshard {
namespace {

std::string Hex32(uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", v);
    return b;
}

std::string UseObject(const std::vector<uint8_t>& m) {
    ByteReader r(m.data(), m.size());
    r.skip(1);
    const uint32_t serial = r.u32be();
    return r.error() ? "short" : "serial=" + Hex32(serial);
}

std::string StatusRequest(const std::vector<uint8_t>& m) {
    ByteReader r(m.data(), m.size());
    r.skip(5);
    const uint8_t type = r.u8();
    const uint32_t serial = r.u32be();
    return r.error() ? "short" : "type=" + std::to_string(type) + " serial=" + Hex32(serial);
}

// The unicode prompt reply: its text is in the client's own (little-endian) unit order.
std::string UnicodePrompt(const std::vector<uint8_t>& m) {
    ByteReader r(m.data(), m.size());
    r.skip(3);
    const uint32_t serial = r.u32be(), prompt = r.u32be(), type = r.u32be();
    const std::string language = r.fixedString(4);
    if (r.error()) return "short";
    std::string text;
    while (r.remaining() >= 2) {
        const uint16_t unit = r.u16le();
        if (unit < 0x80)
            text += char(unit);
        else {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04X", unit);
            text += b;
        }
    }
    return "serial=" + Hex32(serial) + " prompt=" + Hex32(prompt) + " type=" + std::to_string(type) +
           " language=" + language + " text=\"" + text + "\"";
}

// One line per message id the tests read; add yours.
const MessageDecoder kDecoders[] = {
    {0x06, "UseObject", UseObject},
    {0x34, "StatusRequest", StatusRequest},
    {0xC2, "UnicodePrompt", UnicodePrompt},
};

}  // namespace

const MessageDecoder* FindMessageDecoder(uint8_t id) {
    for (const MessageDecoder& d : kDecoders)
        if (d.id == id) return &d;
    return nullptr;
}

std::string DescribeClientMessage(const ShardMessage& message) {
    char head[64];
    std::snprintf(head, sizeof head, "t=%u c%d 0x%02X", unsigned(message.time), message.connection, message.id());
    std::string line = head;
    if (const MessageDecoder* d = FindMessageDecoder(message.id())) {
        line += ' ';
        line += d->name;
        line += ' ';
        line += d->decode(message.bytes);
    } else {
        line += " (" + std::to_string(message.bytes.size()) + " bytes)";
    }
    return line;
}

}  // namespace testshard
