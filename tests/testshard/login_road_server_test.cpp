// The test server's login road, driven by a plain scripted client: the client's own builders and
// connection object on this thread, the road on the shard's. The client plays no login screen; it
// sends what a test tells it to and records what the server answers, so that each test looks at
// one decision of the server.
#include "testshard/login_road_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "forge/world_files.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_manager.h"
#include "support/forged_install.h"
#include "support/test_env.h"
#include "testshard/login_replies.h"
#include "testshard/test_shard.h"

namespace {

using namespace testshard;
using Message = std::vector<uint8_t>;

constexpr uint32_t kLoginSeed = 0x0A000207u;
constexpr int kShortMs = 2000;
constexpr int kReconnectMs = 300;

// Opens the protected socket_ to a wait, so that the tests can sleep until bytes come instead of
// spinning. Await casts g_clientSock to this class without a check, so whatever this file puts
// there must be a ProbedClientSock.
class ProbedClientSock : public CClientSock {
  public:
    void waitReadable(int timeoutMs) const { socket_.waitReadable(timeoutMs); }
};

std::vector<Message> g_seen;
// Runs inside PollClientConnection for the ids in kIds. It copies the bytes, so what is kept does
// not depend on the view after the call; Await takes the messages out again.
void Record(MessageView m, CClientSock&) { g_seen.emplace_back(m.data, m.data + m.size); }

// Holds one road, the shard that runs it and the client's handlers as they were. A test calls
// Start, LogIn and, for the game server, Choose and FollowRelay, looks at the answers through
// Await, and ends with Finish or a join of the shard.
class LoginRoadServerTest : public ::testing::Test {
  protected:
    // Only these ids are recorded. A test that awaits another one waits out the five seconds and
    // gets an empty message, so a new id must be added here first.
    static constexpr uint8_t kIds[] = {0x1B, 0x53, 0x55, 0x73, 0x81, 0x82, 0x85, 0x86, 0x8C,
                                       0xA8, 0xA9, 0xBD, 0xBE, 0x20, 0x22, 0x1A, 0x78, 0x77};

    void SetUp() override {
        for (uint8_t id : kIds) {
            // saved_ runs parallel to kIds: TearDown puts the handlers back by the same index.
            saved_.push_back(PacketManager::HandlerFor(id));
            PacketManager::SetHandler(id, &Record);
        }
        g_seen.clear();
        g_connected = false;  // a server's close is no loss to rebuild from
        g_clientSock = std::make_unique<ProbedClientSock>();
    }
    void TearDown() override {
        // The connection goes before the handlers return, so nothing it still holds can reach the
        // program's own handlers.
        g_clientSock.reset();
        PollClientConnection();
        for (size_t i = 0; i < saved_.size(); ++i) PacketManager::SetHandler(kIds[i], saved_[i]);
    }

    // Builds a new road and a new shard around its script. A test that starts several in a row
    // must have joined the one before, since the old road is replaced while the old shard still
    // exists. The fixed random seed and the short time limits keep runs alike and quick.
    void Start(RoadVariant variant = {}, const std::string& worldScript = "", const std::string& installDir = ".") {
        RoadOptions options;
        options.variant = variant;
        options.worldScript = worldScript;
        options.installDir = installDir;
        options.randomSeed = 7;
        options.acceptTimeoutMs = kShortMs;
        options.reconnectTimeoutMs = kReconnectMs;
        options.idleTimeoutMs = kShortMs;
        road_ = std::make_unique<LoginRoadServer>(forge::ForgedShard(), options);
        shard_ = std::make_unique<TestShard>(road_->script());
        ASSERT_TRUE(shard_->start());
    }

