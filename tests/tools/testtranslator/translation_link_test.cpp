// The translation link against the stand-in server in this process: both ends are polled on the
// test's thread, the link's connect runs on a stepped clock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/files/file_manager.h"
#include "core/text/language_manager.h"
#include "net/translation_link.h"
#include "net/translation_sock.h"
#include "platform/process.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "testtranslator/test_translator.h"

namespace LTS = LanguageTranslationServer;
using testtranslator::Mode;
using testtranslator::TestTranslator;

namespace {

struct Got {
    uint32_t value = 0;
    std::u16string text;
};
std::vector<Got> g_got;
void Record(void*, uint32_t value, const char16_t*, const char16_t* text) { g_got.push_back({value, text}); }

// The requesters a callback may still reach, by token (as a window is found by its handle id).
std::set<uint32_t> g_liveRequesters;
std::vector<uint32_t> g_shownIn;
void ShowInRequester(void*, uint32_t token, const char16_t*, const char16_t*) {
    if (g_liveRequesters.count(token)) g_shownIn.push_back(token);
}

constexpr uint32_t Word(char third, uint32_t id) { return static_cast<uint32_t>(third) << 16 | id; }

// The launch that starts the test's stand-in (without the lock: a server this client starts holds
// none yet) on the port of its "-p=" argument, in this process.
TestTranslator* g_standIn = nullptr;
Mode g_standInMode = Mode::Normal;
int StartStandIn(const std::vector<std::string>& argv, const std::string&) {
    uint16_t port = 0;
    for (const std::string& a : argv)
        if (a.rfind("-p=", 0) == 0) port = static_cast<uint16_t>(std::stoi(a.substr(3)));
    if (!g_standIn || !g_standIn->start({port, g_standInMode, false})) return -1;
    return 0x7FFFFFF0;  // no child of ours: the shutdown ends nothing
}

// A loopback port that nobody listens on now.
uint16_t FreePort() {
    platform::TcpListener probe;
    if (!probe.listen({platform::kLoopback, 0})) return 0;
    return probe.port();
}

class TranslationLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.ok());
        FileManager::startup();
        LanguageManager::startup();
        LanguageManager::setUserLanguageCodeString("enu");
        LTS::reset();
        g_got.clear();
    }
    void TearDown() override {
        LTS::shutdown();
        LTS::SetTransport(nullptr);
        LTS::reset();
        LanguageManager::shutdown();
        FileManager::shutdown();
    }
    LTS::Settings LinkSettings(uint16_t port, const std::string& program = "/bin/true") const {
        LTS::Settings s;
        s.enabled = true;
        s.port = port;
        s.program = program;
        s.folder = install_.dir();
        return s;
    }
    // The link installed on a free port, its launch starting the stand-in there.
    void Connect(Mode mode) {
        g_standIn = server_.get();
        g_standInMode = mode;
        LTS::SetServerLauncher(&StartStandIn);
        LTS::install(LinkSettings(FreePort()));
        LTS::SetServerLauncher(nullptr);
        g_standIn = nullptr;
        ASSERT_TRUE(LTS::isConnected()) << server_->error();
    }
    int32_t Ask(const char* language, const char16_t* text, uint32_t value = 7,
                LTS::Callback callback = &Record) {
        if (!LTS::setTargetLanguageCode(language)) return -1;
        return LTS::requestTranslation(nullptr, text, callback, nullptr, value);
    }
    // Polls both ends until the condition holds (loopback bytes are there once written, but the
    // kernel may take a moment under load); false when it never did.
    template <typename F>
    bool PumpUntil(F done) {
        for (int i = 0; i < 200000; ++i) {
            server_->poll();
            LTS::Packet::update();
            if (done()) return true;
        }
        return false;
    }
    void PumpOnce() {
        server_->poll();
        LTS::Packet::update();
    }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedInstall install_;
    std::unique_ptr<TestTranslator> server_ = std::make_unique<TestTranslator>();
};

