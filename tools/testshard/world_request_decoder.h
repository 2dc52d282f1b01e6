// The shard's reading of the client's requests on the world (look, use, attack, status, lift,
// walk, resync, text commands): one line of text per message for the shard's log and the tests.
#pragma once
#include <string>

#include "testshard/test_shard.h"

namespace testshard {
// "click 0x40000123", "walk direction 2 sequence 0 key 0x00000000"...; "" for any other message
// and for one cut short.
std::string DescribeWorldRequest(const ShardMessage& message);
}  // namespace testshard
