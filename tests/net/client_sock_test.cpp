// The connection: framing of what arrives (split, lone and held messages, bad lengths), the send
// buffer's edge, what a loss does, and on loopback the seed, the login stream and the send
// cipher as a peer undoes them with its own code.
#include "net/client_sock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "net/huffman_table.h"
#include "net/message_dispatch.h"
#include "net/net_keys.h"
#include "platform/signals.h"
#include "support/test_env.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<Bytes> g_seen;
void Record(MessageView m, CClientSock&) { g_seen.emplace_back(m.data, m.data + m.size); }

// Every id goes to the recorder for the test; the handlers before are put back after it.
class Connection : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int id = 0; id < 256; ++id) {
            saved_[id] = PacketManager::HandlerFor(uint8_t(id));
            PacketManager::SetHandler(uint8_t(id), &Record);
        }
        g_seen.clear();
        g_connected = false;
        g_quiet = false;
        g_retryCountdown = 0;
        g_inGame = false;
        CApp::state().inWorld = 0;
    }
    void TearDown() override {
        for (int id = 0; id < 256; ++id) PacketManager::SetHandler(uint8_t(id), saved_[id]);
        SetConnectionLossSink(nullptr);
        g_clientSock.reset();
        g_connected = false;
        g_inGame = false;
    }
    // Feeds all bytes, as much as there is room for at a time.
    static void Feed(CClientSock& sock, const Bytes& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            size_t n = sock.injectReceivedForTest(bytes.data() + at, bytes.size() - at);
            ASSERT_GT(n, 0u) << "no room at " << at;
            at += n;
        }
    }
    mvtest::ScopedSteppedClock clock_;  // a loss pauses through the clock

  private:
    MessageHandler saved_[256] = {};
};

Bytes Variable(uint8_t id, size_t total, uint8_t fill) {
    Bytes m(total, fill);
    m[0] = id;
    m[1] = uint8_t(total >> 8);
    m[2] = uint8_t(total);
    return m;
}

// The server's game stream: each message its own compressed unit.
Bytes Compressed(const std::vector<Bytes>& messages) {
    Bytes wire;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](const HuffmanCode& hc) {
        for (int i = hc.bits - 1; i >= 0; --i) {
            acc = (acc << 1) | ((hc.code >> i) & 1u);
            if (++bits == 8) wire.push_back(uint8_t(acc)), acc = 0, bits = 0;
        }
    };
    for (const Bytes& m : messages) {
        for (uint8_t b : m) put(kHuffmanCodes[b]);
        put(kHuffmanCodes[kHuffmanEndOfUnit]);
        if (bits) wire.push_back(uint8_t(acc << (8 - bits))), acc = 0, bits = 0;
    }
    return wire;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct LossCounter : ConnectionLossSink {
    int shown = 0;
    int reconnects = 0;
    void showConnectionLost() override { ++shown; }
    void reconnect(CClientSock&) override { ++reconnects; }
};

}  // namespace

