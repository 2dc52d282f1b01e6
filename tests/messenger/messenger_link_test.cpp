// The link to the messenger: framing, command bytes, the launch and its token, reconnecting,
// greeting cards and the line handler, with the stand-in messenger in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/files/config.h"
#include "core/files/file_manager.h"
#include "gumps/gump_manager.h"
#include "login/login_state.h"
#include "messenger/link_lines.h"
#include "messenger/messenger_lines.h"
#include "messenger/messenger_store.h"
#include "net/gms_sock.h"
#include "platform/process.h"
#include "platform/tcp_socket.h"
#include "support/forged_install.h"
#include "support/forged_art.h"
#include "support/screen_messages.h"
#include "support/test_env.h"
#include "testmessenger/test_messenger.h"
#include "world/mobile.h"

namespace {

class RecordingSink : public MessengerSink {
  public:
    void HandleLine(const std::u16string& line) override { lines.push_back(line); }
    std::string AccountName() override { return "demo"; }
    std::string AccountPassword() override { return "pass word"; }
    std::vector<std::u16string> lines;
};

class FakeLauncher : public MessengerLauncher {
  public:
    int Launch(const MessengerLaunch& l) override {
        launches.push_back(l);
        if (messenger) {
            const size_t nl = l.input.find('\n');
            messenger->setLaunch(l.input.substr(0, nl), l.input.substr(nl + 1, l.input.size() - nl - 2));
        }
        return fail ? -1 : 100 + static_cast<int>(launches.size());
    }
    void End(int pid) override { ended.push_back(pid); }
    bool Ended(int pid, int& status) override {
        ++endAsked;
        if (pid != exited) return false;
        status = exitStatus;
        return true;
    }
    std::vector<MessengerLaunch> launches;
    std::vector<int> ended;
    int exited = -1;  // the program that has ended by itself
    int exitStatus = 0;
    int endAsked = 0;
    bool fail = false;
    testmessenger::TestMessenger* messenger = nullptr;
};

std::vector<uint8_t> Bytes(const std::u16string& s, bool terminated = true) {
    return testmessenger::LineCodec::Encode(s, terminated);
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class MessengerLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_settings = Settings{};
        SetMessengerSink(&sink_);
        SetMessengerLauncher(&launcher_);
    }
    void TearDown() override {
        SetMessengerSink(nullptr);
        SetMessengerLauncher(nullptr);
        g_clientSock.reset();
        g_settings = Settings{};
    }
    void Feed(const std::vector<uint8_t>& b) { g_gmsSock->receiveForTest(b.data(), b.size()); }

    mvtest::ScopedSteppedClock clock_;
    mvtest::ScopedLink link_;
    RecordingSink sink_;
    FakeLauncher launcher_;
};

// Lines are cut at zero units, in order; half a line waits; an odd byte waits; several zero units
// end one line; a line over 60,000 bytes is cut there.
TEST_F(MessengerLinkTest, FramingOfReceivedLines) {
    Feed(Bytes(u"/s one") + std::vector<uint8_t>{'/', 0, 'b', 0, 0, 0, 0, 0});
    EXPECT_EQ(sink_.lines, (std::vector<std::u16string>{u"/s one", u"/b"}));
    std::vector<uint8_t> half = Bytes(u"/m half and rest");
    Feed({half.begin(), half.begin() + 7});
    EXPECT_EQ(sink_.lines.size(), 2u);
    Feed({half.begin() + 7, half.end()});
    ASSERT_EQ(sink_.lines.size(), 3u);
    EXPECT_EQ(sink_.lines[2], u"/m half and rest");
    Feed({'x'});
    EXPECT_EQ(g_gmsSock->receivedCount(), 1u);
    Feed({0, 0, 0});  // "x\0" is a unit, then "\0\0" ends the line
    EXPECT_EQ(sink_.lines.size(), 4u);
    sink_.lines.clear();
    Feed(Bytes(std::u16string(31000, u'L')));
    ASSERT_EQ(sink_.lines.size(), 1u);
    EXPECT_EQ(sink_.lines[0].size() * 2, MessengerLink::kMaxLineBytes);
}

