/*
 * Sends and receives whole IPv4 datagrams on one non-blocking descriptor, with the same status
 * values as the stream socket. open() must come first, as bind() and the transfers fail without a
 * descriptor; bind() then fixes the local port and records it in port_. There are two kinds of
 * wait: poll and WaitAnyReadable count real milliseconds, while waitReadable and waitWritable go
 * through waitFor, which measures in the platform clock's time.
 */
#include "platform/udp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/socket_address.h"

namespace platform {

namespace {

// A full buffer, an interrupted call or the kernel out of buffers for a moment: try again.
bool Transient(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR || e == ENOBUFS; }

}  // namespace

UdpSocket::~UdpSocket() { close(); }

// The source is left closed and without a port, so a single object closes the descriptor.
UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(std::exchange(other.port_, 0)), lastError_(other.lastError_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        port_ = std::exchange(other.port_, 0);
        lastError_ = other.lastError_;
    }
    return *this;
}

bool UdpSocket::open() {
    // Opening again drops the old descriptor together with its binding and options.
    close();
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) lastError_ = errno;
    return fd_ >= 0;
}

bool UdpSocket::bind(NetAddress at, bool shareAddress) {
    if (fd_ < 0) return false;
    // The option has an effect only if it is set before the bind below.
    if (shareAddress) {
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    }
    sockaddr_in sa = ToSockaddr(at.ipv4, at.port);
    // The descriptor stays open after a failed bind, so the caller can try another port without a
    // new open().
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        lastError_ = errno;
        return false;
    }
    socklen_t len = sizeof sa;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        lastError_ = errno;
        return false;
    }
    // Taken from getsockname, so it holds the kernel's choice when port 0 was asked for.
    port_ = ntohs(sa.sin_port);
    return true;
}

bool UdpSocket::setBlocking(bool on) {
    if (fd_ < 0) return false;
    int flags = ::fcntl(fd_, F_GETFL, 0);
    if (flags < 0) return false;
    flags = on ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd_, F_SETFL, flags) == 0;
}

bool UdpSocket::setReceiveBufferSize(int bytes) {
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

IoResult UdpSocket::sendTo(NetAddress to, const uint8_t* data, size_t size) {
    if (fd_ < 0) return {IoStatus::Failed, 0};
    sockaddr_in sa = ToSockaddr(to.ipv4, to.port);
    ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    // A datagram goes as a whole, so a short count is a failure, recorded as EMSGSIZE. An empty
    // datagram is valid and returns Moved with 0 bytes.
    if (n >= 0 && size_t(n) == size) return {IoStatus::Moved, size};
    if (n < 0 && Transient(errno)) return {IoStatus::WouldBlock, 0};
    lastError_ = n < 0 ? errno : EMSGSIZE;
    return {IoStatus::Failed, 0};
}

// The byte count may exceed capacity: a 2000-byte datagram read into 1500 bytes returns Moved with
// 2000, though 1500 were stored, so compare before using the data. A count of 0 is an empty
// datagram, not a close. The sender is written only on Moved.
IoResult UdpSocket::receiveFrom(uint8_t* data, size_t capacity, NetAddress& from) {
    if (fd_ < 0) return {IoStatus::Failed, 0};
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // MSG_TRUNC: the result is the datagram's own length, so an oversized one is seen as such.
    ssize_t n = ::recvfrom(fd_, data, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) {
        if (Transient(errno)) return {IoStatus::WouldBlock, 0};
        lastError_ = errno;
        return {IoStatus::Failed, 0};
    }
    from.ipv4 = sa.sin_family == AF_INET ? ntohl(sa.sin_addr.s_addr) : 0;
    from.port = sa.sin_family == AF_INET ? ntohs(sa.sin_port) : 0;
    return {IoStatus::Moved, size_t(n)};
}

// Room to send is not asked for, so writable stays false in the result.
Readiness UdpSocket::poll(int timeoutMs) const {
    Readiness r;
    if (fd_ < 0) {
        r.failed = true;
        return r;
    }
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return r;
    r.readable = (p.revents & POLLIN) != 0;
    r.failed = (p.revents & (POLLERR | POLLNVAL)) != 0;
    return r;
}

// ms is in the clock's time, and RealWaitMs gives the length for poll. The ticks are read before
// the wait so that the time that passed can be compared with ms afterwards.
bool UdpSocket::waitFor(short events, uint32_t ms) const {
    if (fd_ < 0) return false;
    Clock& clock = GetClock();
    const uint32_t before = clock.TickCount();
    const uint32_t real = clock.RealWaitMs(ms);
    pollfd p{fd_, events, 0};
    // Capped because a larger value would turn negative as an int, and poll would then wait
    // without limit.
    const int n = ::poll(&p, 1, static_cast<int>(real > 0x7fffffffu ? 0x7fffffffu : real));
    // An error event alone also ends the poll, but gives false as the wanted event is not there.
    if (n > 0) return (p.revents & events) != 0;
    if (n == 0) {
        // Nothing came for the whole wait: let the clock see it pass (a stepped clock advances; the
        // system clock has, but for the part of a millisecond its ticks may not show yet).
        const uint32_t seen = clock.TickCount() - before;
        // With ms 50 and 49 ticks seen, the last 1 is slept. The unsigned difference stays right
        // when the tick count wraps.
        if (seen < ms) clock.SleepMs(ms - seen);
    }
    return false;  // an interrupted wait: the caller looks again with the time it has left
}

bool UdpSocket::waitReadable(uint32_t ms) const { return waitFor(POLLIN, ms); }
bool UdpSocket::waitWritable(uint32_t ms) const { return waitFor(POLLOUT, ms); }

// Closed sockets are skipped, and with none open it returns at once without waiting. An error on a
// socket also counts as true, and the caller has to look at each one to find which it was.
bool WaitAnyReadable(const UdpSocket* sockets, size_t count, int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (sockets[i].fd_ >= 0) fds.push_back({sockets[i].fd_, POLLIN, 0});
    if (fds.empty()) return false;
    return ::poll(fds.data(), fds.size(), timeoutMs < 0 ? 0 : timeoutMs) > 0;
}

void UdpSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

}  // namespace platform
