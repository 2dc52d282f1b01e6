/*
 * Puts a logging handler in front of the installed handlers for a fixed set of message ids. Start
 * saves the handler of each id in one shared table and installs Traced; from then on Traced logs a
 * decoded line and passes the same message to the saved handler, until Stop puts the table back.
 * Decoding works on a reader of its own, so it consumes nothing the real handler needs. Start
 * captures whatever stands at that moment, so the handlers to forward to must be installed first.
 */
#include "drive/speech_trace.h"

#include <cstdarg>
#include <cstdio>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "net/message_dispatch.h"
#include "platform/clock.h"

namespace SpeechTrace {
namespace {

// Start and Stop both walk this list. An id without a case of its own in Describe gets the default
// line, with the four bytes after the length read as a serial.
constexpr uint8_t kTraced[] = {0x1C, 0xAE, 0xC1, 0x9A, 0xC2, 0x98, 0xA5, 0xA6, 0xAB, 0xB0, 0x7C, 0xB7};
constexpr size_t kNameField = 30;
constexpr size_t kShownUnits = 160;  // a longer text is cut in the line, with its length said

// The table is indexed by the message id itself; entries of ids that are not traced stay null.
struct Trace {
    bool active = false;
    MessageHandler before[256] = {};
};

Trace& T() {
    static Trace t;
    return t;
}

void Escape(std::string& out, uint32_t unit) {
    if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
        out.push_back(static_cast<char>(unit));
        return;
    }
    char hex[12];
    std::snprintf(hex, sizeof hex, unit < 0x100 ? "\\x%02x" : "\\u%04x", unsigned(unit));
    out += hex;
}

// An 8-bit text to its zero or the end, escaped.
std::string Text8(ByteReader& r, size_t max = SIZE_MAX) {
    std::string out = "\"";
    size_t n = 0;
    while (r.remaining() > 0 && n < max) {
        const uint8_t b = r.u8();
        if (!b) break;
        // Counting goes on past the limit so that n ends as the length read: a text of 200 bytes
        // shows 160 of them and then "(200 bytes)".
        if (n++ < kShownUnits) Escape(out, b);
    }
    out += "\"";
    if (n > kShownUnits) out += " (" + std::to_string(n) + " bytes)";
    return out;
}

// A UTF-16 text to its zero or the end, escaped; an odd last byte is said.
std::string Text16(ByteReader& r, bool littleEndian) {
    std::string out = "\"";
    size_t n = 0;
    while (r.remaining() >= 2) {
        const uint16_t u = littleEndian ? r.u16le() : r.u16be();
        if (!u) break;
        if (n++ < kShownUnits) Escape(out, u);
    }
    out += "\"";
    if (n > kShownUnits) out += " (" + std::to_string(n) + " units)";
    if (r.remaining() == 1) out += " (an odd byte)";
    return out;
}

std::string Field(const char* fmt, ...) MV_PRINTF(1, 2);
// The result is cut at 63 characters, so this serves short numeric fields; server text is appended
// as a string instead and never becomes a format.
std::string Field(const char* fmt, ...) {
    char text[64];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

void Traced(MessageView message, CClientSock& connection) {
    MVReport::outputText("SpeechTrace: t=%u %s\n", unsigned(platform::GetClock().TickCount()),
                         Describe(message.data, message.size).c_str());
    // A null entry means no handler stood for this id when Start ran; the message is then only
    // logged.
    if (MessageHandler h = T().before[message.id()]) h(message, connection);
}

}  // namespace

std::string Describe(const uint8_t* data, size_t size) {
    // Three bytes cover the id and the length field skipped below; the size passed in is what
    // bounds the reading.
    if (!data || size < 3) return "a message cut before its length";
    ByteReader r(data, size);
    const uint8_t id = r.u8();
    r.skip(2);
    std::string s = Field("0x%02X", id) + " (" + std::to_string(size) + " bytes)";
    switch (id) {
        case 0x1C:
        case 0xAE:
        case 0xC1: {
            const uint32_t serial = r.u32be();
            r.skip(2);
            const unsigned type = r.u8(), hue = r.u16be(), font = r.u16be();
            std::string language;
            uint32_t number = 0;
            if (id == 0xAE) language = r.fixedString(4);
            if (id == 0xC1) number = r.u32be();
            // A copy reads the name because Text8 stops at the zero, somewhere inside the field.
            // With the name "Bob" the copy advances 4 bytes, while the original skips all 30 and
            // stands at the start of the text.
            ByteReader nameField = r;
            const std::string name = Text8(nameField, kNameField);
            r.skip(kNameField);
            if (r.error()) return s + " shorter than its fixed fields";
            s += Field(" serial 0x%08X", serial) + Field(" type %u", type) + Field(" hue %u", hue) +
                 Field(" font %u", font);
            if (id == 0xAE) {
                std::string lang;
                for (char c : language) Escape(lang, static_cast<uint8_t>(c));
                s += " language \"" + lang + "\"";
            }
            if (id == 0xC1) s += " number " + std::to_string(number);
            s += " name " + name;
            if (id == 0x1C) s += " text " + Text8(r);
            if (id == 0xAE) s += " text " + Text16(r, false);
            return s;
        }
        case 0x9A:
        case 0xC2: {
            const uint32_t serial = r.u32be(), promptId = r.u32be();
            if (r.error()) return s + " shorter than its fixed fields";
            return s + Field(" prompt serial 0x%08X", serial) + Field(" id %u", promptId);
        }
        case 0xA5:
            return s + " address " + Text8(r);
        case 0xA6: {
            const unsigned kind = r.u8();
            const uint32_t number = r.u32be();
            const unsigned length = r.u16be();
            if (r.error()) return s + " shorter than its fixed fields";
            s += Field(kind ? " notice %u" : " tip %u", number) + Field(" length %u", length);
            // The length is the sender's claim; it is compared with the bytes left and never used
            // to read.
            if (length > r.remaining()) s += " (past the message's end)";
            return s;
        }
        case 0x98: {
            const uint32_t serial = r.u32be();
            return s + Field(" serial 0x%08X", serial) + " name " + Text8(r);
        }
        default: {
            const uint32_t serial = r.u32be();
            return s + Field(" serial 0x%08X", serial);
        }
    }
}

void Start() {
    Trace& t = T();
    // A second pass would save Traced as its own predecessor, and each traced message would then
    // call it without end.
    if (t.active) return;
    t = Trace{};
    t.active = true;
    for (uint8_t id : kTraced) {
        t.before[id] = PacketManager::HandlerFor(id);
        PacketManager::SetHandler(id, &Traced);
    }
    MVReport::outputText("SpeechTrace: tracing the speech messages\n");
}

void Stop() {
    Trace& t = T();
    if (!t.active) return;
    // A handler that someone else installed since Start is left in place.
    for (uint8_t id : kTraced)
        if (PacketManager::HandlerFor(id) == &Traced) PacketManager::SetHandler(id, t.before[id]);
    t = Trace{};
}

bool Active() { return T().active; }

}  // namespace SpeechTrace
