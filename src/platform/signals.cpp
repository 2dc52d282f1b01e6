#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "platform/socket_watch.h"

namespace platform {
namespace {
volatile std::sig_atomic_t g_quit = 0;
volatile std::sig_atomic_t g_log_fd = -1;

constexpr char kAtOnce[] =
    "signals: a second quit signal while the first was not yet handled: ending at once (exit 1).\n";

void WriteAll(int fd, const char* text, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

// Only async-signal-safe calls here.
extern "C" void OnQuitSignal(int) {
    if (g_quit) {
        WriteAll(STDERR_FILENO, kAtOnce, sizeof kAtOnce - 1);
        if (g_log_fd >= 0) WriteAll(g_log_fd, kAtOnce, sizeof kAtOnce - 1);
        _exit(1);
    }
    g_quit = 1;
    WakeMainThreadFromSignal();  // a wait on the main thread looks at the flag now
}
}  // namespace

void InstallQuitSignalHandlers() {
    PrepareMainThreadWake();
    struct sigaction sa {};
    sa.sa_handler = &OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

bool QuitSignalled() { return g_quit != 0; }
void ClearQuitSignalForTest() { g_quit = 0; }

void SetQuitSignalLog(const std::string& path) {
    // The new file is open before the old descriptor goes, so a signal between finds one of them.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    const int old = g_log_fd;
    g_log_fd = fd;
    if (old >= 0) ::close(old);
}
}  // namespace platform
