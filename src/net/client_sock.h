// The one connection to the login or game server. CClientSock sends the 4-byte seed, keeps the
// 64 KB send and receive buffers, runs one non-blocking network step per main-loop pass, applies
// the stream transforms (login XOR stream when queueing, the send cipher and the receive decoder
// in game mode), cuts what arrives into messages, holds them while the server pauses the stream
// and hands each to PacketManager::DispatchMessage.
//
// Main thread only. A lost connection outside the game is rebuilt, but never by the object
// itself while its own poll runs: connectionLost only marks it, and PollClientConnection (the
// main loop's call) replaces it after the poll has returned.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "net/client_crypt.h"
#include "platform/socket_watch.h"
#include "platform/tcp_socket.h"

// A socket handle and its mode; closed when the object goes.
class CSocket {
  public:
    CSocket() = default;
    virtual ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    void close() { socket_.close(); }
    void setBlocking() { socket_.setBlocking(true); }
    void setNonBlocking() { socket_.setBlocking(false); }
    bool isOpen() const { return socket_.isOpen(); }
    // The socket into the main loop's watch (nothing while closed): for bytes while there is room
    // to take them, for room to send while sending (bytes wait, or a connect is pending).
    void watchSocket(platform::SocketWatch& watch, bool receiving, bool sending) const {
        watch.Add(socket_, receiving, sending);
    }

  protected:
    platform::TcpSocket socket_;
};

class CClientSock : public CSocket {
  public:
    static constexpr size_t kBufferSize = 65536;
    // How long a connect may take before it counts as failed.
    static constexpr int kConnectTimeoutMs = 4000;

    CClientSock();
    ~CClientSock() override;

    // Connects to address:port (host order), sends the seed and starts the login stream; every
    // buffer, the decoder and the send cipher start afresh. A seed of 0 takes this machine's
    // address, which then becomes the connection seed. The two-argument form uses the
    // connection seed. 1 when connected, 0 otherwise.
    int connect(uint32_t address, uint16_t port, uint32_t seed);
    int connect(uint32_t address, uint16_t port);
    // One network step: read what came, send what waits, frame and dispatch.
    void poll();
    // What the next step waits for: bytes and a close while the receive buffer has room (a full
    // one that the server's pause holds would otherwise wake every pass), room to send while
    // bytes wait.
    void watch(platform::SocketWatch& w) const { watchSocket(w, received_ < kBufferSize, pending_ > 0); }
    // Queues one built message of length bytes. False (logged, the link then counts as dead)
    // when it does not fit in the send buffer.
    bool sendPacket(const uint8_t* message, size_t length);
    bool queueBytes(const uint8_t* bytes, size_t count);
    // One send attempt; non-zero while bytes remain queued.
    int sendPending();
    // Sends until nothing is queued or the link is gone (waits a few seconds at most).
    void flush();
    // The log-out's flush: sends until nothing is queued, the link is gone or timeoutMs of
    // waiting for the socket have passed (a peer that reads nothing cannot hold the client).
    // True when everything went.
    bool flushWithin(int timeoutMs);
    // The one reaction to every loss (see PollClientConnection for the rebuild).
    void connectionLost();
    // Decodes (in game mode) and frames what has been received.
    void processReceived();

    // Game mode: what is sent is enciphered, what arrives is decoded. The relay to the game
    // server turns it on together with the suppressed login stream.
    void setGameMode(bool on) { gameMode_ = on; }
    bool gameMode() const { return gameMode_; }
    void setLoginStreamSuppressed(bool on) { loginStreamSuppressed_ = on; }
    bool loginStreamSuppressed() const { return loginStreamSuppressed_; }

    bool isConnected() const { return isOpen(); }
    // The address and port (host order) of the last connect; 0 before one.
    uint32_t peerAddress() const { return peerAddress_; }
    uint16_t peerPort() const { return peerPort_; }
    // Closes the socket and forgets everything received and queued; a handler that calls it
    // ends the framing of the current pass (the relay's old connection). Returns the received
    // bytes behind the message being handled, which are dropped with it.
    size_t discardReceived();
    bool isGamePhase() const { return gameMode_; }
    bool rebuildRequested() const { return rebuild_; }
    bool holding() const { return holding_; }
    // This machine's IPv4 address in host order, 0 when it cannot be found.
    static uint32_t localAddress();

