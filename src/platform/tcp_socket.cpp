/*
 * Wraps one IPv4 stream descriptor per object and turns the results of the system calls into small
 * status values. A TcpSocket gets its descriptor from startConnect or from TcpListener::accept,
 * and both ways make it non-blocking with TCP_NODELAY set. A connect that is Pending has to be
 * followed by waitConnected before its outcome is known; connect does both steps. fd_ is -1 while
 * closed, and the methods test for that first, so calls on a closed object fail or do nothing.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/net_resolve.h"
#include "platform/socket_address.h"

namespace platform {

namespace {

// On failure errno is left as socket() set it, for startConnect to record.
int OpenStream() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool WouldBlock(int e) { return e == EAGAIN || e == EWOULDBLOCK; }

}  // namespace

TcpSocket::~TcpSocket() { close(); }

// The source is left with -1, so its destructor does not close the descriptor that moved here.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : fd_(std::exchange(other.fd_, -1)), lastError_(other.lastError_) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
    // Without this test a self-assignment would close the socket it is meant to keep.
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        lastError_ = other.lastError_;
    }
    return *this;
}

ConnectState TcpSocket::startConnect(NetAddress to) {
    close();
    fd_ = OpenStream();
    if (fd_ < 0) {
        lastError_ = errno;
        return ConnectState::Failed;
    }
    sockaddr_in sa = ToSockaddr(to.ipv4, to.port);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return ConnectState::Connected;
    // An interrupted connect goes on in the kernel, so EINTR is waited for like EINPROGRESS;
    // calling connect again would not restart it.
    if (errno == EINPROGRESS || errno == EINTR) return ConnectState::Pending;
    // Saved before close(), which may change errno.
    lastError_ = errno;
    close();
    return ConnectState::Failed;
}

// A connect that ends, well or badly, makes the descriptor writable, so poll alone cannot tell
// success from refusal; SO_ERROR does.
ConnectState TcpSocket::waitConnected(int timeoutMs) {
    if (fd_ < 0) return ConnectState::Failed;
    pollfd p{fd_, POLLOUT, 0};
    // A negative timeout would make poll wait without limit; here it means just a look, as in the
    // other waits.
    int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (n == 0) return ConnectState::Pending;
    if (n < 0) {
        if (errno == EINTR) return ConnectState::Pending;
        lastError_ = errno;
        return ConnectState::Failed;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
        lastError_ = err;
        close();
        return ConnectState::Failed;
    }
    return ConnectState::Connected;
}

bool TcpSocket::connect(NetAddress to, int timeoutMs) {
    ConnectState s = startConnect(to);
    if (s == ConnectState::Pending) s = waitConnected(timeoutMs);
    // Still pending after the wait: the attempt is given up and closed, so a later try starts with
    // a new descriptor.
    if (s == ConnectState::Pending) {
        lastError_ = ETIMEDOUT;
        close();
        return false;
    }
    return s == ConnectState::Connected;
}

IoResult TcpSocket::send(const uint8_t* data, size_t size) {
    if (fd_ < 0) return {IoStatus::Failed, 0};
    if (size == 0) return {IoStatus::WouldBlock, 0};
    // The kernel may take a part: of 1000 bytes offered, 600 may be reported as Moved, and the
    // caller must offer the other 400 again. MSG_NOSIGNAL turns a send to a gone peer into an
    // error instead of a SIGPIPE.
    ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
    if (n > 0) return {IoStatus::Moved, size_t(n)};
    if (n < 0 && (WouldBlock(errno) || errno == EINTR)) return {IoStatus::WouldBlock, 0};
    lastError_ = n < 0 ? errno : 0;
    return {IoStatus::Failed, 0};
}

IoResult TcpSocket::receive(uint8_t* data, size_t capacity) {
    if (fd_ < 0) return {IoStatus::Failed, 0};
    // Must come before recv, where a result of 0 for an empty buffer would look like the peer's
    // close.
    if (capacity == 0) return {IoStatus::WouldBlock, 0};
    ssize_t n = ::recv(fd_, data, capacity, 0);
    if (n > 0) return {IoStatus::Moved, size_t(n)};
    if (n == 0) return {IoStatus::Closed, 0};
    if (WouldBlock(errno) || errno == EINTR) return {IoStatus::WouldBlock, 0};
    lastError_ = errno;
    return {IoStatus::Failed, 0};
}

Readiness TcpSocket::waitReadable(int timeoutMs) const {
    Readiness r;
    if (fd_ < 0) {
        r.failed = true;
        return r;
    }
    pollfd p{fd_, POLLIN, 0};
    // A timeout and a failed poll, an interrupted one included, both return with no flag set. The
    // peer's close shows as readable, and the receive that follows reports Closed.
    if (::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return r;
    r.readable = (p.revents & POLLIN) != 0;
    r.failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    return r;
}

Readiness TcpSocket::poll(int timeoutMs) const {
    Readiness r;
    if (fd_ < 0) {
        r.failed = true;
        return r;
    }
    pollfd p{fd_, POLLIN | POLLOUT, 0};
    int n = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    if (n <= 0) return r;
    r.readable = (p.revents & POLLIN) != 0;
    r.writable = (p.revents & POLLOUT) != 0;
    r.failed = (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    return r;
}

void TcpSocket::shutdownSend() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_WR);
}

bool TcpSocket::setBlocking(bool on) {
    if (fd_ < 0) return false;
    int flags = ::fcntl(fd_, F_GETFL, 0);
    if (flags < 0) return false;
    // Changes the one bit and keeps the other status flags.
    flags = on ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return ::fcntl(fd_, F_SETFL, flags) == 0;
}

bool TcpSocket::setSendBufferSize(int bytes) {
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

bool TcpSocket::setReceiveBufferSize(int bytes) {
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

// May be called repeatedly. lastError_ stays, so the reason can still be read after a failed
// connect has closed the socket.
void TcpSocket::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

uint32_t LocalIPv4Address() {
    char name[256] = {};
    // One byte is held back from a zeroed buffer, so the name is terminated even if it was cut
    // short.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == 0) return 0;
    std::vector<uint32_t> addresses;
    if (!ResolveIPv4(name, addresses) || addresses.empty()) return 0;
    return addresses.front();
}

TcpListener::~TcpListener() { close(); }

bool TcpListener::listen(NetAddress at) {
    close();
    fd_ = OpenStream();
    if (fd_ < 0) return false;
    // Has to be set before bind; it lets a restarted listener take a port whose old connections
    // are still in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa = ToSockaddr(at.ipv4, at.port);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd_, 8) != 0) {
        close();
        return false;
    }
    // Reads the bound address back over sa, because with port 0 the kernel has just chosen the
    // number.
    socklen_t len = sizeof sa;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close();
        return false;
    }
    port_ = ntohs(sa.sin_port);
    return true;
}

TcpSocket TcpListener::accept(int timeoutMs) {
    if (fd_ < 0) return TcpSocket();
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0) return TcpSocket();
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are given again. The listener itself does not block, so a peer that left after the poll
    // makes this fail instead of hang.
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return TcpSocket();
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return TcpSocket(fd);
}

void TcpListener::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    port_ = 0;
}

}  // namespace platform
