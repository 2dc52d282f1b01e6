// The speech trace's lines: fields decoded, server text escaped, and messages too short for
// their fields said so instead of read past.
#include "drive/speech_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testshard/shard_speech.h"

namespace {

using testshard::ShardSpeech;

// Passes the vector's real size, the bound that the cut messages in the table are measured
// against.
std::string Line(const std::vector<uint8_t>& m) { return SpeechTrace::Describe(m.data(), m.size()); }

TEST(SpeechTrace, DescribesEachKindAndEscapesServerText) {
    const struct {
        std::vector<uint8_t> message;
        // A piece of the line to look for, so a case names just the fields it is about. Quotes and
        // control characters must come out as escapes such as \x22 and \x1b, or server text could
        // close its own quotes or break the log line.
        const char* part;
    } cases[] = {
        {ShardSpeech::AsciiSpeech(0x2002, 0x190, 0, 1150, 6, "Ysolde", "hi\x1b[2J\"q\""),
         "0x1C (54 bytes) serial 0x00002002 type 0 hue 1150 font 6 name \"Ysolde\" text \"hi\\x1b[2J\\x22q\\x22\""},
        {ShardSpeech::UnicodeSpeech(0xFFFFFFFF, 0xFFFF, 0, 1, 0, "jpn", "System", u"\u65e5\n"),
         "serial 0xFFFFFFFF type 0 hue 1 font 0 language \"jpn\" name \"System\" text \"\\u65e5\\x0a\""},
        {ShardSpeech::Localized(1, 2, 0, 3, 3, 1002003, "N"), "number 1002003 name \"N\""},
        {ShardSpeech::AsciiPrompt(0x2002, 7, "q"), "0x9A (17 bytes) prompt serial 0x00002002 id 7"},
        {ShardSpeech::Tip(1, 9, "x"), "notice 9 length 1"},
        {ShardSpeech::WebPage("javascript:alert(1)"), "address \"javascript:alert(1)\""},
        {{0x1C, 0x00, 0x05, 0x00, 0x01}, "shorter than its fixed fields"},
        {{0xA6, 0x00, 0x0C, 0x00, 0, 0, 0, 1, 0xFF, 0xFF, 'a', 'b'}, "length 65535 (past the message's end)"},
        {{0x1C}, "a message cut before its length"},
    };
    // In the 0xA6 case the length field claims 65535 bytes of text while two follow, 'a' and 'b';
    // the line has to say so.
    for (const auto& c : cases) EXPECT_NE(Line(c.message).find(c.part), std::string::npos) << Line(c.message);
    // The line gives the text's full size, 3000 bytes, though it shows only part.
    const std::string burst = Line(ShardSpeech::AsciiSpeech(1, 2, 0, 3, 3, "N", std::string(3000, 'x')));
    EXPECT_NE(burst.find("(3000 bytes)"), std::string::npos);
    EXPECT_LT(burst.size(), 400u) << "a long text is cut in the line";
}

}  // namespace
