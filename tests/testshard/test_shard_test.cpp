/*
 * Plays the client by hand against a scripted server over loopback sockets. A test lists the
 * server's steps, starts the shard, sends raw bytes through PlayedClient, then joins the shard and
 * compares its result, received messages and seeds with what was sent. The login connection
 * carries a clear seed and XOR-streamed bytes; after a relay the client's bytes go through the
 * game cipher and the server's replies are Huffman coded. start() comes before the ports are read,
 * and join() before received() and seeds().
 */
#include "testshard/test_shard.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "client_side.h"
#include "core/files/byte_reader.h"
#include "support/test_env.h"
#include "testshard/default_script.h"
#include "testshard/huffman_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace testshard;

// Sent in the clear and also used to set up the XOR stream, so both ends must work from this same
// value.
constexpr uint32_t kLoginSeed = 0x0A000207u;
// Given to Relay by the scripts; the client must read it back from the relay and send it as the
// game connection's seed.
constexpr uint32_t kGameKey = 0x5EED1234u;
constexpr int kShortMs = 2000;

// Fixed fields make this 1 + 30 + 30 + 1 = 62 bytes, whatever the length of the names.
Bytes AccountLogin(const std::string& account, const std::string& password) {
    ByteWriter w;
    w.u8(0x80);
    w.fixedString(account, 30);
    w.fixedString(password, 30);
    w.u8(0);
    return w.take();
}

// 1 + 4 + 30 + 30 = 65 bytes. The key goes out big-endian, the order in which followRelay reads
// it.
Bytes GameLogin(uint32_t key, const std::string& account, const std::string& password) {
    ByteWriter w;
    w.u8(0x91);
    w.u32be(key);
    w.fixedString(account, 30);
    w.fixedString(password, 30);
    return w.take();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The client's login: connect, the seed in the clear, then the XOR-streamed account login.
struct PlayedClient {
    platform::TcpSocket login;
    platform::TcpSocket game;

    // Seed and message leave in one send, but the seed stays outside the XOR stream. The stream is
    // local to this call, so its state is gone afterwards and a later message on this connection
    // cannot continue it.
    bool logIn(uint16_t port, const Bytes& firstMessage = AccountLogin("tester", "hunter2")) {
        if (!login.connect({platform::kLoopback, port}, kShortMs)) return false;
        clientside::XorStream stream(kLoginSeed, DefaultNetKeys());
        return clientside::SendAll(login, Concat({clientside::SeedBytes(kLoginSeed), stream.apply(firstMessage)}));
    }
    // Reads the relay from the login connection and connects where it points, sending seed.
    bool followRelay(uint32_t* key, uint32_t seedOverride = 0) {
        // The relay is 1 id byte, 4 of address, 2 of port and 4 of key, 11 in all, and is read
        // without any decoding. *key is left untouched when this check fails.
        Bytes relay = clientside::ReceiveExactly(login, 11);
        if (relay.size() != 11 || relay[0] != 0x8C) return false;
        ByteReader r(relay.data(), relay.size());
        r.skip(1);
        const uint32_t address = r.u32be();
        const uint16_t port = r.u16be();
        *key = r.u32be();
        if (!game.connect({address, port}, kShortMs)) return false;
        // Zero means no override, so a test cannot force a seed of 0 this way.
        return clientside::SendAll(game, clientside::SeedBytes(seedOverride ? seedOverride : *key));
    }
};

TEST(TestShard, DefaultScriptDecodesTheAccountNameAndSendsTheServerList) {
    TestShard shard(DefaultLoginScript(kShortMs, kShortMs));
    ASSERT_TRUE(shard.start());
    ShardResult result;
    Bytes list;
    // The log is captured just while the lambda runs, so join() has to be inside it for the
    // script's lines to be included. A failed ASSERT in here leaves the lambda alone; the test
    // goes on to the check of result.
    const std::string log = mvtest::LogDuring([&] {
        PlayedClient client;
        ASSERT_TRUE(client.logIn(shard.loginPort()));
        list = clientside::ReceiveExactly(client.login, 46);
        client.login.close();
        result = shard.join();
    });
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NE(log.find("account login of \"tester\""), std::string::npos) << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos) << "the password reached the log";

    ASSERT_EQ(list.size(), 46u);
    // The reads below use up the list exactly: 1 + 2 + 1 + 2 of header, then 2 + 32 + 2 + 4 for
    // the one server, which is 46.
    ByteReader r(list.data(), list.size());
    EXPECT_EQ(r.u8(), 0xA8);
    EXPECT_EQ(r.u16be(), 46);
    r.skip(1);  // login key byte
    EXPECT_EQ(r.u16be(), 1);
    EXPECT_EQ(r.u16be(), 1);
    EXPECT_EQ(r.fixedString(32), "Test Shard");
    r.skip(2);
    EXPECT_EQ(r.u32be(), platform::kLoopback);
    EXPECT_FALSE(r.error());

    const auto got = shard.received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id(), 0x80);
    EXPECT_EQ(shard.seeds(), std::vector<uint32_t>{kLoginSeed});
}

