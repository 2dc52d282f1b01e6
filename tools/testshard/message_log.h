// The log of what the client sent: one line per message with the client's clock at its arrival,
// its id and, for the ids a decoder knows, its fields in words. The decoders are the test
// shard's own readers of each kind of message (world requests, speech and prompt replies).
#pragma once
#include <string>

namespace testshard {

struct ShardMessage;

// "t=<time> c<connection> 0x06 use 0x40000010 bytes 06 40 00 00 10": the line of one message (a
// message no decoder reads gives its length), then its first 32 bytes in hex.
std::string DescribeClientMessage(const ShardMessage& message);

}  // namespace testshard
