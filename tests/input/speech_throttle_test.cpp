#include "input/speech_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/config.h"
#include "input/speech_out.h"
#include "net/client_sock.h"
#include "support/screen_messages.h"
#include "support/test_env.h"
#include "world/draw_item.h"
#include "world/mobile.h"

// With SpamLimit 30: a 40-character line is sent, the next is queued with a "0 seconds" notice,
// and the tick sends it once more than 10 characters have drained.
TEST(SpeechThrottle, QueuesWhileSpentAndSendsInOrderAsTheBudgetDrains) {
    mvtest::ScopedScreenMessages screenLines;
    mvtest::ScopedSteppedClock sc;
    g_settings.SpamLimit = 30;
    ResetSpeechThrottle();
    InstallSpeechOut();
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
    ASSERT_EQ(screenLines.lines.size(), 2u);  // one notice per queued line, a system line each
    for (const auto& line : screenLines.lines) {
        EXPECT_EQ(line.hue, 0);
        EXPECT_EQ(line.font, 3);
        EXPECT_EQ(line.text, "[Spam detected, speech queued for 0 seconds]");
    }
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
    InstallSpeechOut();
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

// A command scroll: its text and type by kind, number and target; every kind that waits for a
// target ends target mode again, picked or cancelled.
TEST(SpeechThrottle, ScrollCommandsByKindNumberAndTarget) {
    struct Recorder : CommandOutput {
        std::vector<std::pair<int, std::string>> sent;
        int targeting = 0;  // begun minus ended
        void sendTextCommand(int type, const char* text) override { sent.emplace_back(type, text); }
        void beginTarget() override { ++targeting; }
        void endTarget() override { --targeting; }
    } out;
    SetCommandOutput(&out);
    struct Releaser {
        void operator()(CDrawItem* d) const { d->Release(); }
    };
    std::unique_ptr<CDrawItem, Releaser> place(new CDrawItem);
    place->locX = 1000, place->locY = 2000, place->z = 5;
    std::unique_ptr<CMobile, Releaser> mobile(new CMobile(0x00001234, 400, 0));
    enum Pick { None, Place, Mobile, Now };
    struct Case {
        const char* name;
        int kind, number;
        Pick pick;
        std::vector<std::pair<int, std::string>> sent;
    };
    const Case cases[] = {
        {"bow", kCommandImmediate, 3, Now, {{47, "3"}}},
        {"bow", kCommandImmediate, 0, Now, {{39, "bow"}}},
        {"mark", kCommandLocation, 5, Place, {{47, "5 1000 2000 5"}}},
        {"mark", kCommandLocation, 0, Place, {{39, "mark 1000 2000 5"}}},
        {"mark", kCommandLocation, 5, None, {}},  // cancelled
        {"heal", kCommandMobile, 7, Mobile, {{47, "7 4660"}}},
        {"heal", kCommandMobile, 0, Mobile, {{39, "heal 4660"}}},
        {"heal", kCommandMobile, 7, Place, {}},  // not a mobile: cancelled
        {"heal", 3, 7, Now, {}},  // no such kind
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.kind) + " " + std::to_string(c.number));
        out.sent.clear();
        BeginCommandTarget(c.name, c.kind, c.number);
        if (c.pick != Now) {
            EXPECT_EQ(out.targeting, 1);
            OnCommandTarget(c.pick == Place ? place.get() : c.pick == Mobile ? mobile.get() : nullptr);
        }
        EXPECT_EQ(out.sent, c.sent);
        EXPECT_EQ(out.targeting, 0);
    }
    SetCommandOutput(nullptr);
}

// Lines queued at log-out are never spoken by the next character.
TEST(SpeechThrottle, EmptyingTheQueueLogsWhatItDrops) {
    mvtest::ScopedSteppedClock sc;
    g_settings.SpamLimit = 30;
    ResetSpeechThrottle();
    SetSpeechOutput(nullptr);
    AddSpeechCost(40);
    QueueSpeech("one", 4, 0);
    QueueUnicodeSpeech(u"two", 0);
    const std::string log = mvtest::LogDuring([] { EmptySpeechQueue("log-out"); });
    EXPECT_NE(log.find("2 queued line(s) dropped (log-out)"), std::string::npos) << log;
    EXPECT_EQ(SpeechQueueLength(), 0u);
    EXPECT_TRUE(mvtest::LogDuring([] { EmptySpeechQueue("again"); }).empty());
}