    // The next server message of this id (earlier others are kept); empty when none came.
    static Message Await(uint8_t id) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The kept messages are searched before the clock and the connection are looked at, so an
        // answer that came before the connection was lost is still found.
        for (;;) {
            for (auto it = g_seen.begin(); it != g_seen.end(); ++it) {
                if ((*it)[0] != id) continue;
                Message m = *it;
                // Only the first match is taken out, so two answers with one id are handed out in
                // the order they came.
                g_seen.erase(it);
                return m;
            }
            if (std::chrono::steady_clock::now() > until || !g_clientSock) return {};
            static_cast<ProbedClientSock*>(g_clientSock.get())->waitReadable(10);
            PollClientConnection();
        }
    }
    // Sends one built message and flushes it at once, so that the server can answer before the
    // test waits. An ASSERT that fails in a helper leaves only the helper; the test itself goes on
    // to its own checks.
    static void Send(const uint8_t* bytes, size_t n) {
        ASSERT_TRUE(g_clientSock->sendPacket(bytes, n));
        g_clientSock->flush();
    }
    // Opens a new connection to the login port and sends the account login. The connection before
    // it is destroyed here unless the test has moved it away. The key is 0 for a first login and
    // the last list's key byte for a later one.
    void LogIn(const char* account, const char* password, uint8_t key = 0) {
        g_clientSock = std::make_unique<ProbedClientSock>();
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, shard_->loginPort(), kLoginSeed), 1);
        uint8_t buffer[128];
        Send(buffer, PacketManager::buildAccountLogin(buffer, sizeof buffer, account, password, key));
    }
    void Choose(uint16_t id) {
        uint8_t buffer[8];
        Send(buffer, PacketManager::buildSelectServer(buffer, sizeof buffer, id));
    }
    // Follows a relay the way the client's handler does: a new connection seeded with the key,
    // in game mode, carrying the game login.
    void FollowRelay(const Message& relay, const char* account, const char* password, uint32_t loginKeyXor = 0) {
        // A relay is 11 bytes: the id, a four-byte address, a two-byte port and a four-byte key,
        // high bytes first. The callers check the size before they come here.
        ByteReader r(relay.data(), relay.size());
        r.skip(1);
        const uint32_t address = r.u32be();
        const uint16_t port = r.u16be();
        const uint32_t key = r.u32be();
        auto next = std::make_unique<ProbedClientSock>();
        // Both modes are set before the connection is made, so no message goes out on it in the
        // login's form.
        next->setGameMode(true);
        next->setLoginStreamSuppressed(true);
        ASSERT_EQ(next->connect(address, port, key), 1);
        uint8_t buffer[128];
        // loginKeyXor spoils only the key inside the message; the connection is still seeded with
        // the true one. With 0 the two are equal.
        const size_t n = PacketManager::buildGameLogin(buffer, sizeof buffer, key ^ loginKeyXor, account, password);
        ASSERT_TRUE(next->sendPacket(buffer, n));
        next->flush();
        // The login connection is given up only now, when the game login is already on its way.
        ReplaceClientSock(std::move(next));
    }
    // From the account login to the character list on the game server.
    void ToCharacters() {
        LogIn(forge::kDemoAccount, forge::kDemoPassword);
        ASSERT_FALSE(Await(0xA8).empty());
        Choose(1);
        const Message relay = Await(0x8C);
        ASSERT_EQ(relay.size(), 11u);
        FollowRelay(relay, forge::kDemoAccount, forge::kDemoPassword);
        ASSERT_FALSE(Await(0xA9).empty());
    }
    // Asks to play a character. An address of 0 means the client's own, so a test passes another
    // value only to have it refused.
    void Play(const char* name, uint32_t slot, const char* language = "enu", uint32_t address = 0) {
        uint8_t buffer[128];
        const size_t n = PacketManager::buildPlayCharacter(buffer, sizeof buffer, name, "", slot, language,
                                                           address ? address : CClientSock::localAddress());
        Send(buffer, n);
    }
    // Closes the client's side and then waits for the shard to end. Where the server is to end the
    // run by itself, the tests join the shard directly and close the client afterwards.
    ShardResult Finish() {
        g_clientSock.reset();
        return shard_->join();
    }
    // Looks for a piece of text in the road's steps. The tests ask only after Finish, when the
    // shard has been joined and the steps no longer change.
    bool Stepped(const std::string& text) const {
        for (const std::string& s : road_->steps())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }

    mvtest::ScopedSteppedClock clock_;
    // Stays declared above shard_: members are destroyed in reverse, so the shard goes while the
    // road whose script it runs still exists.
    std::unique_ptr<LoginRoadServer> road_;
    std::unique_ptr<TestShard> shard_;

  private:
    std::vector<MessageHandler> saved_;
};