// A line longer than the buffer is cut at 60,000 bytes and the rest of it skipped up to its zero
// unit; the link stays up and the lines after it are taken, however the bytes are split.
TEST_F(MessengerLinkTest, ALineLongerThanTheBufferIsCutAndTheLinkKept) {
    const std::vector<uint8_t> stream = Bytes(std::u16string(40000, u'U')) + Bytes(u"/b after") +
                                        Bytes(std::u16string(32768, u'V'), false) + Bytes(u"W") + Bytes(u"/s end");
    for (const size_t chunk : {stream.size(), size_t(65536), size_t(4097)}) {
        SCOPED_TRACE(chunk);
        link_.Clear();
        sink_.lines.clear();
        MessengerLink::state().listStatus = MessengerLink::kListReceived;
        for (size_t at = 0; at < stream.size(); at += chunk)
            Feed({stream.begin() + static_cast<std::ptrdiff_t>(at),
                  stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + chunk))});
        ASSERT_EQ(sink_.lines.size(), 4u);
        EXPECT_EQ(sink_.lines[0], std::u16string(MessengerLink::kMaxLineBytes / 2, u'U'));
        EXPECT_EQ(sink_.lines[1], u"/b after");
        EXPECT_EQ(sink_.lines[2], std::u16string(MessengerLink::kMaxLineBytes / 2, u'V'));
        EXPECT_EQ(sink_.lines[3], u"/s end");
        EXPECT_EQ(g_gmsSock->receivedCount(), 0u);
        EXPECT_EQ(MessengerLink::state().listStatus, MessengerLink::kListReceived);  // not lost
    }
}

// Until the token came, lines are dropped and nothing is sent; the token itself is not a line.
TEST_F(MessengerLinkTest, LinesBeforeTheTokenAreDropped) {
    g_gmsSock->expectToken("0123456789abcdef0123456789abcdef");
    std::vector<uint8_t> burst;
    for (int i = 0; i < 100; ++i) burst = burst + Bytes(u"/i 1 Rogue");
    const std::string log = mvtest::LogDuring([&] { Feed(burst + Bytes(u"0123456789abcdef0123456789abcdeX")); });
    EXPECT_TRUE(sink_.lines.empty());
    size_t warnings = 0;
    for (size_t at = 0; (at = log.find("before the messenger's token", at)) != std::string::npos; ++at) ++warnings;
    EXPECT_EQ(warnings, 1u);  // one for the connection, not one a line
    EXPECT_FALSE(g_gmsSock->tokenSeen());
    Feed(Bytes(u"0123456789abcdef0123456789abcdef") + Bytes(u"/s list"));
    EXPECT_TRUE(g_gmsSock->tokenSeen());
    EXPECT_EQ(sink_.lines, (std::vector<std::u16string>{u"/s list"}));
}

// Every command's line; the bytes go little-endian with a zero unit.
TEST_F(MessengerLinkTest, CommandLines) {
    struct Case {
        int32_t command;
        const char16_t* line;
    };
    const Case cases[] = {
        {1, u"/g A\r\n"},  {2, u"/b A\r\n"},  {3, u"/a A\r\n"},  {4, u"/d A\r\n"},  {5, u"/v A\r\n"},
        {6, u"/r A\r\n"},  {7, u"/x\r\nA\r\n"}, {8, u"/o A\r\n"}, {9, u"/s A\r\n"},  {10, u"/i A\r\n"},
        {11, u"/e A\r\n"}, {12, u"/m A\r\n"}, {13, u"/y \r\n"},  {14, u"/j A\r\n"}, {15, u"/q A\r\n"},
        {0, u"ECHO: A\r\n"}, {99, u"ECHO: A\r\n"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        PacketManager::formatMessengerCommand(out, c.command, u"A");
        EXPECT_EQ(out, c.line) << c.command;
    }
    EXPECT_EQ(MessengerLink::state().listStatus, MessengerLink::kListWaiting);  // command 9
    PacketManager::sendMessengerCommand(12, u"\u00e9\u4e2d");
    const std::vector<uint8_t> want = {'/', 0, 'm', 0, ' ', 0, 0xe9, 0, 0x2d, 0x4e, '\r', 0, '\n', 0, 0, 0};
    ASSERT_EQ(g_gmsSock->pendingCount(), want.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), g_gmsSock->pendingBytes()));
    g_gmsSock.reset();
    EXPECT_EQ(PacketManager::sendMessengerCommand(12, u"x"), 0);  // no link: nothing
}

