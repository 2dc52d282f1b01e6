/*
 * Checks and unpacks the client's typed speech and prompt answers, and renders one as a single log
 * line. Decoding tests the id and the length field before it reads any other field, fills a local
 * struct, and hands it over only if the bytes fit exactly. The description decodes first and
 * chooses its format and its text member by id.
 */
#include "testshard/speech_decode.h"

#include <cstdio>

#include "core/files/byte_reader.h"

namespace testshard {

namespace {

// A zero-terminated 8-bit text to the end of the message.
std::string ReadText(ByteReader& r, bool* terminated) {
    std::string s;
    *terminated = false;
    while (r.remaining() > 0) {
        const uint8_t b = r.u8();
        if (b == 0) {
            *terminated = true;
            break;
        }
        s.push_back(static_cast<char>(b));
    }
    return s;
}

std::string Printable(const std::u16string& units) {
    std::string s;
    for (char16_t u : units) {
        if (u >= 0x20 && u < 0x7F) {
            s.push_back(static_cast<char>(u));
        } else {
            char hex[12];
            std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(u));
            s += hex;
        }
    }
    return s;
}

std::string Printable(const std::string& bytes) {
    std::u16string u;
    // The step through uint8_t matters where char is signed: byte 0xE9 must become 0x00E9, not
    // 0xFFE9.
    for (char c : bytes) u.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
    return Printable(u);
}

}  // namespace

// On failure *out keeps its old value, because the fields go into a local first.
bool DecodeSpeechMessage(const std::vector<uint8_t>& bytes, SpeechMessage* out) {
    if (!out || bytes.size() < 3) return false;
    const uint8_t id = bytes[0];
    if (id != 0x03 && id != 0xAD && id != 0x9A && id != 0xC2) return false;
    ByteReader r(bytes.data(), bytes.size());
    r.skip(1);
    const uint16_t length = r.u16be();
    // The length field counts the whole message, its id and the field itself included.
    if (length != bytes.size()) return false;
    SpeechMessage m;
    m.id = id;
    if (id == 0x03 || id == 0xAD) {
        m.type = r.u8();
        m.hue = r.u16be();
        m.font = r.u16be();
        if (id == 0x03) {
            m.text = ReadText(r, &m.terminated);
        } else {
            m.language = r.fixedString(4);
            while (r.remaining() >= 2) {
                const char16_t u = static_cast<char16_t>(r.u16be());
                if (u == 0) {
                    m.terminated = true;
                    break;
                }
                m.units.push_back(u);
            }
        }
    } else {
        m.serial = r.u32be();
        m.promptId = r.u32be();
        // The type takes four bytes here and only the low one is kept.
        m.type = static_cast<uint8_t>(r.u32be());
        if (id == 0x9A) {
            m.text = ReadText(r, &m.terminated);
        } else {
            m.language = r.fixedString(4);
            while (r.remaining() >= 2) m.units.push_back(static_cast<char16_t>(r.u16le()));
        }
    }
    // Bytes after the text's zero, or an odd last byte of UTF-16, also make the message invalid.
    if (r.error() || r.remaining() != 0) return false;
    *out = std::move(m);
    return true;
}

std::string DescribeSpeechMessage(const std::vector<uint8_t>& bytes) {
    SpeechMessage m;
    if (!DecodeSpeechMessage(bytes, &m)) return "";
    char head[96];
    if (m.id == 0x03 || m.id == 0xAD)
        std::snprintf(head, sizeof head, "speech 0x%02X type %u hue %u font %u", m.id, m.type, m.hue, m.font);
    else
        std::snprintf(head, sizeof head, "prompt reply 0x%02X serial 0x%08X id %u type %u", m.id, m.serial, m.promptId,
                      m.type);
    std::string line = head;
    if (!m.language.empty()) line += " language " + m.language;
    line += " \"" + (m.id == 0x03 || m.id == 0x9A ? Printable(m.text) : Printable(m.units)) + "\"";
    return line;
}

}  // namespace testshard