TEST_F(LoginRoadServerTest, RefusesAnAccountLoginByTheAccountsState) {
    struct Case {
        const char* account;
        const char* password;
        uint8_t reason;
    };
    // A wrong password and an unknown account both give reason 0, so the answer does not tell
    // which of them it was. The other accounts come with the right password and are refused for
    // their state alone.
    const Case cases[] = {
        {"demo", "not-the-password", 0},       {"nobody", forge::kDemoPassword, 0},
        {"inuse", forge::kDemoPassword, 1},    {"blocked", forge::kDemoPassword, 2},
        {"invalid", forge::kDemoPassword, 3},  {"hidden", forge::kDemoPassword, 254},
        {"troubled", forge::kDemoPassword, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account);
        g_seen.clear();
        ShardResult result;
        // The whole run lies inside the capture, from the server's start to its end, so the search
        // for the password below covers what both sides logged.
        const std::string log = mvtest::LogDuring([&] {
            Start();
            LogIn(c.account, c.password);
            const Message refusal = Await(0x82);
            ASSERT_EQ(refusal.size(), 2u);
            EXPECT_EQ(refusal[1], c.reason);
            result = Finish();
        });
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(log.find(forge::kDemoPassword), std::string::npos) << "a password reached the log";
    }
}

TEST_F(LoginRoadServerTest, TheNextAccountLoginMustCarryTheListsKeyByte) {
    for (const bool carried : {true, false}) {
        SCOPED_TRACE(carried ? "carried" : "not carried");
        g_seen.clear();
        Start();
        LogIn(forge::kDemoAccount, forge::kDemoPassword, 0);
        const Message first = Await(0xA8);
        ASSERT_GT(first.size(), 3u);
        // The key byte is the fourth byte of the list and must be the one the road remembers.
        ASSERT_EQ(road_->lastKeyByte(), first[3]);
        // The first connection stays open: a client coming back on the login port has left it.
        std::unique_ptr<CClientSock> firstConnection = std::move(g_clientSock);
        // One more than the right key is wrong for any value: the cast wraps 255 to 0.
        LogIn(forge::kDemoAccount, forge::kDemoPassword, carried ? first[3] : uint8_t(first[3] + 1));
        if (carried) {
            const Message second = Await(0xA8);
            ASSERT_GT(second.size(), 3u);
            EXPECT_NE(second[3], first[3]) << "the key byte is fresh for every list";
        }
        const ShardResult result = Finish();
        // The same run must succeed with the right byte and fail with the wrong one, so the result
        // is compared with carried itself.
        EXPECT_EQ(result.ok, carried) << result.error;
        if (!carried) {
            EXPECT_NE(result.error.find("key byte"), std::string::npos) << result.error;
        }
    }
}

TEST_F(LoginRoadServerTest, RelaysAFullServerToAddressZeroAndADeadOneToAClosedPort) {
    for (const uint16_t id : {uint16_t(7), uint16_t(8)}) {
        SCOPED_TRACE(id);
        g_seen.clear();
        Start();
        LogIn(forge::kDemoAccount, forge::kDemoPassword);
        ASSERT_FALSE(Await(0xA8).empty());
        Choose(id);
        const Message relay = Await(0x8C);
        ASSERT_EQ(relay.size(), 11u);
        ByteReader r(relay.data(), relay.size());
        r.skip(1);
        const uint32_t address = r.u32be();
        const uint16_t port = r.u16be();
        EXPECT_EQ(r.u32be(), road_->relayKey());
        // Server 7 is the full one and 8 the dead one. Both relays carry a valid key; only the
        // address or the port tells the client that it cannot go on. The probe's connect gives 0
        // for failure, where the helpers expect 1.
        if (id == 7) {
            EXPECT_EQ(address, 0u);
        } else {
            EXPECT_NE(address, 0u);
            ProbedClientSock probe;
            EXPECT_EQ(probe.connect(address, port, road_->relayKey()), 0) << "the dead server's port answers";
        }
        const ShardResult result = Finish();
        EXPECT_TRUE(result.ok) << result.error;
    }
}

