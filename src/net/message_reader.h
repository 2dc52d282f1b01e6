// The one reader of a server message that a handler is lent. Positions count from the first
// payload byte (byte 3 of a variable message, byte 1 of a fixed one), so a handler's first field
// is at position 0 whatever its id's kind. Fields are big-endian. A read that would pass the end
// of the message sets the error flag and yields 0 (or an empty text, a null pointer); nothing is
// ever read outside the view.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files/byte_reader.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"

class MessageReader {
  public:
    explicit MessageReader(MessageView message) {
        if (!message.data || message.size == 0) {
            error_ = true;
            return;
        }
        size_t header = IsVariableLength(message.data[0]) ? 3 : 1;
        if (message.size < header) {
            // A variable message too short to hold its length field has no payload at all.
            error_ = true;
            return;
        }
        in_ = ByteReader(message.data + header, message.size - header);
    }

    bool error() const { return error_ || in_.error(); }
    size_t position() const { return in_.pos(); }
    size_t remaining() const { return in_.remaining(); }
    size_t payloadSize() const { return in_.size(); }
    bool seek(size_t position) { return in_.seek(position); }
    bool skip(size_t count) { return in_.skip(count); }

    uint8_t getByte() { return in_.u8(); }
    uint16_t getShort() { return in_.u16be(); }
    uint32_t getLong() { return in_.u32be(); }
    int8_t getSignedByte() { return in_.s8(); }
    int16_t getSignedShort() { return in_.s16be(); }
    int32_t getSignedLong() { return in_.s32be(); }

    // A pointer to count bytes inside the message (no copy), or null when they are not all there.
    const uint8_t* getBytes(size_t count) {
        const uint8_t* p = in_.peek(count);
        if (p) in_.skip(count);
        return p;
    }
    // A fixed-width 8-bit text field (zero-padded), cut at its first zero.
    std::string getText(size_t width) { return in_.fixedString(width); }
    // A zero-terminated 8-bit text. A text that runs to the end of the message without its zero
    // ends there (no error: the text is all that was sent).
    std::string getString() {
        std::string s;
        while (!in_.atEnd()) {
            uint8_t c = in_.u8();
            if (c == 0) break;
            s.push_back(static_cast<char>(c));
        }
        return s;
    }

  private:
    ByteReader in_;
    bool error_ = false;
};