// The relayed game connection: an enciphered 0x91 deciphered by the server, then coded writes,
// one split inside a code and held until the client has its first part, a pause and a resume,
// and the server's close.
TEST(TestShard, RelayedGameConnectionDeciphersAndCodes) {
    const Bytes loginComplete = {0x55};
    const Bytes version = {0xBD, 0x00, 0x08, 'a', 'b', 'c', 'd', 0x00};
    const Bytes ping = {0x73, 0x00};
    // Counted in coded bytes on the wire, not in bytes of the plain message.
    const size_t splitAt = 3;
    TestShard shard({Accept(kShortMs), Expect(0x80, kShortMs), Relay(kGameKey, kShortMs), Expect(0x91, kShortMs),
                     Send(loginComplete), SendSplit(version, splitAt, kShortMs), PauseStream(), Send(ping),
                     ResumeStream(), Close()});
    ASSERT_TRUE(shard.start());
    PlayedClient client;
    ASSERT_TRUE(client.logIn(shard.loginPort()));
    uint32_t key = 0;
    ASSERT_TRUE(client.followRelay(&key));
    EXPECT_EQ(key, kGameKey);
    clientside::Encipher cipher(DefaultNetKeys());
    const Bytes gameLogin = GameLogin(key, "tester", "hunter2");
    // Both pieces must go through the same cipher object, since its state runs on from byte 20 to
    // byte 21. The server has to join them again: got[1] below is the whole 65-byte login.
    ASSERT_TRUE(clientside::SendAll(client.game, cipher.apply(Bytes(gameLogin.begin(), gameLogin.begin() + 20))));
    ASSERT_TRUE(clientside::SendAll(client.game, cipher.apply(Bytes(gameLogin.begin() + 20, gameLogin.end()))));

    // All of the first coded message plus the three bytes sent before the split. Asking for more
    // here would wait on bytes that are held back until release().
    const size_t before = HuffmanEncode(loginComplete).size() + splitAt;
    Bytes wire = clientside::ReceiveExactly(client.game, before);
    ASSERT_EQ(wire.size(), before);
    shard.release();
    const Bytes rest = clientside::ReceiveUntilClosed(client.game);  // to the server's close
    wire.insert(wire.end(), rest.begin(), rest.end());
    bool whole = false;
    // The two 0x33 messages are what PauseStream and ResumeStream put on the wire, with the ping
    // between them in script order.
    EXPECT_EQ(clientside::HuffmanDecode(wire, &whole),
              Concat({loginComplete, version, {0x33, 0x01}, ping, {0x33, 0x00}}));
    EXPECT_TRUE(whole);

    ShardResult result = shard.join();
    ASSERT_TRUE(result.ok) << result.error;
    const auto got = shard.received();
    ASSERT_EQ(got.size(), 2u);
    // Connections count from 0: the login connection is 0 and the relayed one is 1.
    EXPECT_EQ(got[1].connection, 1);
    EXPECT_EQ(got[1].mode, StreamMode::Game);
    EXPECT_EQ(got[1].bytes, gameLogin);
    EXPECT_EQ(shard.seeds(), (std::vector<uint32_t>{kLoginSeed, kGameKey}));
}

