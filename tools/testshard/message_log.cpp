#include "testshard/message_log.h"

#include <cstdio>

#include "testshard/login_replies.h"
#include "testshard/speech_decode.h"
#include "testshard/test_shard.h"
#include "testshard/world_request_decoder.h"

namespace testshard {

std::string DescribeClientMessage(const ShardMessage& message) {
    char head[64];
    std::snprintf(head, sizeof head, "t=%u c%d 0x%02X", unsigned(message.time), message.connection, message.id());
    std::string line = head;
    std::string fields = DescribeLoginMessage(message.bytes);
    // The login road's messages carry the account's password: their bytes are never written.
    const uint8_t id = message.id();
    const bool secret = !fields.empty() || id == 0x00 || id == 0x5D || id == 0x80 || id == 0x83 || id == 0x91;
    if (fields.empty()) fields = DescribeWorldRequest(message);
    if (fields.empty()) fields = DescribeSpeechMessage(message.bytes);
    if (!fields.empty())
        line += ' ' + fields;
    else
        line += " (" + std::to_string(message.bytes.size()) + " bytes)";
    // The bytes themselves, so that a check can compare any field with what the step did (the
    // first kShownBytes of a long message).
    constexpr size_t kShownBytes = 32;
    if (secret) return line;
    line += " bytes";
    for (size_t i = 0; i < message.bytes.size() && i < kShownBytes; ++i) {
        char b[4];
        std::snprintf(b, sizeof b, " %02X", message.bytes[i]);
        line += b;
    }
    if (message.bytes.size() > kShownBytes) line += " ...";
    return line;
}

}  // namespace testshard
