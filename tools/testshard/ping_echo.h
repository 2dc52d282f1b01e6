// The test server's round-trip responders: UDP sockets on loopback addresses (127.0.0.2,
// 127.0.0.3, ...) on the ping port, served by one thread, that answer the client's measurement
// datagrams in one of several manners: echo them, stay silent, answer with a bogus burst and
// index, answer from another address than the one asked, or echo after a delay.
//
// Shared between the responders' thread and the caller: the counters (atomics) and the stop
// flag. The thread waits in poll on the steady clock (a guard, not a pacing); a delay is real
// time, so a test that wants exact values uses a stepped clock and no delay.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "forge/shard_files.h"

namespace testshard {

enum class PingManner {
    Echo,  // the datagram back, as it came
    Silent,  // nothing
    Bogus,  // burst 20 and index 255, from the right address
    Foreign,  // the datagram back from the responder's twin address (its own + 0x100)
    Delayed,  // the datagram back after delayMs
    Short,  // 39 bytes of it back
    Twice,  // the datagram back two times
};

struct PingResponder {
    uint32_t address = 0;  // host order; the Foreign manner answers from address + 0x100
    PingManner manner = PingManner::Echo;
    uint32_t delayMs = 0;
};

constexpr uint32_t kFirstPingAddress = 0x7F000002;  // 127.0.0.2

// n echoing responders on 127.0.0.2 onwards.
std::vector<PingResponder> EchoResponders(int n, PingManner manner = PingManner::Echo);

class PingEcho {
  public:
    PingEcho();
    ~PingEcho();
    PingEcho(const PingEcho&) = delete;
    PingEcho& operator=(const PingEcho&) = delete;

    // Binds every responder on port (0: the first bind picks a free port, which all then share;
    // see port()) and starts the thread. False, with nothing running, when a bind fails.
    bool start(const std::vector<PingResponder>& responders, uint16_t port);
    void stop();
    uint16_t port() const { return port_; }
    bool running() const { return thread_.joinable(); }

    std::atomic<int> received{0};  // datagrams that reached a responder
    std::atomic<int> answered{0};  // datagrams sent back

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    uint16_t port_ = 0;
};

// The test server program's hook: an echoing responder for each listed server's address on the
// ping port, started beside the login road (null when none can bind); they stop when the result
// goes. 127.0.0.1 gets none: the client's datagrams come from there, and a responder on it would
// take the answers meant for the client.
std::unique_ptr<PingEcho> StartPingEchoes(const std::vector<uint32_t>& addresses, uint16_t port);
// The same for the servers of the shard description, on the client's default ping port.
constexpr uint16_t kPingPort = 12000;
std::unique_ptr<PingEcho> StartPingEchoes(const forge::ShardDescription& shard, uint16_t port = kPingPort);

}  // namespace testshard