TEST(MessengerLanguage, NumbersByTheFirstThreeLetters) {
    const std::pair<const char*, int32_t> cases[] = {{"enu", 8818}, {"JPN", 8870}, {"deu", 8871}, {"fra", 8872},
                                                      {"kor", 8873}, {"esp", 8818}, {"", 8818}};
    for (const auto& [code, number] : cases) EXPECT_EQ(MessengerLink::LanguageNumber(code), number) << code;
}

// The launch: an argument vector without the password, password and token on standard input,
// states 0, 1 and 4, the book and the list asked for with the account name.
TEST_F(MessengerLinkTest, LaunchArgumentsStatesAndInput) {
    EXPECT_FALSE(LaunchMessenger(5300));  // no user id yet
    EXPECT_EQ(MessengerLink::state().linkState, MessengerLink::kIdle);
    EXPECT_TRUE(launcher_.launches.empty());

    g_settings.MessengerProgram = "/opt/stand-in";
    g_settings.MessengerHost = "mail.test";
    g_settings.MVMessengerPing = false;
    MessengerUserId() = 42;
    EXPECT_TRUE(LaunchMessenger(5311));
    ASSERT_EQ(launcher_.launches.size(), 1u);
    const MessengerLaunch& l = launcher_.launches[0];
    EXPECT_EQ(l.argv, (std::vector<std::string>{"/opt/stand-in", "-U:42@mail.test", "-O:5311", "-D:8818", "-Q:"}));
    for (const std::string& a : l.argv) EXPECT_EQ(a.find("pass"), std::string::npos) << a;
    const std::string token = MessengerLink::state().token;
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(l.input, "pass word\n" + token + "\n");
    EXPECT_EQ(MessengerLink::state().linkState, MessengerLink::kStarted);
    EXPECT_EQ(mvtest::QueuedLines(), (std::vector<std::u16string>{u"/b demo\r\n", u"/s demo\r\n"}));

    EXPECT_TRUE(LaunchMessenger(5311));  // started already: connects again, starts nothing
    EXPECT_EQ(launcher_.launches.size(), 1u);

    MessengerLink::state().linkState = MessengerLink::kIdle;
    launcher_.fail = true;
    EXPECT_FALSE(LaunchMessenger(5311));
    EXPECT_EQ(MessengerLink::state().linkState, MessengerLink::kStartFailed);
    EXPECT_EQ(launcher_.ended, (std::vector<int>{101}));  // the earlier program went first
    launcher_.fail = false;
    EXPECT_FALSE(LaunchMessenger(5311));  // a failed start is final
    EXPECT_EQ(launcher_.launches.size(), 2u);
}

