// UDP over IPv4 for the server round-trip measurement and its test responders: a non-blocking,
// close-on-exec datagram socket bound to an address and port, sends to and receives from any
// peer with the sender's address, and waits for readiness. Waits given by the current clock
// (waitReadable, waitWritable) never block longer than the clock allows, so a test with a stepped
// clock does not sit out a silent peer's whole time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/tcp_socket.h"

namespace platform {

class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    UdpSocket(UdpSocket&& other) noexcept;
    UdpSocket& operator=(UdpSocket&& other) noexcept;

    // A fresh non-blocking datagram socket (any open one is closed first).
    bool open();
    bool isOpen() const { return fd_ >= 0; }
    // Binds to the address (ipv4 0: any local address; port 0 picks a free one, see port()).
    // shareAddress lets sockets bound to a more specific address hold the same port beside it
    // (the measurement on any address and a responder on 127.0.0.2, both on the ping port).
    bool bind(NetAddress at, bool shareAddress);
    uint16_t port() const { return port_; }
    bool setBlocking(bool on);
    // The kernel's receive buffer (SO_RCVBUF; the system may cap it): room for the datagrams
    // that arrive before the socket is read.
    bool setReceiveBufferSize(int bytes);

    // One datagram to the peer: Moved (all of it), WouldBlock (the buffer is full: try again
    // later) or Failed (this peer cannot be reached from here; lastError() says why).
    IoResult sendTo(NetAddress to, const uint8_t* data, size_t size);
    // The next datagram: Moved with bytes = its whole length, which may exceed capacity (only
    // capacity bytes are stored); WouldBlock when none is waiting; Failed on an error.
    IoResult receiveFrom(uint8_t* data, size_t capacity, NetAddress& from);

    // Real waits: at most timeoutMs (0: only look).
    Readiness poll(int timeoutMs = 0) const;
    // Waits by the current clock for a datagram or for room to send: at most ms of the clock's
    // time, really blocking at most Clock::RealWaitMs(ms); a wait that saw nothing lets the whole
    // ms pass on the clock.
    bool waitReadable(uint32_t ms) const;
    bool waitWritable(uint32_t ms) const;

    void close();
    int lastError() const { return lastError_; }

  private:
    friend bool WaitAnyReadable(const UdpSocket* sockets, size_t count, int timeoutMs);
    bool waitFor(short events, uint32_t ms) const;
    int fd_ = -1;
    uint16_t port_ = 0;
    int lastError_ = 0;
};

// Real wait of at most timeoutMs until one of count sockets has a datagram (a responder thread
// serving many addresses).
bool WaitAnyReadable(const UdpSocket* sockets, size_t count, int timeoutMs);

}  // namespace platform