TEST_F(Connection, FramesWhatArrivesInPieces) {
    const Bytes speech = {0x1C, 0x00, 0x06, 'a', 'b', 'c'};
    struct Case {
        const char* name;
        std::vector<Bytes> chunks;
        size_t afterFirst;  // messages dispatched after the first chunk
        std::vector<Bytes> messages;
    } cases[] = {
        {"variable message split after its length", {{0x1C, 0x00, 0x06, 'a'}, {'b', 'c'}}, 0, {speech}},
        {"variable message with only two bytes yet", {{0x1C, 0x00}, {0x06, 'a', 'b', 'c'}}, 0, {speech}},
        {"variable id alone", {{0x1C}, {0x00, 0x06, 'a', 'b', 'c'}}, 0, {speech}},
        {"lone one-byte message at the end", {{0x73, 0x01, 0x55}}, 2, {{0x73, 0x01}, {0x55}}},
        {"fixed message split", {{0x22, 0x01}, {0x02, 0x55}}, 0, {{0x22, 0x01, 0x02}, {0x55}}},
        {"pause, three messages, a second pause, resume",
         {{0x33, 0x01, 0x55, 0x73, 0x09, 0x22, 0x01, 0x02, 0x33, 0x07}, {0x33, 0x00, 0x55}},
         0,
         {{0x55}, {0x73, 0x09}, {0x22, 0x01, 0x02}, {0x55}}},
        {"held messages split across receives",
         {{0x33, 0x01, 0x1C, 0x00}, {0x06, 'a', 'b', 'c', 0x33}, {0x00}},
         0,
         {speech}},
        {"resume with nothing held", {{0x33, 0x00, 0x55, 0x55}}, 2, {{0x55}, {0x55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        CClientSock sock;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            Feed(sock, c.chunks[i]);
            if (i == 0) {
                EXPECT_EQ(g_seen.size(), c.afterFirst);
            }
        }
        EXPECT_EQ(g_seen, c.messages);
        EXPECT_FALSE(sock.holding());
    }
}

TEST_F(Connection, APauseThatWouldHoldMoreThanTheBufferReplaysEarly) {
    CClientSock sock;
    const Bytes a = Variable(0xAE, 30000, 1), b = Variable(0xAE, 30000, 2), c = Variable(0xAE, 30000, 3);
    Feed(sock, Cat({{0x33, 0x01}, a, b}));
    EXPECT_TRUE(g_seen.empty());
    EXPECT_TRUE(sock.holding());
    // The third would take the held bytes past 64 KB: the two held ones go first, the third after
    // them unheld, and the resume that follows finds nothing held.
    Feed(sock, Cat({c, {0x33, 0x00, 0x55}}));
    ASSERT_EQ(g_seen.size(), 4u);
    EXPECT_EQ(g_seen[0], a);
    EXPECT_EQ(g_seen[1], b);
    EXPECT_EQ(g_seen[2], c);
    EXPECT_EQ(g_seen[3], Bytes{0x55});
    EXPECT_FALSE(sock.holding());
}

// A quit signal that comes while a burst is handled stops it after the message being handled;
// the rest stays in the buffer (a save or a later pass would find it whole) and nothing is lost.
void RecordAndQuitAtTheThird(MessageView m, CClientSock& sock) {
    Record(m, sock);
    if (g_seen.size() == 3) std::raise(SIGTERM);
}

TEST_F(Connection, AQuitSignalStopsABurstBetweenTwoMessages) {
    platform::InstallQuitSignalHandlers();
    struct Restore {
        ~Restore() {
            platform::ClearQuitSignalForTest();
            for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
        }
    } restore;
    PacketManager::SetHandler(0x1C, &RecordAndQuitAtTheThird);
    std::vector<Bytes> burst;
    Bytes wire;
    for (int i = 0; i < 2000; ++i) {
        burst.push_back(Variable(0x1C, 8, uint8_t(i)));
        wire.insert(wire.end(), burst.back().begin(), burst.back().end());
    }
    for (bool game : {false, true}) {
        SCOPED_TRACE(game ? "game mode" : "login mode");
        g_seen.clear();
        CClientSock sock;
        const Bytes bytes = game ? Compressed(burst) : wire;
        sock.setGameMode(game);
        ASSERT_EQ(sock.injectReceivedForTest(bytes.data(), bytes.size()), bytes.size());
        ASSERT_TRUE(platform::QuitSignalled());
        EXPECT_EQ(g_seen.size(), 3u);
        sock.processReceived();  // another pass while the quit stands: still nothing more
        EXPECT_EQ(g_seen.size(), 3u);
        platform::ClearQuitSignalForTest();
        sock.processReceived();
        EXPECT_EQ(g_seen, burst);
    }
}

TEST_F(Connection, ABadLengthOrAnIdWithoutALengthDropsTheConnection) {
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"id above the table", {0x55, 0xC3, 0x00, 0x55}},
        {"id 0xFF", {0x55, 0xFF, 0x55, 0x55}},
        {"variable length 0", {0x55, 0x1C, 0x00, 0x00, 0x55}},
        {"variable length 2", {0x55, 0x1C, 0x00, 0x02, 0x55}},
        {"held variable length 1", {0x33, 0x01, 0x55, 0xAE, 0x00, 0x01, 0x55}},
    };
    LossCounter loss;
    SetConnectionLossSink(&loss);
    g_connected = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        loss.shown = 0;
        g_retryCountdown = 5;  // no rebuild in this test
        CClientSock sock;
        std::string log = mvtest::LogDuring([&] { Feed(sock, c.bytes); });
        EXPECT_NE(log.find("protocol error"), std::string::npos);
        EXPECT_EQ(loss.shown, 1);
        // What came before the bad message was handled, nothing after it.
        EXPECT_EQ(g_seen.size(), c.bytes[0] == 0x55 ? 1u : 0u);
        // The connection starts over clean: a good message now frames on its own.
        g_seen.clear();
        Feed(sock, {0x55, 0x55});
        EXPECT_EQ(g_seen.size(), 2u);
    }
}