// Reconnect: only with the game connection up and a user id, at most once a minute.
TEST_F(MessengerLinkTest, ReconnectWaitsAMinuteAndForTheGame) {
    platform::TcpListener game;
    ASSERT_TRUE(game.listen({platform::kLoopback, 0}));
    MessengerUserId() = 5;
    MessengerLink::state().listStatus = MessengerLink::kListReceived;
    g_gmsSock->reconnect();  // no game connection
    EXPECT_TRUE(launcher_.launches.empty());
    EXPECT_EQ(MessengerLink::state().listStatus, MessengerLink::kListUnavailable);

    g_clientSock = std::make_unique<CClientSock>();
    ASSERT_EQ(g_clientSock->connect(platform::kLoopback, game.port(), 1), 1);
    g_gmsSock->reconnect();
    EXPECT_EQ(launcher_.launches.size(), 1u);
    MessengerLink::state().linkState = MessengerLink::kConnected;  // it came up, then went
    clock_.clock.Advance(59000);
    g_gmsSock->reconnect();
    EXPECT_EQ(launcher_.launches.size(), 1u);
    clock_.clock.Advance(2000);
    g_gmsSock->reconnect();
    EXPECT_EQ(launcher_.launches.size(), 2u);

    g_clientSock->close();  // the game connection went: no more attempts
    MessengerLink::state().linkState = MessengerLink::kConnected;
    clock_.clock.Advance(120000);
    g_gmsSock->reconnect();
    EXPECT_EQ(launcher_.launches.size(), 2u);
}

// With the stand-in: the token first, the book and the list asked for, the store filled.
TEST_F(MessengerLinkTest, AgainstTheStandIn) {
    testmessenger::Options o;
    o.folder = mvtest::MakeTempDir("messenger") + "/messenger";
    o.user = "42@mail.test";
    std::filesystem::create_directories(o.folder + "/mail");
    {
        std::ofstream(o.folder + "/addresses.txt") << "<7@mail.test> \"Bo of Nowhere\" (friend)\n";
        testmessenger::Mail m;
        m.to = "<42@mail.test> \"Me\"";
        m.from = "<7@mail.test> \"Bo\"";
        m.date = "Tue Mar  3 10:00:00 2026 +0000";
        m.subject = "hi";
        m.body = "hello\n";
        std::ofstream(o.folder + "/mail/3.mail") << testmessenger::TestMessenger::FormatMail(m);
    }
    testmessenger::TestMessenger loaded;  // the store as the program reads it at its start
    ASSERT_TRUE(loaded.start(o));
    launcher_.messenger = &loaded;
    Login::ResetStateForTest();
    Login::state().account = "demo";
    Login::state().password = "pass word";
    Messenger::Install();
    MessengerUserId() = 42;
    ASSERT_TRUE(LaunchMessenger(loaded.port()));
    for (int i = 0; i < 20000 && MessengerStore::AddressCount() == 0; ++i) {
        g_gmsSock->poll();
        loaded.poll(i);
    }
    for (int i = 0; i < 20000 && MessengerStore::MessageCount() == 0; ++i) {
        g_gmsSock->poll();
        loaded.poll(i);
    }
    Messenger::Uninstall();
    SetMessengerSink(&sink_);
    EXPECT_TRUE(g_gmsSock->tokenSeen());
    EXPECT_EQ(loaded.options().password, "pass word");
    ASSERT_GE(loaded.received().size(), 2u);
    EXPECT_EQ(loaded.received()[0], u"/b demo\r\n");
    EXPECT_EQ(loaded.received()[1], u"/s demo\r\n");
    ASSERT_EQ(MessengerStore::AddressCount(), 1);
    EXPECT_EQ(MessengerStore::Address(0)->name, u"Bo of Nowhere");
    ASSERT_EQ(MessengerStore::MessageCount(), 1);
    EXPECT_EQ(MessengerStore::Message(0)->subject, u"hi");
    EXPECT_EQ(MessengerStore::ListStatus(), MessengerLink::kListReceived);
    for (const std::string& line : loaded.log()) EXPECT_EQ(line.find("pass word"), std::string::npos) << line;
    MessengerStore::FreeMessages();
    MessengerStore::FreeAddresses();
    Login::ResetStateForTest();
}

