// The test server's conference chat: what each client message is answered with, the password of
// a conference checked, and the hostile set framed as its length fields say.
#include "testshard/shard_chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testshard::ShardChat;
using Message = std::vector<uint8_t>;

// The message keeps its 64 bytes whatever the name. Characters go in as big-endian UTF-16 from
// offset 2, and the limit of 30 fills bytes 2 to 61, leaving the last two as a zero terminator.
Message Open(const std::u16string& name) {
    Message m(64, 0);
    m[0] = 0xB5;
    for (size_t i = 0; i < name.size() && i < 30; ++i) m[2 + 2 * i] = uint8_t(name[i] >> 8), m[3 + 2 * i] = uint8_t(name[i]);
    return m;
}
// The letter and argument are big-endian UTF-16 closed by a two-byte zero, and the length is
// filled in once the size is known: "hi" gives 9 + 4 + 2 = 15.
Message Command(char16_t letter, const std::u16string& argument) {
    Message m = {0xB3, 0, 0, 'e', 'n', 'u', 0, uint8_t(letter >> 8), uint8_t(letter)};
    for (char16_t u : argument) m.push_back(uint8_t(u >> 8)), m.push_back(uint8_t(u));
    m.push_back(0), m.push_back(0);
    m[1] = uint8_t(m.size() >> 8), m[2] = uint8_t(m.size());
    return m;
}
// The message numbers of the 0xB2 answers, in order.
std::vector<int> Numbers(const std::vector<Message>& out) {
    // The number is big-endian at offset 3, so 03 EB reads as 1003. Other message ids are passed
    // over.
    std::vector<int> n;
    for (const Message& m : out)
        if (m.size() >= 5 && m[0] == 0xB2) n.push_back(m[3] << 8 | m[4]);
    return n;
}

}  // namespace

TEST(ShardChat, AnswersEachClientMessageByItsLetter) {
    // One chat serves all the steps, so their order matters: the name must be accepted before the
    // conference steps, and the window closed before it is opened again.
    ShardChat chat;
    std::vector<std::string> log;
    struct Step {
        const char* what;
        Message in;
        std::vector<int> numbers;  // the first answers' numbers
    } steps[] = {
        {"an empty name asks for one", Open(u""), {1003}},
        {"a name opens the window and joins the lobby", Open(u"Ann"), {1005, 1000, 1000, 1008, 1009, 1006}},
        {"plain chat is echoed from the user", Command(u'a', u"hi"), {38}},
        {"a wrong password is refused", Command(u'b', u"\"Secret\" guess"), {4}},
        {"the right one joins", Command(u'b', u"\"Secret\" sesame"), {1008, 1009, 1006}},
        {"a new conference", Command(u'c', u"Den{key}"), {1000, 1008, 1009}},
        {"close", Command(u'a', u"close"), {1004}},
        {"a second open", Command(u'a', u"reopen"), {1005}},
        {"leaving", Command(u'X', u""), {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<Message> out;
        ASSERT_TRUE(chat.Receive(s.in.data(), s.in.size(), 0, out, log));
        const std::vector<int> got = Numbers(out);
        // Checked first because the next line copies that many numbers from the front. Only this
        // prefix is compared, so further answers are allowed, and the empty list for leaving asks
        // only that the message is accepted.
        ASSERT_GE(got.size(), s.numbers.size());
        EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + long(s.numbers.size())), s.numbers);
    }
    EXPECT_EQ(chat.name(), u"Ann");
    // Just the final step counts as leaving; closing and reopening the window earlier does not.
    EXPECT_EQ(chat.leaves(), 1);
}

TEST(ShardChat, TheAlertWaitsAndTheHostileSetFramesItsLengths) {
    ShardChat chat;
    std::vector<std::string> log;
    // Never cleared, so the final comparison also shows that the alert came once. Received at
    // 1000, it is due 1500 later: nothing at 2499, sent at 2500.
    std::vector<Message> out;
    const Message alert = Command(u'a', u"alert");
    ASSERT_TRUE(chat.Receive(alert.data(), alert.size(), 1000, out, log));
    EXPECT_TRUE(out.empty());
    chat.Tick(2499, out, log);
    EXPECT_TRUE(out.empty());
    chat.Tick(2500, out, log);
    EXPECT_EQ(Numbers(out), std::vector<int>{39});

    for (const Message& m : ShardChat::HostileMessages()) {
        ASSERT_GE(m.size(), 3u);
        EXPECT_EQ(size_t(m[1] << 8 | m[2]), m.size());
    }
}
