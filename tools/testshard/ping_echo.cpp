/*
 * Each responder gets a bound UDP socket, and one thread receives on all of them and answers in
 * each responder's manner. start binds everything in a local Impl, stores it and then launches the
 * thread; stop raises the flag, joins the thread and frees the sockets after that. A pass of the
 * loop sends the delayed answers that are due, then reads at most one datagram per socket, and the
 * loop waits only after a pass that read nothing. The StartPingEchoes functions turn server
 * addresses into a list of echoing responders and start it.
 */
#include "testshard/ping_echo.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "core/app/mv_report.h"
#include "platform/udp_socket.h"

namespace testshard {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kMaxDatagram = 2048;
constexpr uint32_t kForeignOffset = 0x100;

// An answer held back until due. It keeps its own copy of the bytes because the receive buffer is
// reused, and responder is the index of the socket to send from.
struct Delayed {
    SteadyClock::time_point due;
    size_t responder = 0;
    platform::NetAddress to;
    std::vector<uint8_t> bytes;
};

}  // namespace

// The three vectors run in parallel: index i means the same responder in each, so a closed twin is
// stored even for manners that need none.
struct PingEcho::Impl {
    std::vector<PingResponder> responders;
    std::vector<platform::UdpSocket> sockets;  // one per responder
    std::vector<platform::UdpSocket> twins;  // the Foreign manner's answering sockets (else closed)
    std::deque<Delayed> delayed;
};

std::vector<PingResponder> EchoResponders(int n, PingManner manner) {
    std::vector<PingResponder> out;
    for (int i = 0; i < n; ++i) out.push_back({kFirstPingAddress + uint32_t(i), manner, 0});
    return out;
}

PingEcho::PingEcho() = default;
PingEcho::~PingEcho() { stop(); }

