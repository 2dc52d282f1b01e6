// The scripted test server: the server side of the wire on loopback, run on a thread of its own
// from a list of steps, so that a test can drive a real client on its own thread.
//
// Each accepted connection starts with the client's 4-byte seed in the clear. On a login
// connection the server takes the XOR stream off what it receives and sends bytes as they are;
// on a game connection (one accepted through a relay) it deciphers the send cipher and
// Huffman-codes every write, closing each with the end code and zero padding. What it receives
// is framed by the shared length table and recorded.
//
// Shared between the script's thread and the test: the record of received messages, the result
// and the release of a hold, all under the server's one lock; the stop flag is atomic. Steps wait
// in poll with their own timeout (a guard against a peer that never comes, not a pacing: no step
// depends on how long it waited), measured on the steady clock because a test's stepped clock
// never moves on its own.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/net_keys.h"

namespace testshard {

enum class StreamMode { Login, Game };

struct ShardMessage {
    int connection = 0;  // 0 for the first accepted connection, 1 for the next, ...
    StreamMode mode = StreamMode::Login;
    std::vector<uint8_t> bytes;  // the whole message, id (and length field) included
    uint32_t time = 0;  // ShardOptions::clock at its arrival (0 without one)
    uint8_t id() const { return bytes.empty() ? 0 : bytes[0]; }
};

struct ShardStep {
    enum class Kind {
        Accept,
        Expect,
        Send,
        SendRaw,
        SendSplit,
        Hold,
        Close,
        Relay,
        DrainUntilClosed,
        React,
        Fail,
        CloseListener
    };
    Kind kind = Kind::Hold;
    uint8_t id = 0;
    std::vector<uint8_t> bytes;
    size_t splitAt = 0;
    int timeoutMs = 0;
    uint32_t key = 0;
    // Runs on the server's thread with the message that Expect took.
    std::function<void(const ShardMessage&)> onMessage;
    // Send: runs on the server's thread once the connection has taken every byte.
    std::function<void()> onSent;
    // React: the steps to run next for the message taken (inserted after this step), and for the
    // client's close of the connection while waiting (unset: the close is a failure).
    std::function<std::vector<ShardStep>(const ShardMessage&)> react;
    std::function<std::vector<ShardStep>()> onClosed;
    // React: the steps to run when no message came within the timeout (unset: a failure).
    std::function<std::vector<ShardStep>()> onTimeout;
    // Accept: a client that does not come within the timeout ends the script as finished.
    bool optional = false;
    // Relay: where the relay points (0: the game listener's address and port).
    uint32_t address = 0;
    uint16_t port = 0;
    bool toLoginListener = false;  // the port is the login listener's
    std::string text;  // Fail: why
};

using ShardScript = std::vector<ShardStep>;

constexpr int kDefaultTimeoutMs = 5000;
constexpr uint32_t kRelayLoopback = 0x7F000002;  // 127.0.0.2

// Waits for a client on the login listener and reads its seed.
ShardStep Accept(int timeoutMs = kDefaultTimeoutMs);
// The next message on the current connection must have this id.
ShardStep Expect(uint8_t id, int timeoutMs = kDefaultTimeoutMs,
                 std::function<void(const ShardMessage&)> onMessage = {});
// One write of a message or of several (coded on a game connection).
ShardStep Send(std::vector<uint8_t> bytes);
// Bytes on the wire exactly as given, whatever the connection's mode (for foreign streams).
ShardStep SendRaw(std::vector<uint8_t> bytes);
// The wire form of bytes (coded on a game connection) in two writes: the first at wire bytes before
// splitAt, then a hold (see Hold), then the rest. On a game connection the first write therefore
// ends inside a code, which is the point.
ShardStep SendSplit(std::vector<uint8_t> bytes, size_t splitAt, int holdMs = kDefaultTimeoutMs);
// The server's pause and resume of the stream (0x33 with byte 1 not 0, and with 0).
ShardStep PauseStream();
ShardStep ResumeStream();
// Waits until the test calls TestShard::release() or timeoutMs passes; then goes on either way.
ShardStep Hold(int timeoutMs = kDefaultTimeoutMs);
ShardStep Close();
// Sends the relay 0x8C with the game listener's address, its port and key, then accepts the game
// connection there, which becomes the current one; its seed must equal key. A client that takes
// the address for its own keeps the login connection and goes on enciphered: then that one
// becomes the game connection (no new seed).
ShardStep Relay(uint32_t key, int timeoutMs = kDefaultTimeoutMs);
// Records whatever comes until the client closes the connection (or timeoutMs passes: a failure).
ShardStep DrainUntilClosed(int timeoutMs = kDefaultTimeoutMs);
// Takes the next message of any id (recorded like Expect's) and runs the steps that react returns
// for it next; the server's way to answer what the client chooses. onClosed gives the steps for a
// client that closes the connection meanwhile.
ShardStep React(std::function<std::vector<ShardStep>(const ShardMessage&)> react,
                std::function<std::vector<ShardStep>()> onClosed = {}, int timeoutMs = kDefaultTimeoutMs);
// A React that, when no message comes within timeoutMs, runs the steps onTimeout returns (a
// server's own pace: what it sends between the client's messages).
ShardStep ReactOrTick(std::function<std::vector<ShardStep>(const ShardMessage&)> react,
                      std::function<std::vector<ShardStep>()> onClosed,
                      std::function<std::vector<ShardStep>()> onTimeout, int timeoutMs);
// An Accept after which the script may end: no client within timeoutMs ends it as finished.
ShardStep AcceptIfComes(int timeoutMs = kDefaultTimeoutMs);
// Ends the script with this failure.
ShardStep Fail(std::string why);
// The relay to this address and port (toLoginListener: the login listener's port) with key; the
// connection that follows is taken as Relay takes it.
ShardStep RelayTo(uint32_t address, uint16_t port, bool toLoginListener, uint32_t key,
                  int timeoutMs = kDefaultTimeoutMs);
// Stops listening for login connections: a client's reconnect is refused from then on.
ShardStep CloseListener();

struct ShardOptions {
    uint16_t loginPort = 0;  // 0: a free port, see TestShard::loginPort()
    uint16_t gamePort = 0;
    // A loopback address other than 127.0.0.1 by default: the client keeps its login connection
    // for a relay to its own address, and where the host's name resolves to 127.0.0.1 that would
    // be every relay to 127.0.0.1. Falls back to 127.0.0.1 where it cannot be listened on.
    uint32_t gameAddress = kRelayLoopback;
    NetKeys keys = CurrentNetKeys();
    // The client's clock as the test steps it, read on the server's thread for every message
    // received (so it must be safe to call there, e.g. an atomic the test keeps in step).
    std::function<uint32_t()> clock;
    // When set, every message received is appended to this file as a line of message_log.h.
    std::string messageLogPath;
};

struct ShardResult {
    bool finished = false;  // the script ran to its end (or failed)
    bool ok = false;
    std::string error;  // the first failure, with the step's number
};

class TestShard {
  public:
    explicit TestShard(ShardScript script, ShardOptions options = {});
    // Stops a script still running (its current wait ends within a few milliseconds) and joins.
    ~TestShard();
    TestShard(const TestShard&) = delete;
    TestShard& operator=(const TestShard&) = delete;

    // Opens the login listener on 127.0.0.1 and the game listener on the game address, and starts
    // the script's thread; false when a listener cannot be opened (then nothing runs).
    bool start();
    uint16_t loginPort() const { return loginPort_; }
    uint16_t gamePort() const { return gamePort_; }
    uint32_t gameAddress() const { return gameAddress_; }

    // Ends the current Hold (or the next one, if none is waiting yet).
    void release();
    // Waits for the script to end and returns how it ended.
    ShardResult join();

    // A copy of what was received so far, in order.
    std::vector<ShardMessage> received() const;
    // The seeds that the accepted connections sent, in order.
    std::vector<uint32_t> seeds() const;

  private:
    struct Runner;
    ShardScript script_;
    ShardOptions options_;
    uint16_t loginPort_ = 0;
    uint16_t gamePort_ = 0;
    uint32_t gameAddress_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasePending_ = false;
    std::vector<ShardMessage> received_;
    std::vector<uint32_t> seeds_;
    ShardResult result_;
    std::atomic<bool> stop_{false};

    std::unique_ptr<Runner> runner_;
    std::thread thread_;
};

}  // namespace testshard
