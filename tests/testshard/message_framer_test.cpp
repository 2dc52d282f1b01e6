/*
 * Feeds byte pieces to a framer and checks how it cuts them into messages. Every piece of a case
 * is appended before the first call of next(), so leftovers must survive between appends, and each
 * call then takes one message, asks for more or reports an error with a non-empty text.
 */
#include "testshard/message_framer.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using R = testshard::MessageFramer::Result;

// Each case arrives in the given pieces; the results are what next() says after the last piece.
TEST(MessageFramer, CutsByTheLengthTable) {
    // In the split case the bytes BD 00 | 05 31 | 00 55 give length 0x0005, which counts the id
    // and the length field itself, so 5 bytes go out and 0x55 follows alone.
    const struct {
        const char* what;
        std::vector<Bytes> pieces;
        std::vector<R> results;  // calls of next() after all pieces
        std::vector<size_t> sizes;  // of each message taken
    } cases[] = {
        {"lone one-byte message", {{0x55}}, {R::Message, R::NeedMore}, {1}},
        {"fixed message in two pieces", {{0x73}, {0x00}}, {R::Message, R::NeedMore}, {2}},
        {"fixed message not yet complete", {{0xA0, 0x00}}, {R::NeedMore}, {}},
        {"variable length not yet readable", {{0xBD, 0x00}}, {R::NeedMore}, {}},
        {"variable message split", {{0xBD, 0x00}, {0x05, 0x31}, {0x00, 0x55}}, {R::Message, R::Message}, {5, 1}},
        {"variable length below 3", {{0xBD, 0x00, 0x02}}, {R::Error}, {}},
        {"id without a row", {{0xC3, 0x00, 0x00}}, {R::Error}, {}},
    };
    for (const auto& c : cases) {
        testshard::MessageFramer f;
        for (const Bytes& p : c.pieces) f.append(p.data(), p.size());
        std::vector<size_t> sizes;
        for (R expected : c.results) {
            Bytes m;
            std::string error;
            R got = f.next(m, error);
            EXPECT_EQ(got, expected) << c.what;
            if (got == R::Message) sizes.push_back(m.size());
            if (got == R::Error) {
                EXPECT_FALSE(error.empty()) << c.what;
            }
        }
        EXPECT_EQ(sizes, c.sizes) << c.what;
    }
}

}  // namespace
