// TCP over IPv4 for the game's connections and for the test server: non-blocking sockets
// (close-on-exec, no Nagle delay, no SIGPIPE), readiness by a zero-timeout poll, and a
// listener for loopback peers. "Would block" is never an error: it means nothing moved this pass.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform {

// Addresses are in host order, first part in the high byte (127.0.0.1 = 0x7F000001).
struct NetAddress {
    uint32_t ipv4 = 0;
    uint16_t port = 0;
};
constexpr uint32_t kLoopback = 0x7F000001;

enum class IoStatus {
    Moved,  // bytes > 0 were sent or received
    WouldBlock,  // nothing this pass, try again later
    Closed,  // the peer closed the connection (a receive of 0 bytes)
    Failed,  // any other error; lastError() says which
};

struct IoResult {
    IoStatus status = IoStatus::Failed;
    size_t bytes = 0;
};

enum class ConnectState { Connected, Pending, Failed };

struct Readiness {
    bool readable = false;
    bool writable = false;
    bool failed = false;  // an error is pending or the peer hung up
};

class TcpSocket {
  public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;

    bool isOpen() const { return fd_ >= 0; }
    // Starts a non-blocking connect: Connected or Pending on success, Failed otherwise.
    ConnectState startConnect(NetAddress to);
    // Waits at most timeoutMs (0 = only look) for a pending connect to finish.
    ConnectState waitConnected(int timeoutMs);
    // Connects and waits at most timeoutMs; true once connected.
    bool connect(NetAddress to, int timeoutMs);

    IoResult send(const uint8_t* data, size_t size);
    IoResult receive(uint8_t* data, size_t capacity);
    // Waits at most timeoutMs for bytes, the peer's close or an error, without waking for
    // writability, which a connected socket nearly always has (a server waiting for its peer).
    Readiness waitReadable(int timeoutMs) const;
    // Zero-timeout look at the socket (timeoutMs > 0 waits that long for something to happen).
    Readiness poll(int timeoutMs = 0) const;
    // Stops sending (the peer then receives a close) but keeps reading possible.
    void shutdownSend();
    // Sockets start non-blocking; blocking mode is for a send that must finish (the log-out).
    bool setBlocking(bool on);
    // The kernel's send buffer size (SO_SNDBUF), so tests can make a send take only a part.
    bool setSendBufferSize(int bytes);
    bool setReceiveBufferSize(int bytes);
    void close();
    int lastError() const { return lastError_; }

  private:
    friend class TcpListener;
    friend class SocketWatch;
    explicit TcpSocket(int fd) : fd_(fd) {}
    int fd_ = -1;
    int lastError_ = 0;
};

// This machine's IPv4 address (its host name resolved, first address), host order; 0 when the
// name does not resolve.
uint32_t LocalIPv4Address();

class TcpListener {
  public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens at the address; port 0 picks a free port (see port()).
    bool listen(NetAddress at);
    uint16_t port() const { return port_; }
    bool isOpen() const { return fd_ >= 0; }
    // Waits at most timeoutMs for a peer; a socket that is not open when none came.
    TcpSocket accept(int timeoutMs);
    void close();

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

}  // namespace platform