    // The queued bytes as they will leave (after the login stream; in game mode the leading
    // ones may already be enciphered).
    std::span<const uint8_t> pendingSend() const { return {send_.get(), pending_}; }
    void clearPendingForTest() { pending_ = enciphered_ = 0; }
    void setGamePhaseForTest(bool on) { gameMode_ = on; }
    // Bytes as if received from the socket (as many as there is room for; that count is
    // returned), then processed as a poll would.
    size_t injectReceivedForTest(const uint8_t* bytes, size_t count);
    // Waits at most timeoutMs for the socket to have something to do (a test's loopback peer).
    void socketReadyForTest(int timeoutMs) const { socket_.poll(timeoutMs); }
    int32_t cipherByteCountForTest() const { return cipherCount_; }
    int cipherKeyIndexForTest() const { return crypt_.keyIndex(); }

  private:
    struct Held {
        uint32_t offset;  // from the start of the held run
        uint32_t length;
    };

    void resetStreams();
    void encipherPending();
    void frame(uint8_t* buffer, size_t& count);
    // Dispatches or holds the message at buffer[base + offset]; false when the connection was
    // reset under it (the caller stops framing).
    bool dispatchPacket(uint8_t* buffer, size_t& count, size_t& base, size_t offset, size_t length);
    bool replayHeld(uint8_t* buffer, size_t& base);
    void protocolError(const char* what, uint8_t id, size_t length);
    void drop();

    std::unique_ptr<uint8_t[]> receive_;
    std::unique_ptr<uint8_t[]> send_;
    std::unique_ptr<uint8_t[]> decoded_;
    size_t received_ = 0;
    size_t pending_ = 0;
    size_t enciphered_ = 0;  // leading pending bytes already enciphered
    size_t decodedCount_ = 0;
    uint8_t bitPosition_ = 0;

    CClientCrypt crypt_;
    int32_t cipherCount_ = 0;
    LoginStream loginStream_;
    bool loginStreamOn_ = false;
    bool loginStreamSuppressed_ = false;
    bool gameMode_ = false;

    bool holding_ = false;
    size_t heldBytes_ = 0;
    std::vector<Held> grouped_;  // GroupedPackets: the held messages, in the order received

    bool rebuild_ = false;
    bool inPoll_ = false;
    uint32_t peerAddress_ = 0;
    uint16_t peerPort_ = 0;
    size_t behindCurrent_ = 0;  // received bytes behind the message being dispatched
    // Bumped whenever the buffers are emptied under a running framing (connect, drop).
    uint32_t generation_ = 0;
};

// What a loss asks of the login flow and the gumps, which install it once at start-up.
class ConnectionLossSink {
  public:
    virtual ~ConnectionLossSink() = default;
    // First of all: the held item's picture goes, since nothing dropped now could reach the
    // server (the held record waits for the world reset). The default keeps it.
    virtual void dropHeldPicture() {}
    // "Connection lost", unless the message box slot already holds a box.
    virtual void showConnectionLost() = 0;
    // The rebuild outside the game: choose a login server, connect the fresh connection and
    // send the account login when it connected.
    virtual void reconnect(CClientSock& fresh) = 0;
};
void SetConnectionLossSink(ConnectionLossSink* sink);

// The current connection: made at start-up, freed at shutdown (null outside that span).
extern std::unique_ptr<CClientSock> g_clientSock;
// The connection seed: 0 at start, set by the relay and by a connect that found it 0.
extern uint32_t g_connectionSeed;
// Set while the client means to be connected (the login road sets it, every drop clears it).
extern bool g_connected;
// Set when the client enters the game after the login, cleared at the main menu and at logout;
// the speech line takes keys only while it is set.
extern bool g_inGame;
// While set a closed handle is not reported as a lost connection.
extern bool g_quiet;
// Every 13th loss outside the game rebuilds; the first one at once.
extern int32_t g_retryCountdown;

// The main loop's network step: polls the current connection, then carries out what the poll
// asked for (a rebuild after a loss) and frees connections replaced during it.
void PollClientConnection();
// Makes next the current connection; the old one lives until the running poll has returned.
void ReplaceClientSock(std::unique_ptr<CClientSock> next);

// The network library object.
class CNetInfo {
  public:
    CNetInfo();
    virtual ~CNetInfo() = default;
};
extern std::unique_ptr<CNetInfo> g_netInfo;