// The stand-in's list of 2,000 mails is one line of about 480 KB: the mailbox gets what the first
// 60,000 bytes hold, the link stays up and the program is not started again.
TEST_F(MessengerLinkTest, AListOfTwoThousandMailsFromTheStandIn) {
    testmessenger::Options o;
    o.folder = mvtest::MakeTempDir("messenger-many") + "/messenger";
    o.user = "42@mail.test";
    testmessenger::TestMessenger many;
    ASSERT_TRUE(many.start(o));
    many.setHostile(testmessenger::Hostile::ManyRecords);
    launcher_.messenger = &many;
    Login::ResetStateForTest();
    Login::state().account = "demo";
    Messenger::Install();
    MessengerUserId() = 42;
    ASSERT_TRUE(LaunchMessenger(many.port()));
    for (int i = 0; i < 20000 && MessengerStore::MessageCount() == 0; ++i) {
        g_gmsSock->poll();
        many.poll(i);
    }
    Messenger::Uninstall();
    SetMessengerSink(&sink_);
    EXPECT_GT(MessengerStore::MessageCount(), 250);
    EXPECT_LT(MessengerStore::MessageCount(), 2000);
    EXPECT_EQ(MessengerStore::ListStatus(), MessengerLink::kListReceived);
    EXPECT_TRUE(g_gmsSock->isConnected());
    EXPECT_EQ(launcher_.launches.size(), 1u);
    MessengerStore::FreeMessages();
    MessengerStore::FreeAddresses();
    Login::ResetStateForTest();
}

// A listener that does not know the token gets nothing and shows nothing.
TEST_F(MessengerLinkTest, ARogueListenerGetsNothing) {
    platform::TcpListener rogue;
    ASSERT_TRUE(rogue.listen({platform::kLoopback, 0}));
    MessengerUserId() = 42;
    ASSERT_TRUE(LaunchMessenger(rogue.port()));
    platform::TcpSocket peer;
    for (int i = 0; i < 20000 && !peer.isOpen(); ++i) {
        g_gmsSock->poll();
        peer = rogue.accept(0);
    }
    ASSERT_TRUE(peer.isOpen());
    const std::vector<uint8_t> lie = Bytes(u"/i 7 Not a GM");
    peer.send(lie.data(), lie.size());
    uint8_t buffer[256];
    size_t got = 0;
    for (int i = 0; i < 2000; ++i) {
        g_gmsSock->poll();
        const platform::IoResult r = peer.receive(buffer, sizeof buffer);
        if (r.status == platform::IoStatus::Moved) got += r.bytes;
    }
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(sink_.lines.empty());
    EXPECT_GT(g_gmsSock->pendingCount(), 0u);  // the account's requests wait for the token

    // Without the token the link is left after five seconds on the program's clock.
    clock_.clock.Advance(MessengerLink::kTokenLimitMs - 1);
    g_gmsSock->poll();
    EXPECT_TRUE(g_gmsSock->isConnected());
    clock_.clock.Advance(1);
    const std::string log = mvtest::LogDuring([] { g_gmsSock->poll(); });
    EXPECT_FALSE(g_gmsSock->isOpen());
    EXPECT_NE(log.find("no token within 5 seconds"), std::string::npos);
    platform::IoResult r{};
    for (int i = 0; i < 20000 && (r = peer.receive(buffer, sizeof buffer)).status == platform::IoStatus::WouldBlock; ++i) {
    }
    EXPECT_EQ(r.status, platform::IoStatus::Closed);
}

