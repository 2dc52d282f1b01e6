#include "platform/signals.h"

#include <csignal>

namespace platform {
namespace {
volatile std::sig_atomic_t g_quit = 0;
extern "C" void OnQuitSignal(int) { g_quit = 1; }
}  // namespace

void InstallQuitSignalHandlers() {
    struct sigaction sa {};
    sa.sa_handler = &OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}
bool QuitSignalled() { return g_quit != 0; }
void ClearQuitSignalForTest() { g_quit = 0; }
}  // namespace platform