// A running set is stopped first, so a second start replaces it. On failure the local Impl is
// dropped with the sockets made so far. The counters are not reset and keep adding up over
// restarts.
bool PingEcho::start(const std::vector<PingResponder>& responders, uint16_t port) {
    stop();
    auto impl = std::make_unique<Impl>();
    impl->responders = responders;
    for (const PingResponder& r : responders) {
        platform::UdpSocket s;
        if (!s.open() || !s.bind({r.address, port}, true)) return false;
        // The port picked by the first bind is taken over before the twin and the later responders
        // bind, so that they all ask for the same number.
        if (port == 0) port = s.port();
        platform::UdpSocket twin;
        if (r.manner == PingManner::Foreign && (!twin.open() || !twin.bind({r.address + kForeignOffset, port}, true)))
            return false;
        impl->sockets.push_back(std::move(s));
        impl->twins.push_back(std::move(twin));
    }
    port_ = port;
    impl_ = std::move(impl);
    // stop() above left the flag raised; unless it is lowered before the thread starts, the loop
    // could end at once.
    stop_ = false;
    thread_ = std::thread([this] {
        Impl& m = *impl_;
        uint8_t buf[kMaxDatagram];
        while (!stop_.load()) {
            // Due delayed answers first.
            const auto now = SteadyClock::now();
            while (!m.delayed.empty() && m.delayed.front().due <= now) {
                Delayed& d = m.delayed.front();
                // Each due answer is tried once and then leaves the queue, sent or not; only a
                // successful send is counted.
                if (m.sockets[d.responder].sendTo(d.to, d.bytes.data(), d.bytes.size()).status ==
                    platform::IoStatus::Moved)
                    ++answered;
                m.delayed.pop_front();
            }
            bool any = false;
            for (size_t i = 0; i < m.sockets.size(); ++i) {
                platform::NetAddress from;
                platform::IoResult r = m.sockets[i].receiveFrom(buf, sizeof buf, from);
                if (r.status != platform::IoStatus::Moved) continue;
                any = true;
                // Never answer another responder (or an answer of one): two of them would echo
                // each other for ever.
                bool fromResponder = false;
                // The port is compared as well as the address, so a client on a responder's
                // address but another port still gets its answer.
                for (const PingResponder& o : m.responders)
                    fromResponder =
                        fromResponder ||
                        ((from.ipv4 == o.address || from.ipv4 == o.address + kForeignOffset) && from.port == port_);
                if (fromResponder) continue;
                ++received;
                const size_t size = std::min(r.bytes, sizeof buf);
                const PingResponder& who = m.responders[i];
                auto answer = [&](platform::UdpSocket& s, const uint8_t* data, size_t n) {
                    if (s.sendTo(from, data, n).status == platform::IoStatus::Moved) ++answered;
                };
                switch (who.manner) {
                    case PingManner::Echo:
                        answer(m.sockets[i], buf, size);
                        break;
                    case PingManner::Silent:
                        break;
                    case PingManner::Bogus:
                        // A datagram under four bytes has no room for both values and goes back
                        // unchanged.
                        if (size >= 4) {
                            buf[2] = 255;
                            buf[3] = 20;
                        }
                        answer(m.sockets[i], buf, size);
                        break;
                    case PingManner::Foreign:
                        answer(m.twins[i], buf, size);
                        break;
                    case PingManner::Delayed:
                        m.delayed.push_back({SteadyClock::now() + std::chrono::milliseconds(who.delayMs), i, from,
                                             std::vector<uint8_t>(buf, buf + size)});
                        break;
                    case PingManner::Short:
                        // A 40-byte datagram goes back as 39 bytes. The test for zero keeps size -
                        // 1 from wrapping to a huge count.
                        answer(m.sockets[i], buf, size > 0 ? size - 1 : 0);
                        break;
                    case PingManner::Twice:
                        answer(m.sockets[i], buf, size);
                        answer(m.sockets[i], buf, size);
                        break;
                }
            }
            // More datagrams may be queued on a socket that was just read, so the next pass
            // follows without a wait.
            if (any) continue;
            // Nothing this pass: wait for any socket (briefly, so that stop and the delayed answers
            // are seen; a guard against spinning, not a pacing).
            platform::WaitAnyReadable(m.sockets.data(), m.sockets.size(), m.delayed.empty() ? 20 : 1);
        }
    });
    return true;
}

// The join has to come before the reset, since the thread uses *impl_ until it exits. With no
// thread running the join is skipped, which start and the destructor rely on.
void PingEcho::stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    impl_.reset();
    port_ = 0;
}

std::unique_ptr<PingEcho> StartPingEchoes(const std::vector<uint32_t>& addresses, uint16_t port) {
    std::vector<PingResponder> responders;
    for (uint32_t a : addresses) {
        if (a == platform::kLoopback) {
            MVReport::message("testshard: no round-trip responder on 127.0.0.1 (the client's own address)\n");
            continue;
        }
        bool dup = false;
        for (const PingResponder& r : responders) dup = dup || r.address == a;
        if (!dup) responders.push_back({a, PingManner::Echo, 0});
    }
    if (responders.empty()) return nullptr;
    auto echo = std::make_unique<PingEcho>();
    if (!echo->start(responders, port)) {
        MVReport::warning("testshard: the round-trip responders cannot bind port %u\n", unsigned(port));
        return nullptr;
    }
    for (const PingResponder& r : responders)
        MVReport::message("testshard: round-trip responder on %u.%u.%u.%u,%u\n", r.address >> 24,
                          (r.address >> 16) & 0xff, (r.address >> 8) & 0xff, r.address & 0xff, unsigned(port));
    return echo;
}

}  // namespace testshard

namespace testshard {

std::unique_ptr<PingEcho> StartPingEchoes(const forge::ShardDescription& shard, uint16_t port) {
    std::vector<uint32_t> addresses;
    for (const forge::ShardServer& s : shard.servers) addresses.push_back(s.address);
    return StartPingEchoes(addresses, port);
}

}  // namespace testshard