// The user's own language under another case sends nothing; another language goes out with both
// language words and comes back to the requester with its value.
TEST_F(TranslationLinkTest, OnlyAnotherLanguageIsSentAndAnswered) {
    Connect(Mode::Normal);
    for (const char* same : {"ENU", "enu", "EnG"}) {
        SCOPED_TRACE(same);
        EXPECT_EQ(Ask(same, u"hello"), -1);
    }
    const int32_t id = Ask("deu", u"guten tag", 42);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(PumpUntil([] { return !g_got.empty(); }));
    ASSERT_EQ(server_->requests().size(), 1u);
    const testtranslator::SeenRequest& seen = server_->requests()[0];
    EXPECT_EQ(seen.id, id);
    EXPECT_EQ(seen.target, Word('u', 100));
    EXPECT_EQ(seen.user, Word('u', 101));
    EXPECT_EQ(seen.text, u"guten tag");
    ASSERT_EQ(g_got.size(), 1u);
    EXPECT_EQ(g_got[0].value, 42u);
    EXPECT_EQ(g_got[0].text, u"[deu] guten tag");
}

// A server already running under its lock: nothing is started, nothing connects, and every
// request is refused (its text shows as it came) and never reaches a server.
TEST_F(TranslationLinkTest, HeldServerLockStartsNothingAndSendsNothing) {
    ASSERT_TRUE(server_->start({0, Mode::Normal, true})) << server_->error();
    const int children = platform::UnreapedChildren();
    LTS::install(LinkSettings(server_->port()));
    EXPECT_TRUE(LTS::isInstalled());
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_EQ(LTS::serverProcess(), -1);
    EXPECT_EQ(platform::UnreapedChildren(), children);
    EXPECT_EQ(Ask("deu", u"guten tag"), -1);
    for (int i = 0; i < 100; ++i) PumpOnce();
    EXPECT_FALSE(server_->clientConnected());
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_TRUE(g_got.empty());
}