TEST_F(Connection, GameModeDecodesBeforeFraming) {
    // The server's stream: each write a compressed unit, cut by the network anywhere.
    std::vector<Bytes> messages = {{0x55}, {0x73, 0x00}, Variable(0x1C, 300, 'x'), {0x22, 0x07, 0x01}};
    const Bytes wire = Compressed(messages);
    std::mt19937 rng(3);
    for (int round = 0; round < 20; ++round) {
        g_seen.clear();
        CClientSock sock;
        sock.setGameMode(true);
        for (size_t at = 0; at < wire.size();) {
            size_t n = std::min(wire.size() - at, size_t(1 + rng() % 7));
            Feed(sock, Bytes(wire.begin() + at, wire.begin() + at + n));
            at += n;
        }
        ASSERT_EQ(g_seen, messages) << "round " << round;
    }
}

TEST_F(Connection, TheSendBufferTakesExactly64KBAndALargerQueueIsADeadLink) {
    CClientSock sock;
    Bytes big(CClientSock::kBufferSize - 1, 0xAE);
    EXPECT_TRUE(sock.sendPacket(big.data(), big.size()));
    const uint8_t one[1] = {0x55};
    EXPECT_TRUE(sock.sendPacket(one, 1));
    EXPECT_EQ(sock.pendingSend().size(), CClientSock::kBufferSize);
    std::string log = mvtest::LogDuring([&] { EXPECT_FALSE(sock.sendPacket(one, 1)); });
    EXPECT_NE(log.find("send buffer full"), std::string::npos);
    EXPECT_EQ(sock.pendingSend().size(), CClientSock::kBufferSize);
    sock.clearPendingForTest();
    EXPECT_TRUE(sock.sendPacket(one, 1));  // later messages queue again
}

TEST_F(Connection, ALossRebuildsOutsideTheGameAtOnceThenEvery13thTimeAfterThePoll) {
    LossCounter loss;
    SetConnectionLossSink(&loss);
    g_clientSock = std::make_unique<CClientSock>();

    // Not meant to be connected: a closed handle is no loss.
    PollClientConnection();
    EXPECT_EQ(loss.shown, 0);
    EXPECT_EQ(loss.reconnects, 0);

    g_connected = true;
    CClientSock* first = g_clientSock.get();
    g_clientSock->poll();
    // The poll only marks the rebuild; the object stays until the main loop replaces it.
    EXPECT_TRUE(first->rebuildRequested());
    EXPECT_EQ(g_clientSock.get(), first);
    EXPECT_EQ(loss.shown, 1);
    for (int i = 0; i < 26; ++i) PollClientConnection();
    // Losses 1, 14 and 27 rebuild (the first marked by the direct poll above).
    EXPECT_EQ(loss.shown, 27);
    EXPECT_EQ(loss.reconnects, 3);
    EXPECT_NE(g_clientSock.get(), nullptr);

    // Only the game itself (after the login completed) stops the rebuild: a loss between entering
    // the world and the login's completion still logs in again.
    struct Phase {
        const char* name;
        uint32_t inWorld;
        bool inGame;
        int reconnects;
    };
    for (const Phase& phase :
         {Phase{"entered the world, login not complete", 1, false, 3}, Phase{"in the game", 1, true, 0}}) {
        SCOPED_TRACE(phase.name);
        CApp::state().inWorld = phase.inWorld;
        g_inGame = phase.inGame;
        g_retryCountdown = 0;
        loss.reconnects = 0;
        for (int i = 0; i < 27; ++i) PollClientConnection();
        EXPECT_EQ(loss.reconnects, phase.reconnects);
    }
    CApp::state().inWorld = 0;
    g_inGame = false;

    // Quiet: a closed handle is not reported.
    g_quiet = true;
    loss.shown = 0;
    PollClientConnection();
    EXPECT_EQ(loss.shown, 0);
}

