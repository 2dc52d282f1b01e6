#include "platform/socket_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "platform/tcp_socket.h"

namespace platform {
namespace {

std::atomic<uint64_t> g_wakes{0};
std::atomic<int> g_wakeFd{-1};

// The wake-up: an eventfd made at the first use (two threads at once: one keeps its own), kept
// until the process ends.
int WakeHandle() {
    int fd = g_wakeFd.load();
    if (fd >= 0) return fd;
    int made = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (made < 0) return -1;
    if (!g_wakeFd.compare_exchange_strong(fd, made)) {
        ::close(made);
        return fd;
    }
    return made;
}

void TakeWake() {
    uint64_t n = 0;
    while (::read(WakeHandle(), &n, sizeof n) > 0) {
    }
}

}  // namespace

void SocketWatch::Add(const TcpSocket& socket, bool readable, bool writable) {
    if (socket.fd_ >= 0 && (readable || writable)) entries_.push_back({socket.fd_, readable, writable});
}

namespace {
// An error or a hang-up is reported whatever is asked; a socket watched only for room to send
// that has neither is not woken by its bytes.
pollfd WatchedFd(const SocketWatch::Entry& e) {
    return {e.handle, static_cast<short>((e.readable ? POLLIN : 0) | (e.writable ? POLLOUT : 0)), 0};
}
}  // namespace

bool WaitWatched(const SocketWatch& watch, int extraHandle, uint32_t timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(watch.Entries().size() + 2);
    const int wake = WakeHandle();
    if (wake >= 0) fds.push_back({wake, POLLIN, 0});
    if (extraHandle >= 0) fds.push_back({extraHandle, POLLIN, 0});
    for (const SocketWatch::Entry& e : watch.Entries())
        fds.push_back(WatchedFd(e));
    // A signal (a quit) ends the wait early: the caller looks at its flags again.
    const int n = ::poll(fds.data(), fds.size(), static_cast<int>(timeoutMs > 0x7FFFFFFFu ? 0x7FFFFFFFu : timeoutMs));
    if (n <= 0) return false;
    if (wake >= 0 && fds[0].revents) TakeWake();
    return true;
}

bool AnyWatchedReady(const SocketWatch& watch) {
    std::vector<pollfd> fds;
    for (const SocketWatch::Entry& e : watch.Entries())
        fds.push_back(WatchedFd(e));
    return !fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0;
}

void WakeMainThread() {
    WakeHandle();
    WakeMainThreadFromSignal();
}

void PrepareMainThreadWake() { WakeHandle(); }

void WakeMainThreadFromSignal() {
    g_wakes.fetch_add(1);
    const int fd = g_wakeFd.load();
    const uint64_t one = 1;
    if (fd >= 0) {
        const ssize_t n = ::write(fd, &one, sizeof one);  // full only after 2^64 - 2 rings
        (void)n;
    }
}

uint64_t MainThreadWakeCount() { return g_wakes.load(); }

}  // namespace platform
