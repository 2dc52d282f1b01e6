/*
 * Checks the text that the decoder gives for client requests, using the real packet builders as
 * the source of bytes so that both sides must agree on the layout. Every row is decoded whole and
 * again one byte short.
 */
#include "testshard/world_request_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "net/packet_manager.h"

namespace {

using testshard::DescribeWorldRequest;
using testshard::ShardMessage;

using Build = std::function<size_t(uint8_t*, size_t)>;

// Drops cut bytes from the end. The comparison keeps n - cut from wrapping round when a builder
// returns no more than cut, and leaves the message empty.
ShardMessage Built(const Build& build, size_t cut = 0) {
    uint8_t b[32];
    const size_t n = build(b, sizeof b);
    ShardMessage m;
    m.bytes.assign(b, b + (n > cut ? n - cut : 0));
    return m;
}

TEST(WorldRequestDecoder, ReadsWhatTheBuildersWriteAndNothingCutShortOrForeign) {
    namespace pm = PacketManager;
    struct Case {
        Build build;
        const char* expected;
    };
    // In the walk row 0x82 splits into the 0x80 running bit and direction 2, and text type 0x24 is
    // printed in decimal as 36. The ping is a valid message the decoder does not describe.
    const std::vector<Case> cases = {
        {[](uint8_t* b, size_t n) { return pm::buildClickObject(b, n, 0x40000123); }, "click 0x40000123"},
        {[](uint8_t* b, size_t n) { return pm::buildUseObject(b, n, 0x200); }, "use 0x00000200"},
        {[](uint8_t* b, size_t n) { return pm::buildAttack(b, n, 0x201); }, "attack 0x00000201"},
        {[](uint8_t* b, size_t n) { return pm::buildLiftItem(b, n, 0x40000001, 7); }, "lift 0x40000001 amount 7"},
        {[](uint8_t* b, size_t n) { return pm::buildStatusRequest(b, n, 4, 0x202); }, "status type 4 0x00000202"},
        {[](uint8_t* b, size_t n) { return pm::buildWalk(b, n, 0x82, 5, 0xA1B2C3D4); },
         "walk direction 2 running sequence 5 key 0xA1B2C3D4"},
        {[](uint8_t* b, size_t n) { return pm::buildMoveAck(b, n); }, "resync"},
        {[](uint8_t* b, size_t n) { return pm::buildTextCommand(b, n, 0x24, "21 0", 4); },
         "text command type 36 \"21 0\""},
        {[](uint8_t* b, size_t n) { return pm::buildPing(b, n, 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DescribeWorldRequest(Built(c.build)), c.expected);
        EXPECT_EQ(DescribeWorldRequest(Built(c.build, 1)), "") << "a message cut short says nothing";
    }
}

}  // namespace