// ---- on loopback -------------------------------------------------------------------------------

namespace {

// The peer's side, written from the stream's rules on its own.
struct PeerXor {
    uint32_t a, b;
    explicit PeerXor(uint32_t seed) {
        const NetKeys& k = DefaultNetKeys();
        uint16_t lo = uint16_t(seed), hi = uint16_t(seed >> 16);
        a = uint32_t(uint16_t(lo ^ k.xorS[0])) + (uint32_t(uint16_t(uint16_t(~lo) ^ k.xorS[1])) << 16);
        b = (uint32_t(uint16_t(uint16_t(~hi) ^ k.xorS[2])) << 16) + uint16_t(hi ^ k.xorS[3]);
    }
    uint8_t undo(uint8_t c) {
        const NetKeys& k = DefaultNetKeys();
        uint8_t plain = c ^ uint8_t(a & 0xFF);
        uint32_t t = ((a << 31) | (b >> 1)) ^ k.xorK[0];
        uint32_t nb = ((a << 31) | (t >> 1)) ^ k.xorK[1];
        a = ((a >> 1) | (b << 31)) ^ k.xorK[2];
        b = nb;
        return plain;
    }
};

struct PeerDecipher {
    BF_KEY key;
    unsigned char iv[8];
    int num = 0;
    size_t underKey = 0;
    size_t turn = 0;
    PeerDecipher() { load(true); }
    void load(bool first) {
        static const int order[] = {1, 4, 7, 10, 2, 5, 8, 0, 3, 6, 9};
        const int k = order[turn % 11];
        BF_set_key(&key, 6, DefaultNetKeys().blowfishKeys[k]);
        std::memcpy(iv, first ? DefaultNetKeys().iv1[k] : DefaultNetKeys().iv2[k], 8);
        num = 0;
        underKey = 0;
    }
    Bytes undo(const Bytes& in) {
        Bytes out(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            if (underKey == 21036) ++turn, load(false);
            BF_cfb64_encrypt(&in[i], &out[i], 1, &key, iv, &num, BF_DECRYPT);
            ++underKey;
        }
        return out;
    }
};

// A loopback peer: the listener, the accepted socket, and reading with the client pumped between
// the waits (waits are on the socket's readiness, with a bound).
struct Peer {
    platform::TcpListener listener;
    platform::TcpSocket socket;
    bool listen() { return listener.listen({platform::kLoopback, 0}); }
    bool accept() {
        socket = listener.accept(2000);
        return socket.isOpen();
    }
    Bytes readSome() {
        uint8_t buf[65536];
        socket.poll(10);
        platform::IoResult r = socket.receive(buf, sizeof buf);
        return r.status == platform::IoStatus::Moved ? Bytes(buf, buf + r.bytes) : Bytes();
    }
    Bytes read(size_t n, const std::function<void()>& pump = {}) {
        Bytes out;
        uint8_t buf[65536];
        for (int idle = 0; out.size() < n && idle < 200;) {
            if (pump) pump();
            socket.poll(10);
            platform::IoResult r = socket.receive(buf, std::min(sizeof buf, n - out.size()));
            if (r.status == platform::IoStatus::Moved)
                out.insert(out.end(), buf, buf + r.bytes), idle = 0;
            else if (r.status == platform::IoStatus::WouldBlock)
                ++idle;
            else
                break;
        }
        return out;
    }
};

uint32_t SeedOf(const Bytes& four) {
    return uint32_t(four[0]) << 24 | uint32_t(four[1]) << 16 | uint32_t(four[2]) << 8 | four[3];
}

}  // namespace

