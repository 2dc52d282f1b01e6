#include "input/speech_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bark_fonts.h"
#include "core/files/config.h"
#include "dialogs/text/text_manager.h"
#include "net/client_sock.h"
#include "support/test_env.h"

// With SpamLimit 30: a 40-character line is sent, the next is queued with a "0 seconds" notice,
// and the tick sends it once more than 10 characters have drained.
TEST(SpeechThrottle, QueuesWhileSpentAndSendsInOrderAsTheBudgetDrains) {
    mvtest::ScopedBlockFont barkFont;
    mvtest::ScopedSteppedClock sc;
    g_settings.SpamLimit = 30;
    ResetSpeechThrottle();
    TextManager::startup();
    g_clientSock = std::make_unique<CClientSock>();
    CClientSock& sock = *g_clientSock;

    std::string forty(40, 'a');
    SendSpeech(forty.c_str(), 41, 0);
    EXPECT_EQ(SpeechBudget(), 40);
    ASSERT_FALSE(sock.pendingSend().empty());
    EXPECT_EQ(sock.pendingSend()[0], 0x03);
    sock.clearPendingForTest();

    SendSpeech("second", 7, 0);
    SendSpeech("third", 6, 2);
    EXPECT_EQ(SpeechQueueLength(), 2u);
    ASSERT_NE(NewestSystemMessage(), nullptr);
    EXPECT_EQ(mvtest::NewestScreenText(), "[Spam detected, speech queued for 0 seconds]");
    EXPECT_TRUE(sock.pendingSend().empty());

    // 76 ms drains 2 characters at 30 a second; fractions are lost from tick to tick.
    sc.clock.Advance(76);
    DrainSpeechBudget(sc.clock.TickCount());
    EXPECT_EQ(SpeechBudget(), 38);
    sc.clock.Advance(400);  // 12 more: budget 26 < 30
    DrainSpeechBudget(sc.clock.TickCount());
    DrainSpeechQueue();
    // "second" is sent (budget 32), which spends the budget again: "third" waits.
    EXPECT_EQ(SpeechQueueLength(), 1u);
    ASSERT_GE(sock.pendingSend().size(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sock.pendingSend()[8])), "second");
    sock.clearPendingForTest();
    sc.clock.Advance(1000);
    DrainSpeechBudget(sc.clock.TickCount());
    DrainSpeechQueue();
    EXPECT_EQ(SpeechQueueLength(), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sock.pendingSend()[8])), "*third*");  // an emote
    g_clientSock = nullptr;
}

TEST(SpeechThrottle, ZeroSpamLimitStillSendsAndNeverDividesByZero) {
    mvtest::ScopedSteppedClock sc;
    g_settings.SpamLimit = 0;
    ResetSpeechThrottle();
    TextManager::startup();
    SendSpeech("hi", 3, 0);
    SendSpeech("again", 6, 0);
    EXPECT_EQ(SpeechQueueLength(), 1u);
}

// The throttle alone: without an output its queue waits (a queued line is never dropped) and
// the notice goes to the log; an installed output gets the lines in order and the notice.
TEST(SpeechThrottle, HandsQueuedLinesToTheInstalledOutput) {
    struct Recorder : SpeechOutput {
        std::vector<std::string> sent, notices;
        void sendQueued(const std::string& text, int, int) override {
            sent.push_back(text);
            AddSpeechCost(static_cast<int64_t>(text.size()));
        }
        void showNotice(const char* line) override { notices.push_back(line); }
    } recorder;
    mvtest::ScopedSteppedClock sc;
    g_settings.SpamLimit = 30;
    ResetSpeechThrottle();
    SetSpeechOutput(nullptr);
    AddSpeechCost(40);
    QueueSpeech("one", 0, 0);
    QueueSpeech("two", 0, 0);
    EXPECT_NE(mvtest::LogDuring([] { ReportSpeechQueued(); }).find("[Spam detected, speech queued for 0 seconds]"),
              std::string::npos);
    sc.clock.Advance(2000);
    DrainSpeechBudget(sc.clock.TickCount());
    DrainSpeechQueue();
    EXPECT_EQ(SpeechQueueLength(), 2u);

    SetSpeechOutput(&recorder);
    ReportSpeechQueued();
    EXPECT_EQ(recorder.notices, std::vector<std::string>{"[Spam detected, speech queued for 0 seconds]"});
    DrainSpeechQueue();
    EXPECT_EQ(recorder.sent, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(SpeechQueueLength(), 0u);
    SetSpeechOutput(nullptr);
}
