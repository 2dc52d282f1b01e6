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
    if (fields.empty()) fields = DescribeWorldRequest(message);
    if (fields.empty()) fields = DescribeSpeechMessage(message.bytes);
    if (!fields.empty())
        line += ' ' + fields;
    else
        line += " (" + std::to_string(message.bytes.size()) + " bytes)";
    return line;
}

}  // namespace testshard