// A client that takes the relay's address for its own goes on over the login connection,
// enciphered and with no new seed; the server follows it there.
TEST(TestShard, RelayKeptOnTheLoginConnectionSwitchesItToGameMode) {
    TestShard shard({Accept(kShortMs), Expect(0x80, kShortMs), Relay(kGameKey, kShortMs), Expect(0x91, kShortMs),
                     Send({0x55}), Close()});
    ASSERT_TRUE(shard.start());
    PlayedClient client;
    ASSERT_TRUE(client.logIn(shard.loginPort()));
    Bytes relay = clientside::ReceiveExactly(client.login, 11);
    ASSERT_EQ(relay.size(), 11u);
    ByteReader r(relay.data(), relay.size());
    r.skip(1);
    EXPECT_EQ(r.u32be(), shard.gameAddress());
    EXPECT_EQ(r.u16be(), shard.gamePort());
    EXPECT_EQ(r.u32be(), kGameKey);
    const Bytes gameLogin = GameLogin(kGameKey, "tester", "hunter2");
    // A fresh cipher starts at the first byte after the relay, though the connection has already
    // carried XOR-streamed bytes.
    ASSERT_TRUE(clientside::SendAll(client.login, clientside::Encipher(DefaultNetKeys()).apply(gameLogin)));
    // The reply is Huffman coded here too, so the change of mode covers both directions of the old
    // connection.
    EXPECT_EQ(clientside::HuffmanDecode(clientside::ReceiveUntilClosed(client.login)), Bytes{0x55});

    ShardResult result = shard.join();
    ASSERT_TRUE(result.ok) << result.error;
    const auto got = shard.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].connection, 0);
    EXPECT_EQ(got[1].mode, StreamMode::Game);
    EXPECT_EQ(got[1].bytes, gameLogin);
    EXPECT_EQ(shard.seeds().size(), 1u);
}

// More than 42,072 enciphered bytes in random chunks: two key changes inside the stream, and every
// message framed and deciphered intact on the server's side.
TEST(TestShard, GameStreamSurvivesKeyChangesUnderRandomChunks) {
    TestShard shard({Accept(kShortMs), Expect(0x80, kShortMs), Relay(kGameKey, kShortMs), Expect(0x91, kShortMs),
                     DrainUntilClosed(10000)});
    ASSERT_TRUE(shard.start());
    PlayedClient client;
    ASSERT_TRUE(client.logIn(shard.loginPort()));
    uint32_t key = 0;
    ASSERT_TRUE(client.followRelay(&key));

    Bytes plain = GameLogin(key, "tester", "hunter2");
    std::vector<Bytes> walks;
    // 65 bytes of login and 7 for each walk: 7,134 walks bring the stream to 50,003 bytes.
    for (uint32_t i = 0; plain.size() < 50000; ++i) {
        // The last four bytes hold i big-endian, so no two walks are equal and a lost, doubled or
        // shifted message shows up at its index.
        Bytes walk = {0x02,      uint8_t(i & 7), uint8_t(i), uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8),
                      uint8_t(i)};
        plain.insert(plain.end(), walk.begin(), walk.end());
        walks.push_back(walk);
    }
    clientside::Encipher cipher(DefaultNetKeys());
    // A fixed seed gives the same chunk sizes on every run, so a failure can be repeated.
    std::mt19937 rng(21);
    for (size_t at = 0; at < plain.size();) {
        // Chunks of 1 to 3,000 bytes, clipped to what is left, take no account of the 7-byte
        // messages and may end inside one.
        size_t n = std::min<size_t>(1 + rng() % 3000, plain.size() - at);
        ASSERT_TRUE(clientside::SendAll(client.game,
                                        cipher.apply(Bytes(plain.begin() + long(at), plain.begin() + long(at + n)))));
        at += n;
    }
    EXPECT_EQ(cipher.keyIndex(), 7) << "the stream should cross two key changes";
    // The script's last step drains until the client closes, so this has to come before join().
    client.game.close();

    ShardResult result = shard.join();
    ASSERT_TRUE(result.ok) << result.error;
    const auto got = shard.received();
    // The account login and the game login come first, hence the offset of 2.
    ASSERT_EQ(got.size(), 2 + walks.size());
    for (size_t i = 0; i < walks.size(); ++i) ASSERT_EQ(got[2 + i].bytes, walks[i]) << "walk " << i;
}