// The stream is framed by the zero unit: a reply in three writes is one reply; a second reply
// for one id replaces the first and calls again after the log line; a reply for an id never
// asked for is dropped and the next one still found.
TEST_F(TranslationLinkTest, RepliesAreFramedByTheirZeroUnit) {
    {
        SCOPED_TRACE("split");
        Connect(Mode::Split);
        ASSERT_GT(Ask("deu", u"guten tag"), 0);
        PumpOnce();
        PumpOnce();
        EXPECT_TRUE(g_got.empty());  // two of the three writes: nothing whole yet
        ASSERT_TRUE(PumpUntil([] { return !g_got.empty(); }));
        for (int i = 0; i < 10; ++i) PumpOnce();
        ASSERT_EQ(g_got.size(), 1u);
        EXPECT_EQ(g_got[0].text, u"[deu] guten tag");
    }
    struct Case {
        Mode mode;
        std::vector<std::u16string> shown;
        bool loggedAgain;
    };
    const Case cases[] = {
        {Mode::Duplicate, {u"[deu] hallo", u"[deu] hallo (again)"}, true},
        {Mode::UnknownId, {u"[deu] hallo"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        LTS::shutdown();
        server_ = std::make_unique<TestTranslator>();
        g_got.clear();
        Connect(c.mode);
        const std::string log = mvtest::LogDuring([&] {
            ASSERT_GT(Ask("deu", u"hallo"), 0);
            ASSERT_TRUE(PumpUntil([&] { return g_got.size() >= c.shown.size(); }));
            for (int i = 0; i < 10; ++i) PumpOnce();
        });
        std::vector<std::u16string> shown;
        for (const Got& g : g_got) shown.push_back(g.text);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(log.find("Packet already translated!") != std::string::npos, c.loggedAgain);
    }
}

// A reply longer than 1024 bytes is cut there and its rest skipped up to its zero unit, which
// comes in a later receive; the reply after it is read whole.
TEST_F(TranslationLinkTest, OverlongReplyIsCutAndItsRestSkipped) {
    Connect(Mode::Overlong);
    const std::string log = mvtest::LogDuring([&] {
        ASSERT_GT(Ask("deu", u"hallo"), 0);
        ASSERT_TRUE(PumpUntil([] { return g_got.size() >= 2; }));
    });
    const size_t keptUnits = (LTS::ReplyFramer::kMaxReplyBytes - LTS::ReplyFramer::kHeaderBytes) / 2;
    EXPECT_EQ(g_got[0].text, std::u16string(keptUnits, u'x'));
    EXPECT_EQ(g_got[1].text, u"[deu] hallo");
    EXPECT_NE(log.find("was cut"), std::string::npos);
}

// A reply that comes after its requester has gone reaches the callback only as the token the
// request was made with; after a shutdown it reaches nothing at all.
TEST_F(TranslationLinkTest, LateReplyAfterTheRequesterIsGone) {
    Connect(Mode::Late);
    g_liveRequesters = {1, 2};
    g_shownIn.clear();
    ASSERT_GT(Ask("deu", u"eins", 1, &ShowInRequester), 0);
    ASSERT_GT(Ask("deu", u"zwei", 2, &ShowInRequester), 0);
    ASSERT_TRUE(PumpUntil([&] { return server_->requests().size() == 2; }));
    g_liveRequesters.erase(1);  // its window closed
    server_->release();
    ASSERT_TRUE(PumpUntil([] { return g_shownIn.size() == 1; }));
    EXPECT_EQ(g_shownIn, std::vector<uint32_t>{2});

    // The link shut down while a reply is held: nothing is called when it would have come.
    ASSERT_GT(Ask("deu", u"drei", 2, &ShowInRequester), 0);
    ASSERT_TRUE(PumpUntil([&] { return server_->requests().size() == 3; }));
    LTS::shutdown();
    server_->release();
    for (int i = 0; i < 100; ++i) PumpOnce();
    EXPECT_EQ(g_shownIn.size(), 1u);
    g_liveRequesters.clear();
}

// A server that goes away: the poll sees the link closed (logged), and from then on requests
// are refused, so the text shows untranslated; a reply that was pending calls nothing.
TEST_F(TranslationLinkTest, ServerGoneRefusesTheNextRequests) {
    Connect(Mode::Silent);
    ASSERT_GT(Ask("deu", u"hallo"), 0);
    ASSERT_TRUE(PumpUntil([&] { return server_->requests().size() == 1; }));
    server_.reset();
    const std::string log = mvtest::LogDuring([] {
        for (int i = 0; i < 200000 && LTS::isConnected(); ++i) LTS::Packet::update();
    });
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_NE(log.find("the link to the translation server is gone"), std::string::npos);
    EXPECT_EQ(Ask("deu", u"noch einmal"), -1);
    EXPECT_TRUE(g_got.empty());
    server_ = std::make_unique<TestTranslator>();  // for the tear-down
}

// The program is started with the port and the install folder; while it runs without listening
// the connect gives up after the limit on the program's clock, and a request is then refused
// (shown untranslated).
TEST_F(TranslationLinkTest, StartsTheProgramAndGivesUpConnectingAfterTheLimit) {
    const uint16_t port = FreePort();
    const std::string dir = mvtest::MakeTempDir("launch");
    const std::string script = dir + "/server.sh";
    ASSERT_TRUE(mvtest::WriteFile(script, "#!/bin/sh\necho \"$@\" > " + dir + "/args\nexec sleep 60\n"));
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    const uint32_t before = clock_.clock.TickCount();
    const std::string log = mvtest::LogDuring([&] { LTS::install(LinkSettings(port, script)); });
    const uint32_t spent = clock_.clock.TickCount() - before;
    EXPECT_GE(spent, LTS::kConnectLimitMs);
    EXPECT_LT(spent, LTS::kConnectLimitMs + 100);
    EXPECT_NE(log.find("no connection to the translation server"), std::string::npos);
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_EQ(Ask("deu", u"hallo"), -1);
    ASSERT_GT(LTS::serverProcess(), 0);
    for (int i = 0; i < 500 && mvtest::ReadFile(dir + "/args").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(mvtest::ReadFile(dir + "/args"), "-p=" + std::to_string(port) + " -d=" + install_.dir() + "\n");
    LTS::shutdown();  // ends and collects the child it started
    EXPECT_EQ(LTS::serverProcess(), -1);
}

// A started program that ends without listening ends the tries at once, with its own line.
TEST_F(TranslationLinkTest, AProgramThatEndsWithoutListeningEndsTheTries) {
    const uint16_t port = FreePort();
    LTS::SetServerLauncher([](const std::vector<std::string>& argv, const std::string& folder) {
        const platform::LaunchResult launched = platform::LaunchProcess({"/bin/true"}, folder);
        (void)argv;
        if (launched.pid > 0) platform::WaitUntilEnded(launched.pid);
        return launched.pid;
    });
    const uint32_t before = clock_.clock.TickCount();
    const std::string log = mvtest::LogDuring([&] { LTS::install(LinkSettings(port)); });
    LTS::SetServerLauncher(nullptr);
    EXPECT_LT(clock_.clock.TickCount() - before, 200u);
    EXPECT_NE(log.find("the translation server ended before it took a connection"), std::string::npos) << log;
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_EQ(Ask("deu", u"hallo"), -1);
}

// Another program listening on the port before the launch: nothing is started and nothing
// connects, so it never sees a line; requests are refused and the text shows untranslated.
TEST_F(TranslationLinkTest, AnotherListenerOnThePortGetsNoConnection) {
    platform::TcpListener other;
    ASSERT_TRUE(other.listen({platform::kLoopback, 0}));
    const int children = platform::UnreapedChildren();
    const std::string log = mvtest::LogDuring([&] { LTS::install(LinkSettings(other.port())); });
    EXPECT_TRUE(LTS::isInstalled());
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_EQ(LTS::serverProcess(), -1);
    EXPECT_EQ(platform::UnreapedChildren(), children);
    EXPECT_FALSE(other.accept(0).isOpen());
    EXPECT_EQ(Ask("deu", u"hallo"), -1);
    EXPECT_NE(log.find("another program listens on port " + std::to_string(other.port())), std::string::npos) << log;
}

// The program and its "-d=" folder are the install folder's, wherever the client was started from.
TEST_F(TranslationLinkTest, TheProgramIsTakenInTheInstallFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(mvtest::MakeTempDir("elsewhere"));
    const LTS::Settings s = LTS::SettingsFromConfig();
    std::filesystem::current_path(before);
    EXPECT_EQ(s.folder, install_.dir());
}

// Requests that get no reply go back to their requester once: the oldest when newer ones push it
// out of the bounded list, the rest after the time limit; a reply after that calls nothing.
TEST_F(TranslationLinkTest, UnansweredRequestsAreGivenUpOnce) {
    struct Taker : LTS::Transport {
        bool send(int32_t, const char*, const char*, const char16_t*) override { return true; }
    } taker;
    LTS::SetTransport(&taker);
    static std::vector<int32_t> givenUp;
    givenUp.clear();
    const LTS::Expiry expiry = [](int32_t id, void*, uint32_t) { givenUp.push_back(id); };
    ASSERT_TRUE(LTS::setTargetLanguageCode("deu"));
    std::vector<int32_t> ids;
    for (int i = 0; i < 257; ++i) ids.push_back(LTS::requestTranslation(nullptr, u"hallo", &Record, nullptr, 1, expiry));
    EXPECT_EQ(givenUp, std::vector<int32_t>{ids[0]});
    clock_.clock.Advance(LTS::kReplyLimitMs - 1);
    LTS::deliverReply(ids[1], u"hello");
    LTS::Packet::update();
    EXPECT_EQ(givenUp.size(), 1u);
    clock_.clock.Advance(1);
    LTS::Packet::update();
    LTS::Packet::update();
    EXPECT_EQ(givenUp.size(), 256u);  // every one but the answered
    EXPECT_EQ(std::count(givenUp.begin(), givenUp.end(), ids[1]), 0);
    LTS::deliverReply(ids[2], u"too late");
    EXPECT_EQ(g_got.size(), 1u);
}

// Settings that start nothing: the link switched off, or an address other than 127.0.0.1 (logged).
TEST_F(TranslationLinkTest, OffOrRemoteAddressStartsNothing) {
    const int children = platform::UnreapedChildren();
    LTS::Settings off = LinkSettings(28888);
    off.enabled = false;
    LTS::install(off);
    EXPECT_FALSE(LTS::isInstalled());
    LTS::Settings remote = LinkSettings(28888);
    remote.address = 0x0A000002;
    const std::string log = mvtest::LogDuring([&] { LTS::install(remote); });
    EXPECT_NE(log.find("currently no support for translationServerIPAddress != 0x7f000001 (127.0.0.1)"),
              std::string::npos);
    EXPECT_EQ(LTS::translatorName(), "Tolkar");
    EXPECT_FALSE(LTS::isConnected());
    EXPECT_EQ(platform::UnreapedChildren(), children);
    EXPECT_EQ(Ask("deu", u"hallo"), -1);
}

}  // namespace
