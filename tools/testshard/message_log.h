// The log of what the client sent: one line per message with the client's clock at its arrival,
// its id and, for the ids a decoder knows, its fields in words. Decoders are one table; a
// module whose messages a test wants to read adds one line to it (message_log.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testshard {

struct ShardMessage;

struct MessageDecoder {
    uint8_t id;
    const char* name;
    // The fields of a whole message (id and length included); never reads past its end.
    std::string (*decode)(const std::vector<uint8_t>& bytes);
};
// The decoders; the entry of an id, or null.
const MessageDecoder* FindMessageDecoder(uint8_t id);
// "t=<time> c<connection> 0x06 UseObject serial=0x40000010": the line of one message.
std::string DescribeClientMessage(const ShardMessage& message);

}  // namespace testshard