TEST_F(LoginRoadServerTest, PlaysTheWholeRoadIntoTheWorldAndAnswersDeletionsAndPings) {
    Start();
    ToCharacters();
    EXPECT_EQ(shard_->seeds().back(), road_->relayKey()) << "the game connection is seeded with the key";
    Play("Brannoc", 0);
    const Message enter = Await(0x1B);
    ASSERT_EQ(enter.size(), 37u);
    // Reads the entry by position: the serial at byte 1, four bytes passed over, then the body at
    // 9, x at 11 and y at 13, each compared with the forged entry.
    ByteReader r(enter.data(), enter.size());
    r.skip(1);
    const forge::ShardEntry entry = forge::ForgedShard().entry;
    EXPECT_EQ(r.u32be(), entry.serial);
    r.skip(4);
    EXPECT_EQ(r.u16be(), entry.body);
    EXPECT_EQ(r.u16be(), entry.x);
    EXPECT_EQ(r.u16be(), entry.y);

    // The entry's requests; the login completes after the version, then both versions are asked.
    uint8_t buffer[128];
    Send(buffer, PacketManager::buildStatusRequest(buffer, sizeof buffer, 5, entry.serial));
    Send(buffer, PacketManager::buildClientVersion(buffer, sizeof buffer, "1.26.4a"));
    EXPECT_FALSE(Await(0x55).empty());
    EXPECT_FALSE(Await(0xBD).empty());
    const Message assist = Await(0xBE);
    ASSERT_EQ(assist.size(), 7u);
    ByteReader a(assist.data(), assist.size());
    a.skip(3);
    // The answer brings back the number from the question: 0xBE has 7 bytes, and the last four,
    // after the three skipped, are that number.
    Send(buffer, PacketManager::buildAssistVersion(buffer, sizeof buffer, a.u32be(), "1.26.4a"));

    Send(buffer, PacketManager::buildPing(buffer, sizeof buffer, 0x42));
    const Message ping = Await(0x73);
    ASSERT_EQ(ping, (Message{0x73, 0x42}));

    // Slot 1 goes (the update lacks it); slot 3's deletion is refused by its record, slot 4 is empty.
    Send(buffer, PacketManager::buildDeleteCharacter(buffer, sizeof buffer, 1, "", CClientSock::localAddress()));
    const Message update = Await(0x86);
    ASSERT_EQ(update.size(), 304u);
    // The 304 bytes are a head of 4 and five slots of 60, so slot 1 begins at 64. A zero there is
    // an empty name, while slot 0 at byte 4 still begins with the B of Brannoc.
    EXPECT_EQ(update[4 + 60], 0) << "slot 1 is free after its deletion";
    EXPECT_EQ(update[4], 'B');
    Send(buffer, PacketManager::buildDeleteCharacter(buffer, sizeof buffer, 3, "", CClientSock::localAddress()));
    EXPECT_EQ(Await(0x85), (Message{0x85, 3}));
    Send(buffer, PacketManager::buildDeleteCharacter(buffer, sizeof buffer, 4, "", CClientSock::localAddress()));
    EXPECT_EQ(Await(0x85), (Message{0x85, 1}));

    // The disconnect goes out before Finish closes the connection, so the road can log it as a
    // step of its own.
    Send(buffer, PacketManager::buildDisconnect(buffer, sizeof buffer));
    const ShardResult result = Finish();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(Stepped("disconnect received"));
    EXPECT_TRUE(Stepped("login complete"));
    EXPECT_TRUE(Stepped("assist version \"1.26.4a\""));
}