TEST_F(Connection, SendsTheSeedThenTheLoginStreamThatThePeerUndoes) {
    Peer peer;
    ASSERT_TRUE(peer.listen());
    CClientSock sock;
    ASSERT_EQ(sock.connect(platform::kLoopback, peer.listener.port(), 0x8A1B2C3Du), 1);
    ASSERT_TRUE(peer.accept());
    Bytes login(62, 0);
    login[0] = 0x80;
    std::memcpy(&login[1], "tester", 6);
    std::memcpy(&login[31], "secret", 6);
    login[61] = 0x5D;
    ASSERT_TRUE(sock.sendPacket(login.data(), login.size()));
    Bytes got = peer.read(4 + login.size(), [&] { sock.poll(); });
    ASSERT_EQ(got.size(), 4 + login.size());
    EXPECT_EQ(SeedOf(got), 0x8A1B2C3Du);
    EXPECT_EQ(g_connectionSeed, 0x8A1B2C3Du);
    PeerXor x(0x8A1B2C3Du);
    Bytes plain;
    for (size_t i = 4; i < got.size(); ++i) plain.push_back(x.undo(got[i]));
    EXPECT_EQ(plain, login);
    EXPECT_NE(Bytes(got.begin() + 4, got.end()), login);

    // A seed of 0 takes this machine's address, which then stays the connection seed.
    Peer second;
    ASSERT_TRUE(second.listen());
    ASSERT_EQ(sock.connect(platform::kLoopback, second.listener.port(), 0), 1);
    ASSERT_TRUE(second.accept());
    Bytes seed = second.read(4);
    ASSERT_EQ(seed.size(), 4u);
    EXPECT_EQ(SeedOf(seed), CClientSock::localAddress());
    EXPECT_EQ(g_connectionSeed, CClientSock::localAddress());
}

TEST_F(Connection, ThePeersCloseIsALossAfterWhatItSentIsHandled) {
    LossCounter loss;
    SetConnectionLossSink(&loss);
    g_connected = true;
    g_retryCountdown = 5;
    Peer peer;
    ASSERT_TRUE(peer.listen());
    CClientSock sock;
    ASSERT_EQ(sock.connect(platform::kLoopback, peer.listener.port(), 1), 1);
    ASSERT_TRUE(peer.accept());
    const uint8_t last[2] = {0x55, 0x55};
    ASSERT_EQ(peer.socket.send(last, 2).bytes, 2u);
    peer.socket.close();
    for (int i = 0; i < 100 && sock.isConnected(); ++i) {
        sock.socketReadyForTest(10);
        sock.poll();
    }
    EXPECT_FALSE(sock.isConnected());
    EXPECT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(loss.shown, 1);
}

