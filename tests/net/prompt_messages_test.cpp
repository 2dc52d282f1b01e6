// The prompt handlers: what makes a prompt pending, and a message too short to say which.
#include "net/prompt_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/client_sock.h"
#include "support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

// id, length, serial 0x40000001, prompt id 7, type 0, then the given tail.
Bytes Prompt(uint8_t id, const Bytes& tail) {
    Bytes m = {id, 0, 0, 0x40, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 0};
    for (uint8_t b : tail) m.push_back(b);
    m[2] = uint8_t(m.size());
    return m;
}

TEST(PromptMessages, ASoundPromptIsPendingAndAShortOneIsSkipped) {
    struct Case {
        Bytes message;
        PendingPrompt before, after;
        bool logged;
    };
    const PendingPrompt none{}, unicodeLeft{false, true, 0, 0};
    const Case cases[] = {
        {Prompt(0x9A, {0}), none, {true, false, 0x40000001, 7}, false},
        // A prompt replaces the pending one with its own kind: after an unanswered 0xC2, a 0x9A
        // is answered as 0x9A.
        {Prompt(0x9A, {0}), unicodeLeft, {true, false, 0x40000001, 7}, false},
        {Prompt(0x9A, {}), none, {true, false, 0x40000001, 7}, false},  // 15 bytes: no text at all
        {Prompt(0xC2, {'e', 'n', 'u', 0}), none, {true, true, 0x40000001, 7}, false},
        {Bytes{0x9A, 0, 8, 0x40, 0, 0, 1, 0}, none, none, true},  // the prompt id is cut off
        {Bytes{0x9A, 0, 14, 0x40, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0}, none, none, true},  // the type is cut
        {Prompt(0xC2, {'e', 'n', 'u'}), none, none, true},  // the language is cut: 18 bytes
        {Bytes{0xC2, 0, 3}, none, none, true},
    };
    CClientSock sock;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.message[0]) * 1000 + int(c.message.size()));
        g_prompt = c.before;
        const MessageView view{c.message.data(), c.message.size()};
        const std::string log = mvtest::LogDuring([&] {
            if (c.message[0] == 0x9A)
                PacketManager::handleAsciiPrompt(view, sock);
            else
                PacketManager::handleUnicodePrompt(view, sock);
        });
        EXPECT_EQ(g_prompt.pending, c.after.pending);
        EXPECT_EQ(g_prompt.unicode, c.after.unicode);
        EXPECT_EQ(g_prompt.serial, c.after.serial);
        EXPECT_EQ(g_prompt.id, c.after.id);
        EXPECT_EQ(log.find("too short") != std::string::npos, c.logged) << log;
    }
    g_prompt = {};
}

}  // namespace