TEST_F(LoginRoadServerTest, AWorldScriptPlaysTheWorldAfterTheLoginCompletes) {
    mvtest::ForgedInstall install;
    ASSERT_TRUE(install.ok());
    // The world is built from the forged files, so the road needs the install's directory as well
    // as the script's name.
    Start({}, "walkabout", install.dir());
    ToCharacters();
    Play("Brannoc", 0);
    ASSERT_FALSE(Await(0x1B).empty());
    uint8_t buffer[128];
    Send(buffer, PacketManager::buildStatusRequest(buffer, sizeof buffer, 5, forge::ForgedShard().entry.serial));
    Send(buffer, PacketManager::buildClientVersion(buffer, sizeof buffer, "1.26.4a"));
    ASSERT_FALSE(Await(0x55).empty());
    const Message position = Await(0x20);
    ASSERT_EQ(position.size(), 19u);
    EXPECT_EQ((position[11] << 8 | position[12]), forge::kCourseStartX) << "onto the course";
    EXPECT_FALSE(Await(0x78).empty());
    EXPECT_FALSE(Await(0x1A).empty());
    // The low three bits of byte 17 are the direction in which the server has just placed the
    // player; the mask drops the other bits, and the walk goes that way. The 19 bytes were checked
    // above, so the index is in range.
    Send(buffer, PacketManager::buildWalk(buffer, sizeof buffer, position[17] & 7, 0, 0x12345678));
    EXPECT_EQ(Await(0x22), (Message{0x22, 0, 1}));
    EXPECT_FALSE(Await(0x77).empty()) << "the patroller walks between the client's messages";
    Send(buffer, PacketManager::buildDisconnect(buffer, sizeof buffer));
    const ShardResult result = Finish();
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(Stepped("the world \"walkabout\" begins"));
}

