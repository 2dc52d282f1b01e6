#include "net/gms_sock.h"

#include "core/app/mv_report.h"

std::unique_ptr<CGMSSock> g_gmsSock;

namespace MessengerLink {
namespace {
State g_state;
}
State& state() { return g_state; }
void ResetForLogOut() {
    g_state.userId = -1;
    g_state.listStatus = kListUnavailable;
}
void ResetForTest() { g_state = State{}; }
}  // namespace MessengerLink

int32_t& MessengerUserId() { return MessengerLink::state().userId; }

CGMSSock::CGMSSock() { MVReport::outputText("CGMSSock::CGMSSock(): begin.\n"); }
CGMSSock::~CGMSSock() = default;
void CGMSSock::poll() {}
