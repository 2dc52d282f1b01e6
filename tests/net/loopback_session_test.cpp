// The client's connection end to end against the scripted server on loopback: the real
// connection object, the real builders and the real dispatch on this thread, the server on its
// own. The relay handler does not exist yet, so the test plays it with the connection's public
// calls, the way the handler will.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/files/byte_reader.h"
#include "net/client_sock.h"
#include "net/huffman_table.h"
#include "net/message_dispatch.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "support/test_env.h"
#include "testshard/default_script.h"
#include "testshard/huffman_encoder.h"
#include "testshard/test_shard.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace testshard;

constexpr uint32_t kLoginSeed = 0x0A000207u;
constexpr uint32_t kGameKey = 0x5EED1234u;
constexpr int kShortMs = 2000;
const char* const kAccount = "tester";
const char* const kPassword = "hunter2";

// A connection whose socket the test can wait on and look into (the main loop never needs to).
class ProbedClientSock : public CClientSock {
  public:
    void waitReadable(int timeoutMs) const { socket_.waitReadable(timeoutMs); }
    bool hasUnread() const { return socket_.isOpen() && socket_.poll(0).readable; }
};
ProbedClientSock* Current() { return static_cast<ProbedClientSock*>(g_clientSock.get()); }

std::vector<Bytes> g_seen;
void Record(MessageView m, CClientSock&) { g_seen.emplace_back(m.data, m.data + m.size); }

// What the relay handler read and sent.
struct RelaySeen {
    bool handled = false;
    bool connected = false;
    uint32_t address = 0, key = 0;
    uint16_t port = 0;
    Bytes gameLogin;
} g_relay;

void PlayRelay(MessageView m, CClientSock&) {
    MessageReader r(m);
    g_relay.handled = true;
    g_relay.address = r.getLong();
    g_relay.port = r.getShort();
    g_relay.key = r.getLong();
    if (r.error()) return;
    auto next = std::make_unique<ProbedClientSock>();
    next->setGameMode(true);
    next->setLoginStreamSuppressed(true);
    if (next->connect(g_relay.address, g_relay.port, g_relay.key) != 1) return;
    g_relay.connected = true;
    uint8_t buffer[128];
    const size_t n = PacketManager::buildGameLogin(buffer, sizeof buffer, g_relay.key, kAccount, kPassword);
    g_relay.gameLogin.assign(buffer, buffer + n);
    next->sendPacket(buffer, n);
    // The login connection is still polling this very message; it goes once the poll returns.
    ReplaceClientSock(std::move(next));
}

class LoopbackSession : public ::testing::Test {
  protected:
    static constexpr uint8_t kIds[] = {0x1C, 0x22, 0x55, 0x73, 0x8C, 0xA8, 0xBD};

    void SetUp() override {
        for (uint8_t id : kIds) {
            saved_.push_back(PacketManager::HandlerFor(id));
            PacketManager::SetHandler(id, id == 0x8C ? &PlayRelay : &Record);
        }
        g_seen.clear();
        g_relay = {};
        g_connected = false;  // a close at the end is no loss to rebuild from
        g_clientSock = std::make_unique<ProbedClientSock>();
    }
    void TearDown() override {
        g_clientSock.reset();
        PollClientConnection();  // frees a connection replaced during the last poll
        for (size_t i = 0; i < saved_.size(); ++i) PacketManager::SetHandler(kIds[i], saved_[i]);
    }

    // Runs the main loop's network step until done() holds, waiting on the socket in between
    // (bounded: false when five seconds pass first).
    static bool PollUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            if (g_clientSock) Current()->waitReadable(10);
            PollClientConnection();
        }
        return true;
    }
    // Connects to the login listener with the known seed and queues the built account login.
    static Bytes LogIn(const TestShard& shard) {
        EXPECT_EQ(g_clientSock->connect(platform::kLoopback, shard.loginPort(), kLoginSeed), 1);
        uint8_t buffer[128];
        const size_t n = PacketManager::buildAccountLogin(buffer, sizeof buffer, kAccount, kPassword, 0x5D);
        EXPECT_TRUE(g_clientSock->sendPacket(buffer, n));
        return Bytes(buffer, buffer + n);
    }

    mvtest::ScopedSteppedClock clock_;

  private:
    std::vector<MessageHandler> saved_;
};

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The first wire byte past `after` (bits of the coded stream) at which a write can be cut so that
// the cut falls inside a code of data; 0 when there is none.
size_t CutInsideACode(const Bytes& data, size_t after) {
    std::vector<bool> boundary(8 * (HuffmanEncode(data).size() + 1), false);
    size_t bit = 0;
    for (uint8_t b : data) {
        bit += kHuffmanCodes[b].bits;
        boundary[bit] = true;
    }
    for (size_t at = after / 8 + 1; 8 * at < bit; ++at)
        if (!boundary[8 * at]) return at;
    return 0;
}

// A variable message: id, its big-endian length, then text.
Bytes Variable(uint8_t id, const std::string& text) {
    const size_t total = 3 + text.size();
    Bytes m(total);
    m[0] = id;
    m[1] = uint8_t(total >> 8);
    m[2] = uint8_t(total);
    std::copy(text.begin(), text.end(), m.begin() + 3);
    return m;
}

size_t CodedBits(const Bytes& data) {
    size_t bits = 0;
    for (uint8_t b : data) bits += kHuffmanCodes[b].bits;
    return bits;
}

}  // namespace

