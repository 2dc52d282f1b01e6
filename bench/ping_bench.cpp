// The round-trip measurement on 32 loopback responders (the test server's echoes on 127.0.0.2
// onwards) beside a bare loop of the same 640 datagrams: a socket opened and bound the same way,
// every datagram sent, then every answer received, nothing checked or timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/files/config.h"
#include "login/login_state.h"
#include "login/ping_servers.h"
#include "platform/udp_socket.h"
#include "testshard/ping_echo.h"

namespace {

// Each benchmark starts its own echo responders and sends to the port they report. The first runs
// PingServers through the global settings and login state, filling both beforehand and resetting
// them afterwards; the second needs only a local socket. Their counters average the answers per
// iteration, so lost replies show up beside the time.
constexpr int kServers = 32;

struct PingFixture {
    testshard::PingEcho echo;
    std::vector<testshard::PingResponder> responders = testshard::EchoResponders(kServers);
    bool ok = false;
    // Members initialise in declaration order, so the responders exist before start receives them.
    PingFixture() { ok = echo.start(responders, 0); }
};
void BM_PingServers32(benchmark::State& state) {
    PingFixture f;
    if (!f.ok) return state.SkipWithError("responders cannot bind");
    g_settings.PingPort = f.echo.port();
    int64_t answered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Fresh rows each pass keep an earlier round trip from counting as a new answer.
        std::vector<Login::ServerRow> rows(kServers);
        for (int i = 0; i < kServers; ++i) rows[size_t(i)].address = f.responders[size_t(i)].address;
        Login::state().servers = rows;
        state.ResumeTiming();
        PingServers();
        for (const Login::ServerRow& r : Login::state().servers) answered += r.roundTrip < Login::kNoPing;
    }
    state.counters["servers_answered"] = benchmark::Counter(double(answered), benchmark::Counter::kAvgIterations);
    Login::state().servers.clear();
    g_settings = Settings{};
}
// Real time is used because waiting for replies costs hardly any CPU time.
BENCHMARK(BM_PingServers32)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareDatagramLoop640(benchmark::State& state) {
    PingFixture f;
    if (!f.ok) return state.SkipWithError("responders cannot bind");
    const uint16_t port = f.echo.port();
    int64_t received = 0;
    for (auto _ : state) {
        platform::UdpSocket s;
        s.open();
        s.bind({0, port}, true);
        // Nothing is read until all sends finish, so the buffer allows 2048 bytes per reply: 32 *
        // 20 * 2048 = 1,310,720 bytes.
        s.setReceiveBufferSize(kServers * Login::kPingBursts * 2048);
        for (int burst = 0; burst < Login::kPingBursts; ++burst)
            for (int i = 0; i < kServers; ++i) {
                const auto d = Login::BuildPingDatagram(port, uint8_t(i), uint8_t(burst));
                s.sendTo({f.responders[size_t(i)].address, port}, d.data(), d.size());
            }
        uint8_t buf[Login::kPingDatagramSize + 1];
        int got = 0;
        while (got < kServers * Login::kPingBursts) {
            platform::NetAddress from;
            if (s.receiveFrom(buf, sizeof buf, from).status == platform::IoStatus::Moved) {
                ++got;
                continue;
            }
            // Reached only when no datagram was waiting. A poll that finds nothing ends the pass,
            // so a lost reply gives 639 rather than an endless loop.
            if (!s.poll(1000).readable) break;
        }
        received += got;
    }
    state.counters["datagrams"] = benchmark::Counter(double(received), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BareDatagramLoop640)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
