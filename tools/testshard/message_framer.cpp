/*
 * Received bytes gather in one buffer that append fills and next drains by one message per call,
 * so a caller repeats next until it returns something other than Message.
 */
#include "testshard/message_framer.h"

#include <cstdio>

#include "net/packet_length_table.h"

namespace testshard {

MessageFramer::Result MessageFramer::next(std::vector<uint8_t>& message, std::string& error) {
    if (buffer_.empty()) return Result::NeedMore;
    const uint8_t id = buffer_[0];
    const uint16_t tableLength = PacketLengthOf(id);
    char text[96];
    if (tableLength == 0) {
        std::snprintf(text, sizeof text, "message id 0x%02X has no length", id);
        error = text;
        return Result::Error;
    }
    size_t length = tableLength;
    if (tableLength == kVariableLength) {
        // The length sits in bytes 1 and 2, high byte first, and counts the three header bytes
        // too: 00 0A means ten bytes in all.
        if (buffer_.size() < 3) return Result::NeedMore;
        length = (size_t(buffer_[1]) << 8) | buffer_[2];
        if (length < 3) {
            std::snprintf(text, sizeof text, "message 0x%02X gives length %zu", id, length);
            error = text;
            return Result::Error;
        }
    }
    if (buffer_.size() < length) return Result::NeedMore;
    message.assign(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(length));
    return Result::Message;
}

}  // namespace testshard