TEST_F(LoginRoadServerTest, RejectsAGameLoginThatIsNotTheAccountLoginsOrLacksTheKey) {
    struct Case {
        const char* account;
        const char* password;
        uint32_t keyXor;
        const char* error;
    };
    // Each row spoils one thing after a correct account login: a single bit of the key, the
    // account, or the password. The text in error must then name just that thing.
    const Case cases[] = {
        {forge::kDemoAccount, forge::kDemoPassword, 0x100, "relay key"},
        {"inuse", forge::kDemoPassword, 0, "account"},
        {forge::kDemoAccount, "other", 0, "password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        g_seen.clear();
        Start();
        LogIn(forge::kDemoAccount, forge::kDemoPassword);
        ASSERT_FALSE(Await(0xA8).empty());
        Choose(1);
        const Message relay = Await(0x8C);
        ASSERT_EQ(relay.size(), 11u);
        FollowRelay(relay, c.account, c.password, c.keyXor);
        // The client stays open until the shard has ended, so the failure comes from the login it
        // sent and not from a connection that it closed.
        const ShardResult result = shard_->join();
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        g_clientSock.reset();
    }
}

TEST_F(LoginRoadServerTest, RejectsAPlayRequestThatDoesNotFit) {
    struct Case {
        const char* why;
        const char* name;
        uint32_t slot;
        const char* language;
        uint32_t address;
        const char* error;
    };
    // Each row departs in one field from the request that is accepted: Brannoc, slot 0, "enu", own
    // address. An empty slot and one past the table are both reported through the name, since no
    // character there can match it.
    const Case cases[] = {
        {"another slot's name", "Ysolde", 0, "enu", 0, "name"},
        {"an empty slot", "Brannoc", 2, "enu", 0, "name"},
        {"a slot past the table", "Brannoc", 5, "enu", 0, "name"},
        {"another language", "Brannoc", 0, "deu", 0, "language"},
        {"another address", "Brannoc", 0, "enu", 0x0A0B0C0D, "address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        g_seen.clear();
        Start();
        ToCharacters();
        Play(c.name, c.slot, c.language, c.address);
        const ShardResult result = shard_->join();
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
        g_clientSock.reset();
    }
}

TEST_F(LoginRoadServerTest, ScriptsChangeTheirOneAnswer) {
    // Every script's name reads back; a close with the listener closed refuses the reconnect.
    for (const std::string& name : RoadScriptNames()) {
        // A name that ends in -N is a pattern for a number. Its N becomes 5 here, as the pattern
        // itself is not a script to run.
        std::string concrete = name;
        if (concrete.size() > 2 && concrete.substr(concrete.size() - 2) == "-N")
            concrete.replace(concrete.size() - 1, 1, "5");
        EXPECT_TRUE(ParseRoadScript(concrete).has_value()) << concrete;
    }
    // 256 does not fit the one reason byte of the refusal.
    EXPECT_FALSE(ParseRoadScript("refuse-256").has_value());
    EXPECT_FALSE(ParseRoadScript("refuse-unlistened").has_value());
    EXPECT_FALSE(ParseRoadScript("nonsense").has_value());

    Start(*ParseRoadScript("no-servers"));
    LogIn(forge::kDemoAccount, forge::kDemoPassword);
    const Message list = Await(0xA8);
    // With no servers the list is just its 6-byte head.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_TRUE(Finish().ok);

    Start(*ParseRoadScript("close-after-login-unlistened"));
    LogIn(forge::kDemoAccount, forge::kDemoPassword);
    // Joined without Finish: this script ends the run from the server's side, and the closed
    // listener then turns away the new connection below.
    EXPECT_TRUE(shard_->join().ok);
    ProbedClientSock again;
    EXPECT_EQ(again.connect(platform::kLoopback, shard_->loginPort(), kLoginSeed), 0);
    g_clientSock.reset();

    Start(*ParseRoadScript("close-after-list"));
    LogIn(forge::kDemoAccount, forge::kDemoPassword);
    const Message first = Await(0xA8);
    ASSERT_GT(first.size(), 3u);
    // LogIn replaces the connection the server has closed, and the key byte of the first list must
    // come along, as in any later login.
    LogIn(forge::kDemoAccount, forge::kDemoPassword, first[3]);
    EXPECT_FALSE(Await(0xA8).empty()) << "the reconnect is served whole";
    EXPECT_TRUE(Finish().ok);

    Start(*ParseRoadScript("relay-self"));
    LogIn(forge::kDemoAccount, forge::kDemoPassword);
    ASSERT_FALSE(Await(0xA8).empty());
    Choose(1);
    const Message relay = Await(0x8C);
    ASSERT_EQ(relay.size(), 11u);
    // The port is sent high byte first in bytes 5 and 6. It equals the login port, so the relay
    // leads back to the server the client is already on.
    EXPECT_EQ(relay[5] * 256 + relay[6], shard_->loginPort());
    // The client keeps its connection and goes on enciphered, as its relay handler does.
    g_clientSock->setGameMode(true);
    g_clientSock->setLoginStreamSuppressed(true);
    uint8_t buffer[128];
    // No new connection is made, so the key reaches the server only inside this message and not as
    // a seed.
    Send(buffer, PacketManager::buildGameLogin(buffer, sizeof buffer, road_->relayKey(), forge::kDemoAccount,
                                               forge::kDemoPassword));
    EXPECT_FALSE(Await(0xA9).empty()) << "the kept connection became the game connection";
    EXPECT_TRUE(Finish().ok);
}

// Each builder gets the password "sekrit" and the whole text is compared, so a password in the
// description would fail the test.
TEST(LoginMessageLog, DescribesTheClientsLoginMessagesWithoutPasswords) {
    uint8_t buffer[128];
    const size_t a = PacketManager::buildAccountLogin(buffer, sizeof buffer, "demo", "sekrit", 7);
    EXPECT_EQ(DescribeLoginMessage(Message(buffer, buffer + a)), "account login \"demo\" key 7");
    const size_t n = PacketManager::buildGameLogin(buffer, sizeof buffer, 1, "demo", "sekrit");
    const std::string game = DescribeLoginMessage(Message(buffer, buffer + n));
    EXPECT_EQ(game, "game login \"demo\"");
    const size_t p = PacketManager::buildPlayCharacter(buffer, sizeof buffer, "Brannoc", "sekrit", 3, "enu", 1);
    EXPECT_EQ(DescribeLoginMessage(Message(buffer, buffer + p)), "play \"Brannoc\" slot 3 language \"enu\"");
    const size_t d = PacketManager::buildDeleteCharacter(buffer, sizeof buffer, 2, "sekrit", 1);
    EXPECT_EQ(DescribeLoginMessage(Message(buffer, buffer + d)), "delete slot 2");
    // A message cut short is no login message.
    EXPECT_EQ(DescribeLoginMessage(Message(buffer, buffer + d - 1)), "");
}

}  // namespace