// The launched program that ends by itself is reported once; the link that waits for its token
// is left at once (nobody else can give it), and the next attempt starts the program again.
TEST_F(MessengerLinkTest, TheProgramsEndIsReportedOnce) {
    platform::TcpListener rogue;
    ASSERT_TRUE(rogue.listen({platform::kLoopback, 0}));
    MessengerUserId() = 42;
    ASSERT_TRUE(LaunchMessenger(rogue.port()));
    g_gmsSock->poll();
    EXPECT_GT(launcher_.endAsked, 0);
    launcher_.exited = 101;
    launcher_.exitStatus = 3;
    const std::string log = mvtest::LogDuring([] {
        for (int i = 0; i < 5; ++i) g_gmsSock->poll();
    });
    size_t lines = 0;
    for (size_t at = 0; (at = log.find("the messenger program (process 101) ended", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("exit status 3"), std::string::npos);
    EXPECT_EQ(MessengerLink::state().pid, -1);
    EXPECT_FALSE(g_gmsSock->isOpen());
    EXPECT_EQ(MessengerLink::state().linkState, MessengerLink::kIdle);
    ASSERT_TRUE(LaunchMessenger(rogue.port()));
    EXPECT_EQ(launcher_.launches.size(), 2u);
    EXPECT_TRUE(launcher_.ended.empty());  // nothing to end: it had ended
}

// The same with a real program that cannot be the messenger: the end of the process is seen.
TEST_F(MessengerLinkTest, ARealProgramThatEndsIsReported) {
    SetMessengerLauncher(nullptr);
    platform::TcpListener rogue;
    ASSERT_TRUE(rogue.listen({platform::kLoopback, 0}));
    g_settings.MessengerProgram = "/bin/false";
    MessengerUserId() = 42;
    std::string log;
    ASSERT_TRUE(LaunchMessenger(rogue.port()));
    const int pid = MessengerLink::state().pid;
    ASSERT_GT(pid, 0);
    log = mvtest::LogDuring([] {
        for (int i = 0; i < 2000000 && MessengerLink::state().pid > 0; ++i) {
            g_gmsSock->poll();
            if (i % 64 == 0) platform::ReapFinishedChildren();  // the game tick's collection
        }
    });
    EXPECT_EQ(MessengerLink::state().pid, -1);
    EXPECT_NE(log.find("the messenger program (process " + std::to_string(pid) + ") ended"), std::string::npos);
    EXPECT_NE(log.find("exit status 1"), std::string::npos);
    EXPECT_FALSE(g_gmsSock->isOpen());
}

// The program is the install folder's and runs there, wherever the client was started from.
TEST_F(MessengerLinkTest, TheProgramIsTakenInTheInstallFolder) {
    mvtest::ForgedInstall install({}, mvtest::ForgedInstall::Contents::RegistryOnly);
    ASSERT_TRUE(install.ok());
    FileManager::startup();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(mvtest::MakeTempDir("elsewhere"));
    MessengerUserId() = 42;
    LaunchMessenger(1);
    std::filesystem::current_path(before);
    FileManager::shutdown();
    ASSERT_EQ(launcher_.launches.size(), 1u);
    EXPECT_EQ(launcher_.launches[0].argv[0], install.dir() + "/" + MessengerLink::kDefaultProgram);
    EXPECT_EQ(launcher_.launches[0].workFolder, install.dir());
}

// 0xBB: off, NPC, another player's card, the player's own card once.
TEST_F(MessengerLinkTest, GreetingCards) {
    mvtest::ScopedScreenMessages screen;
    Login::ResetStateForTest();
    Login::state().account = "demo";
    Login::state().chosenServerName = "Aldmere";
    Login::state().characters[0].name = "Rin \"the\" <Red>";
    g_settings.DefaultChar = 0;
    g_settings.MessengerHost = "mail.test";
    CPlayerMobile* player = new CPlayerMobile(0x1234, 400, 0);
    pPlayerObject = player;
    auto card = [](uint32_t serial, int32_t id) {
        const uint32_t u = static_cast<uint32_t>(id);
        static uint8_t m[9];
        const uint8_t bytes[9] = {0xBB,
                                  uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial),
                                  uint8_t(u >> 24),      uint8_t(u >> 16),      uint8_t(u >> 8),      uint8_t(u)};
        std::copy(bytes, bytes + 9, m);
        PacketManager::handleGreetingCard(MessageView{m, 9}, *g_clientSock);
    };
    g_clientSock = std::make_unique<CClientSock>();
    g_settings.EnableMessenger = false;
    card(0, 5);
    EXPECT_TRUE(screen.lines.empty());
    g_settings.EnableMessenger = true;
    card(0, 5);
    card(0x99, -1);
    ASSERT_EQ(screen.lines.size(), 2u);
    EXPECT_EQ(screen.lines[1].text, Messenger::kNpcCard);

    card(0x1234, 42);  // the player's own: the id, and the launch
    EXPECT_EQ(MessengerUserId(), 42);
    EXPECT_EQ(launcher_.launches.size(), 1u);
    card(0x1234, 43);  // a second card launches nothing
    EXPECT_EQ(MessengerUserId(), 42);
    EXPECT_EQ(launcher_.launches.size(), 1u);

    link_.Clear();
    card(0x99, 7);
    EXPECT_EQ(mvtest::QueuedLines(),
              (std::vector<std::u16string>{u"/q \"Unknown\"<7@mail.test> \"Rin  the   Red  of Aldmere\"<42@mail.test>\r\n"}));
    EXPECT_EQ(screen.Newest(), Messenger::kCardGiven);
    pPlayerObject = nullptr;
    delete player;
    Login::ResetStateForTest();
}

// Lines of the messenger: the GM's request, the list with its screen line, "/p".
TEST_F(MessengerLinkTest, LinesOfTheMessenger) {
    mvtest::ForgedArt art;  // "/i" opens the GM's request box
    ASSERT_TRUE(art.ok());
    mvtest::ScopedScreenMessages screen;
    Login::ResetStateForTest();
    Login::state().account = "demo";
    PacketManager::handleMessengerCommand(u"/i 7 GM One");
    EXPECT_EQ(CGumpManager::GMChatChannel(), 7);
    EXPECT_EQ(CGumpManager::GMChatName(), u"GM One");
    PacketManager::handleMessengerCommand(u"/s\r\n5\r\nTo: <a@x> \"A\"\r\nRead: 0\r\n");
    EXPECT_EQ(MessengerStore::ListStatus(), MessengerLink::kListReceived);
    EXPECT_EQ(MessengerStore::MessageCount(), 1);
    EXPECT_EQ(screen.Newest(), Messenger::kNewMessage);
    PacketManager::handleMessengerCommand(u"/p");
    EXPECT_EQ(MessengerStore::ListStatus(), MessengerLink::kListWaiting);
    EXPECT_EQ(mvtest::QueuedLines(), (std::vector<std::u16string>{u"/s demo\r\n"}));
    MessengerStore::FreeMessages();
    CGumpManager::GMChatName().clear();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    Login::ResetStateForTest();
}

// Only "/r" and "/K" are known in either case: the other command letters in upper case are lines
// the messenger does not send, and are ignored.
TEST_F(MessengerLinkTest, OtherCommandLettersAreKnownOnlyInLowerCase) {
    mvtest::ScopedScreenMessages screen;
    Login::ResetStateForTest();
    Login::state().account = "demo";
    CGumpManager::GMChatChannel() = -1;
    MessengerLink::state().listStatus = MessengerLink::kListReceived;
    for (const char16_t* line : {u"/P", u"/S\r\n5\r\nTo: <a@x> \"A\"\r\nRead: 0\r\n",
                                 u"/B\r\n<1@x> \"A\" (a)\r\n.\r\n", u"/I 7 GM One", u"/E ", u"/M hello"}) {
        SCOPED_TRACE(testmessenger::Narrow(line));
        PacketManager::handleMessengerCommand(line);
        EXPECT_TRUE(mvtest::QueuedLines().empty());
        EXPECT_EQ(MessengerStore::ListStatus(), MessengerLink::kListReceived);
        EXPECT_EQ(MessengerStore::MessageCount(), 0);
        EXPECT_EQ(MessengerStore::AddressCount(), 0);
        EXPECT_EQ(CGumpManager::GMChatChannel(), -1);
    }
    EXPECT_TRUE(screen.lines.empty());
    MessengerStore::FreeMessages();
    MessengerStore::FreeAddresses();
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    Login::ResetStateForTest();
}
}  // namespace