TEST_F(LoopbackSession, LoginConnectionCarriesTheSeedAndTheAccountLoginThroughTheStream) {
    TestShard shard(DefaultLoginScript(kShortMs, kShortMs));
    ASSERT_TRUE(shard.start());
    Bytes sent;
    ShardResult result;
    const std::string log = mvtest::LogDuring([&] {
        sent = LogIn(shard);
        // The server list answers; its arrival means the account login was taken whole.
        EXPECT_TRUE(PollUntil([] { return !g_seen.empty(); }));
        g_clientSock->close();
        result = shard.join();
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(shard.seeds(), std::vector<uint32_t>{kLoginSeed});
    EXPECT_EQ(g_connectionSeed, kLoginSeed);
    const auto got = shard.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, sent) << "the server's undoing of the stream disagrees with the client's";
    EXPECT_EQ(AccountNameOf(got[0]), kAccount);
    EXPECT_NE(log.find("account login of \"tester\""), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "the password reached the log";

    ASSERT_EQ(g_seen.size(), 1u);
    ASSERT_EQ(g_seen[0][0], 0xA8);
    MessageReader list({g_seen[0].data(), g_seen[0].size()});
    list.skip(1);  // login key byte
    EXPECT_EQ(list.getShort(), 1);
    EXPECT_EQ(list.getShort(), 1);
    EXPECT_EQ(list.getText(32), "Test Shard");
    EXPECT_FALSE(list.error());
}

TEST_F(LoopbackSession, RelayedGameConnectionSendsAnEncipheredGameLogin) {
    TestShard shard({Accept(kShortMs), Expect(0x80, kShortMs), Relay(kGameKey, kShortMs), Expect(0x91, kShortMs),
                     Send({0x55}), Close()});
    ASSERT_TRUE(shard.start());
    ShardResult result;
    const std::string log = mvtest::LogDuring([&] {
        LogIn(shard);
        EXPECT_TRUE(PollUntil([] { return !g_seen.empty(); }));
        result = shard.join();
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(log.find(kPassword), std::string::npos) << "the password reached the log";

    ASSERT_TRUE(g_relay.connected);
    EXPECT_EQ(g_relay.address, shard.gameAddress());
    EXPECT_EQ(g_relay.port, shard.gamePort());
    EXPECT_EQ(g_relay.key, kGameKey);
    EXPECT_EQ(shard.seeds(), (std::vector<uint32_t>{kLoginSeed, kGameKey}));
    EXPECT_EQ(g_connectionSeed, kGameKey);

    const auto got = shard.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].connection, 1);
    EXPECT_EQ(got[1].mode, StreamMode::Game);
    EXPECT_EQ(got[1].bytes, g_relay.gameLogin);
    ByteReader r(got[1].bytes.data(), got[1].bytes.size());
    EXPECT_EQ(r.u8(), 0x91);
    EXPECT_EQ(r.u32be(), kGameKey);
    EXPECT_EQ(r.fixedString(30), kAccount);
    EXPECT_EQ(r.fixedString(30), kPassword);
    EXPECT_TRUE(r.atEnd());
    // The server's coded answer came through the decoder.
    EXPECT_EQ(g_seen, std::vector<Bytes>{{0x55}});
}

// On the game connection: a coded write cut inside a code and held there, a pause around two
// messages (the client's own enciphered ping crossing it), then the resume and one more.
TEST_F(LoopbackSession, CodedMessagesReachTheirHandlersInOrderAcrossACutAndAPause) {
    const Bytes a = {0x55};
    const Bytes b = Variable(0x1C, "welcome to the game");
    const Bytes c = {0x73, 0x07};
    const Bytes d = {0x22, 0x05, 0x01};
    const Bytes e = Variable(0xBD, std::string("1.0", 4));
    const Bytes ab = Concat({a, b});
    const size_t cut = CutInsideACode(ab, CodedBits(a));
    ASSERT_GT(cut, 0u);
    ASSERT_LT(cut, HuffmanEncode(ab).size());

    TestShard shard({Accept(kShortMs), Expect(0x80, kShortMs), Relay(kGameKey, kShortMs), Expect(0x91, kShortMs),
                     SendSplit(ab, cut, kShortMs), PauseStream(), Send(c), Send(d), Expect(0x73, kShortMs),
                     Hold(kShortMs), ResumeStream(), Send(e), Close()});
    ASSERT_TRUE(shard.start());
    LogIn(shard);

    // The first write ends inside one of b's codes: a is through, b waits for the rest.
    ASSERT_TRUE(PollUntil([] { return !g_seen.empty(); }));
    EXPECT_EQ(g_seen, std::vector<Bytes>{a});
    shard.release();

    // Paused: once the server has sent both messages (it takes the ping only after them), and
    // the client has read all there is, neither has reached its handler.
    ASSERT_TRUE(PollUntil([] { return g_clientSock->holding(); }));
    uint8_t ping[8];
    const size_t pingLength = PacketManager::buildPing(ping, sizeof ping, 0x2A);
    ASSERT_TRUE(g_clientSock->sendPacket(ping, pingLength));
    ASSERT_TRUE(PollUntil([&] { return shard.received().size() == 3; }));
    ASSERT_TRUE(PollUntil([] { return !Current()->hasUnread(); }));
    EXPECT_TRUE(g_clientSock->holding());
    EXPECT_EQ(g_seen, (std::vector<Bytes>{a, b}));
    shard.release();

    ASSERT_TRUE(PollUntil([] { return g_seen.size() == 5; }));
    EXPECT_EQ(g_seen, (std::vector<Bytes>{a, b, c, d, e}));
    EXPECT_FALSE(g_clientSock->holding());
    ShardResult result = shard.join();
    ASSERT_TRUE(result.ok) << result.error;
    const auto got = shard.received();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].bytes, Bytes(ping, ping + pingLength)) << "the cipher lost its place after the game login";
}