// A write far larger than the socket buffers waits for room and loses nothing.
TEST(TestShard, LargeWriteWaitsForTheReader) {
    Bytes big;
    for (int m = 0; m < 40; ++m) {
        // 0xEA60 is 60,000, the message's full length with its 3-byte header; 40 of them make
        // 2,400,000 bytes.
        Bytes message = {0xA6, 0xEA, 0x60};  // 60,000 bytes
        // Adding m shifts the pattern from one message to the next, so swapped messages would not
        // compare equal.
        for (int i = 3; i < 60000; ++i) message.push_back(uint8_t(i * 7 + m));
        big.insert(big.end(), message.begin(), message.end());
    }
    TestShard shard({Accept(kShortMs), Expect(0x80, kShortMs), Send(big), Close()});
    ASSERT_TRUE(shard.start());
    PlayedClient client;
    ASSERT_TRUE(client.logIn(shard.loginPort()));
    // No relay has happened, so the bytes arrive uncoded and compare directly.
    EXPECT_EQ(clientside::ReceiveUntilClosed(client.login), big);
    ShardResult result = shard.join();
    EXPECT_TRUE(result.ok) << result.error;
}

// Each script fails with a reason the test can read; none hangs.
TEST(TestShard, FailuresEndTheScriptWithTheirReason) {
    // Each row pairs a script with the client's moves that break it; error is a part of the
    // expected text, not the whole.
    const struct {
        const char* what;
        ShardScript script;
        std::function<void(TestShard&, PlayedClient&)> client;
        const char* error;
    } cases[] = {
        {"no client", {Accept(30)}, [](TestShard&, PlayedClient&) {}, "no client came"},
        {"another id",
         {Accept(kShortMs), Expect(0x80, kShortMs)},
         [](TestShard& s, PlayedClient& c) {
             c.logIn(s.loginPort(), {0xA0, 0x00, 0x01});
         },
         "expected 0x80, got 0xA0"},
        {"id without a length",
         {Accept(kShortMs), Expect(0x80, kShortMs)},
         [](TestShard& s, PlayedClient& c) {
             c.logIn(s.loginPort(), {0xC7, 0x00, 0x00});
         },
         "has no length"},
        {"closed while waiting",
         {Accept(kShortMs), Expect(0x80, kShortMs)},
         [](TestShard& s, PlayedClient& c) {
             // Two bytes of a 62-byte login, then the close: the server is left with an unfinished
             // message.
             c.logIn(s.loginPort(), {0x80, 0x01});
             c.login.close();
         },
         "closed while waiting for 0x80"},
        {"wrong game seed",
         {Accept(kShortMs), Expect(0x80, kShortMs), Relay(kGameKey, kShortMs)},
         [](TestShard& s, PlayedClient& c) {
             uint32_t key = 0;
             c.logIn(s.loginPort());
             // The override is not zero, so it replaces the key as the seed on the game
             // connection.
             c.followRelay(&key, kGameKey + 1);
         },
         "seed is not the relay key"},
    };
    for (const auto& c : cases) {
        TestShard shard(c.script);
        ASSERT_TRUE(shard.start());
        // Stays open until after join() unless the row closes it, so a row about a wrong id is not
        // ended by a lost connection instead.
        PlayedClient client;
        c.client(shard, client);
        ShardResult result = shard.join();
        // A failed script still counts as finished; ok alone tells the two outcomes apart.
        EXPECT_TRUE(result.finished) << c.what;
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
    }
}

TEST(TestShard, DestroyingStopsAWaitingScript) {
    // Left alone, this step would wait a minute. Holding the shard by pointer lets reset() run the
    // destructor between the two clock readings.
    auto shard = std::make_unique<TestShard>(ShardScript{Accept(60000)});
    ASSERT_TRUE(shard->start());
    const auto before = std::chrono::steady_clock::now();
    shard.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
}

}  // namespace
