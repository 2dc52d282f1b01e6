// Typed speech on the wire: the exact bytes of 0xAD and of the prompt answers, and a queue of
// mixed 8-bit and UTF-16 lines sent in the order typed at their own costs.
#include "input/speech_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/player_data.h"
#include "core/files/config.h"
#include "core/text/language_manager.h"
#include "gumps/gump_manager.h"
#include "input/input_window.h"
#include "input/speech_throttle.h"
#include "net/client_sock.h"
#include "net/prompt_messages.h"
#include "support/screen_messages.h"
#include "support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

class SpeechOut : public ::testing::Test {
  protected:
    void SetUp() override {
        g_settings = Settings{};
        g_settings.SpamLimit = 30;
        g_playerSpeech = PlayerSpeech{};
        g_playerSpeech.speechHue = 0x0034, g_playerSpeech.speechFont = 3;
        g_playerSpeech.emoteHue = 0x0022, g_playerSpeech.emoteFont = 1;
        LanguageManager::setUserLanguageCodeString("enu");
        ResetSpeechThrottle();
        InstallSpeechOut();
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        g_prompt = {};
    }
    void TearDown() override {
        g_clientSock = nullptr;
        UninstallSpeechOut();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        g_prompt = {};
    }
    static Bytes Sent() {
        const auto p = g_clientSock->pendingSend();
        return Bytes(p.begin(), p.end());
    }
    // The messages in the pending bytes, cut by their length fields (all variable here).
    static std::vector<Bytes> Messages() {
        std::vector<Bytes> out;
        const Bytes b = Sent();
        for (size_t at = 0; at + 3 <= b.size();) {
            const size_t n = size_t(b[at + 1]) << 8 | b[at + 2];
            if (n < 3 || at + n > b.size()) break;
            out.emplace_back(b.begin() + ptrdiff_t(at), b.begin() + ptrdiff_t(at + n));
            at += n;
        }
        return out;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedScreenMessages screenLines_;  // the spam notices
};

TEST_F(SpeechOut, UnicodeSpeechBytes) {
    struct Case {
        std::u16string text;
        int type;
        Bytes bytes;
    };
    const Case cases[] = {
        // Trailing blanks cut; big-endian units with a zero unit; the speech hue and font.
        {u"h\u00FC  ", 0, {0xAD, 0, 18, 0, 0, 0x34, 0, 3, 'e', 'n', 'u', 0, 0, 'h', 0, 0xFC, 0, 0}},
        // An emote of one word: a star, the word, a star and the zero unit; emote hue and font.
        {u"waves", 2, {0xAD, 0,   28, 2,   0, 0x22, 0, 1,   'e', 'n', 'u', 0,   0, '*',
                       0,    'w', 0,  'a', 0, 'v',  0, 'e', 0,   's', 0,   '*', 0, 0}},
        {u"\u3042", 9, {0xAD, 0, 16, 9, 0, 0x34, 0, 3, 'e', 'n', 'u', 0, 0x30, 0x42, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_clientSock->clearPendingForTest();
        SendUnicodeSpeech(c.text.c_str(), c.type);
        EXPECT_EQ(Sent(), c.bytes);
    }
}

// 0xC2 carries the units in the client's own order (little-endian) without a terminator; 0x9A
// the text with every unit of 128 and above dropped, zero-terminated.
TEST_F(SpeechOut, PromptAnswerBytes) {
    CInputWindow line;
    const std::u16string typed = {u'o', 0x00E9, 0x4E00, u'k'};
    g_prompt = {true, true, 0x40000123, 77};
    line.sendPromptReply(1, typed.c_str());
    EXPECT_EQ(Sent(), (Bytes{0xC2, 0,   27,  0x40, 0, 0x01, 0x23, 0,    0, 0,    77,   0,   0, 0,
                             1,    'e', 'n', 'u',  0, 'o',  0,    0xE9, 0, 0x00, 0x4E, 'k', 0}));
    EXPECT_FALSE(g_prompt.pending);
    EXPECT_FALSE(g_prompt.unicode);

    g_clientSock->clearPendingForTest();
    g_prompt = {true, false, 0x40000123, 78};
    line.sendPromptReply(1, typed.c_str());
    EXPECT_EQ(Sent(), (Bytes{0x9A, 0, 18, 0x40, 0, 0x01, 0x23, 0, 0, 0, 78, 0, 0, 0, 1, 'o', 'k', 0}));
    EXPECT_FALSE(g_prompt.pending);
}

// A typed 8-bit line goes out with its runs of spaces made one (an emote's stars around that),
// while the budget is charged the length as typed.
TEST_F(SpeechOut, TypedLinesLoseTheirRunsOfSpaces) {
    const struct {
        const char* typed;
        int type;
        const char* sent;
    } cases[] = {
        {"a   b", 0, "a b"},
        {"  two  runs  ", 9, " two runs "},
        {"wave  hand", 2, "*wave hand*"},
        {"x", 0, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetSpeechThrottle();
        g_clientSock->clearPendingForTest();
        const std::string typed = c.typed;
        SendSpeech(typed.c_str(), int(typed.size()) + 1, c.type);
        const std::vector<Bytes> sent = Messages();
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_GT(sent[0].size(), 8u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[0][8])), c.sent);
        EXPECT_EQ(SpeechBudget(), int64_t(typed.size()));
        EXPECT_EQ(typed, c.typed);  // the caller's text is left as it was
    }
}

TEST(CollapseSpaces, RunsBecomeOneSpaceAndNothingIsTrimmed) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {" ", " "},
        {"  ", " "},
        {"a", "a"},
        {"a  b", "a b"},
        {"   hello    there  ", " hello there "},
        {"no runs", "no runs"},
    };
    for (auto [in, out] : cases) {
        std::string s = in;
        CollapseSpaces(s.data());
        EXPECT_EQ(std::string(s.c_str()), out) << '"' << in << '"';
    }
}

// 8-bit and UTF-16 lines share one queue: sent in the order typed, an 8-bit line costing its
// bytes before the emote stars, a UTF-16 line its units; the notice counts both.
TEST_F(SpeechOut, MixedQueueKeepsOrderAndCosts) {
    SendSpeech("abcde", 6, 2);  // "*abcde*" goes out, costing 5
    EXPECT_EQ(SpeechBudget(), 5);
    AddSpeechCost(25);  // at the limit: everything else waits
    g_clientSock->clearPendingForTest();
    SendSpeech("one", 4, 0);
    UnicodeSpeechInput(u"tw\u00F6", 0);
    SendSpeech("three", 6, 0);
    EXPECT_EQ(SpeechQueueLength(), 3u);
    EXPECT_TRUE(Sent().empty());
    // The third notice: (30 + 3 + 3 - 30) / 30 = 0 seconds; with a longer queue it grows.
    EXPECT_EQ(screenLines_.Newest(), "[Spam detected, speech queued for 0 seconds]");
    AddSpeechCost(60);
    ReportSpeechQueued();
    EXPECT_EQ(screenLines_.Newest(), "[Spam detected, speech queued for 2 seconds]");  // 101-30 / 30

    clock_.clock.Advance(100000);
    DrainSpeechBudget(clock_.clock.TickCount());
    DrainSpeechQueue();
    const std::vector<Bytes> sent = Messages();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0][0], 0x03);
    EXPECT_EQ(sent[1][0], 0xAD);
    EXPECT_EQ(sent[2][0], 0x03);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent[2][8])), "three");
    EXPECT_EQ(SpeechBudget(), 3 + 3 + 5);
}

}  // namespace