TEST_F(Connection, GameModeEnciphersOnceWithTheKeyChangeAtExactly21036Bytes) {
    Peer peer;
    ASSERT_TRUE(peer.listen());
    CClientSock sock;
    ASSERT_EQ(sock.connect(platform::kLoopback, peer.listener.port(), 7), 1);
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(peer.read(4).size(), 4u);
    sock.setLoginStreamSuppressed(true);
    sock.setGameMode(true);

    std::mt19937 rng(11);
    Bytes plain, wire;
    auto queue = [&](size_t n) {
        Bytes chunk(n);
        for (auto& b : chunk) b = uint8_t(rng());
        ASSERT_TRUE(sock.queueBytes(chunk.data(), n));
        plain.insert(plain.end(), chunk.begin(), chunk.end());
    };
    auto drain = [&] {
        while (sock.sendPending()) {
            Bytes got = peer.readSome();
            wire.insert(wire.end(), got.begin(), got.end());
        }
    };
    // Random pieces up to exactly 21,036 bytes: still the first key.
    while (plain.size() < size_t(kCipherKeySpan)) {
        queue(std::min(size_t(1 + rng() % 3000), size_t(kCipherKeySpan) - plain.size()));
        drain();
    }
    EXPECT_EQ(sock.cipherKeyIndexForTest(), 1);
    EXPECT_EQ(sock.cipherByteCountForTest(), kCipherKeySpan);
    while (plain.size() < 50000) {
        queue(1 + rng() % 3000);
        drain();
    }
    EXPECT_EQ(sock.cipherKeyIndexForTest(), 7);
    // One block of more than 42,072 bytes changes the key twice.
    queue(43000);
    drain();
    EXPECT_EQ(sock.cipherKeyIndexForTest(), 2);
    Bytes rest = peer.read(plain.size() - wire.size());
    wire.insert(wire.end(), rest.begin(), rest.end());
    ASSERT_EQ(wire.size(), plain.size());
    PeerDecipher d;
    EXPECT_EQ(d.undo(wire), plain);
}

TEST_F(Connection, APartialSendKeepsTheEncipheredStreamUnbroken) {
    Peer peer;
    ASSERT_TRUE(peer.listen());
    CClientSock sock;
    ASSERT_EQ(sock.connect(platform::kLoopback, peer.listener.port(), 7), 1);
    ASSERT_TRUE(peer.accept());
    ASSERT_EQ(peer.read(4).size(), 4u);
    sock.setLoginStreamSuppressed(true);
    sock.setGameMode(true);
    std::mt19937 rng(5);
    Bytes plain;
    // The peer reads nothing until the kernel's buffers are full and a send leaves bytes queued.
    bool leftOver = false;
    for (int i = 0; i < 2000 && !leftOver; ++i) {
        Bytes chunk(CClientSock::kBufferSize - sock.pendingSend().size());
        for (auto& b : chunk) b = uint8_t(rng());
        ASSERT_TRUE(sock.queueBytes(chunk.data(), chunk.size()));
        plain.insert(plain.end(), chunk.begin(), chunk.end());
        leftOver = sock.sendPending() != 0;
    }
    ASSERT_TRUE(leftOver);
    // The kernel is still full: this attempt moves nothing, which is no error.
    EXPECT_NE(sock.sendPending(), 0);
    ASSERT_TRUE(sock.isConnected());
    // More plain bytes behind the enciphered ones still queued.
    Bytes tail(1000);
    for (auto& b : tail) b = uint8_t(rng());
    const size_t room = CClientSock::kBufferSize - sock.pendingSend().size();
    tail.resize(std::min(tail.size(), room));
    ASSERT_TRUE(sock.queueBytes(tail.data(), tail.size()));
    plain.insert(plain.end(), tail.begin(), tail.end());
    Bytes wire = peer.read(plain.size(), [&] { sock.poll(); });
    ASSERT_EQ(wire.size(), plain.size());
    PeerDecipher d;
    EXPECT_TRUE(d.undo(wire) == plain);
}

TEST_F(Connection, AReusedConnectionStartsItsStreamsAfresh) {
    Peer peer;
    ASSERT_TRUE(peer.listen());
    CClientSock sock;
    Feed(sock, {0x33, 0x01, 0x1C, 0x00});  // holding, and half a message waiting
    sock.setGameMode(true);
    Feed(sock, {0xFF});  // a code and a part of the next one
    const uint8_t more[1] = {0x01};
    sock.queueBytes(more, 1);
    sock.sendPending();
    ASSERT_EQ(sock.connect(platform::kLoopback, peer.listener.port(), 9), 1);
    EXPECT_FALSE(sock.holding());
    EXPECT_TRUE(sock.pendingSend().empty());
    EXPECT_EQ(sock.cipherByteCountForTest(), 0);
    g_seen.clear();
    Feed(sock, {0x44, 0x68});  // 0x55 from bit 0 of a fresh decoder
    EXPECT_EQ(g_seen, std::vector<Bytes>{{0x55}});
}
