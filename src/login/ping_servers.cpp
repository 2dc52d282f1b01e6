#include "login/ping_servers.h"

#include <algorithm>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "platform/clock.h"
#include "platform/udp_socket.h"

namespace Login {

namespace {

constexpr uint32_t kFailedReceivePauseMs = 10;
// Every answer waits in the kernel until all bursts are out (a datagram costs it far more than
// its 40 bytes): the default buffer drops hundreds of prompt answers from 32 servers.
constexpr int kReceiveBufferBytes = int(kMaxPinged) * kPingBursts * 2048;

struct Burst {
    bool sent = false;
    bool answered = false;
    uint32_t sentAt = 0;
    uint32_t answerMs = 0;
};

class Measurement {
  public:
    Measurement(std::vector<ServerRow>& servers, uint16_t port)
        : servers_(servers),
          port_(port),
          measured_(static_cast<int32_t>(std::min(servers.size(), kMaxPinged))),
          clock_(platform::GetClock()) {
        out_.measured = measured_;
    }

    PingOutcome run() {
        for (ServerRow& row : servers_) row.roundTrip = kNoPing;
        if (measured_ == 0) return out_;
        if (!socket_.open()) {
            MVReport::warning("PingServers: no UDP socket (error %d).\n", socket_.lastError());
            show(kPingSocketFailed);
            return out_;
        }
        // Shared, so that a responder on this machine (the test server) may hold the same port.
        if (!socket_.bind({0, port_}, true) || !socket_.setBlocking(false)) {
            MVReport::warning("PingServers: UDP port %u cannot be bound (error %d).\n", unsigned(port_),
                              socket_.lastError());
            show(kPingBindFailed);
            socket_.close();
            return out_;
        }
        if (!socket_.setReceiveBufferSize(kReceiveBufferBytes))
            MVReport::outputText("PingServers: the receive buffer stays at the system's size.\n");
        sendAll();
        receive();
        socket_.close();
        store();
        MVReport::outputText(
            "PingServers: %d servers, %d datagrams sent, %d answers taken; ignored: %d bogus, %d foreign, %d stray, "
            "%d not 40 bytes; %d unsendable.\n",
            out_.measured, out_.sent, out_.taken, out_.bogus, out_.foreign, out_.stray, out_.wrongSize,
            out_.unsendable);
        return out_;
    }

  private:
    // Every box text once per measurement: a peer that answers 640 times wrongly gets one box.
    void show(const char* text) {
        if (std::find(out_.messages.begin(), out_.messages.end(), text) != out_.messages.end()) return;
        out_.messages.push_back(text);
        CGumpManager::ShowMessage(text, nullptr, 0, 0, nullptr);
    }

    // All bursts go out before any answer is read, so that the servers are measured side by side.
    void sendAll() {
        std::array<bool, kMaxPinged> unreachable{};
        for (int32_t burst = 0; burst < kPingBursts; ++burst) {
            for (int32_t i = 0; i < measured_; ++i) {
                if (unreachable[size_t(i)]) continue;
                const auto datagram = BuildPingDatagram(port_, uint8_t(i), uint8_t(burst));
                const platform::NetAddress to{servers_[size_t(i)].address, port_};
                const uint32_t first = clock_.TickCount();
                int refusedWithRoom = 0;
                for (;;) {
                    const platform::IoResult r = socket_.sendTo(to, datagram.data(), datagram.size());
                    if (r.status == platform::IoStatus::Moved) {
                        Burst& b = bursts_[size_t(i)][size_t(burst)];
                        b.sent = true;
                        b.sentAt = clock_.TickCount();
                        ++out_.sent;
                        break;
                    }
                    if (r.status == platform::IoStatus::Failed) {
                        // No route, not allowed: waiting does not change it. The server's other
                        // bursts are not tried; it counts as silent.
                        MVReport::warning("PingServers: server %d cannot be reached (error %d).\n", int(i),
                                          socket_.lastError());
                        unreachable[size_t(i)] = true;
                        ++out_.unsendable;
                        break;
                    }
                    const uint32_t elapsed = clock_.TickCount() - first;
                    if (elapsed >= kPingSendWindowMs) {
                        // The network has taken nothing for 4 seconds: send no more (each burst
                        // waiting its own 4 seconds would block for over a minute), take the
                        // answers to what went out.
                        MVReport::warning("PingServers: couldn't send for 4 seconds; %d datagrams went out.\n",
                                          out_.sent);
                        out_.sendTimedOut = true;
                        show(kPingSendTimedOut);
                        return;
                    }
                    // Room reported but the send still refused (the kernel short of buffers):
                    // pause a moment instead of asking again at once.
                    if (socket_.waitWritable(kPingSendWindowMs - elapsed) && ++refusedWithRoom > 1) clock_.SleepMs(1);
                }
            }
        }
    }

    // Until every datagram sent has its answer, or 8 seconds have passed; waiting in poll with
    // the time left, never spinning.
    void receive() {
        const uint32_t start = clock_.TickCount();
        uint8_t buf[kPingDatagramSize + 1];
        bool failureLogged = false;
        while (out_.taken < out_.sent) {
            const uint32_t elapsed = clock_.TickCount() - start;
            if (elapsed >= kPingReceiveWindowMs) break;
            platform::NetAddress from;
            const platform::IoResult r = socket_.receiveFrom(buf, sizeof buf, from);
            if (r.status == platform::IoStatus::Moved) {
                take(buf, r.bytes, from);
            } else if (r.status == platform::IoStatus::Failed) {
                if (!failureLogged)
                    MVReport::warning("PingServers: receiving failed (error %d); retrying.\n", socket_.lastError());
                failureLogged = true;
                clock_.SleepMs(std::min(kFailedReceivePauseMs, kPingReceiveWindowMs - elapsed));
            } else {
                socket_.waitReadable(kPingReceiveWindowMs - elapsed);
            }
        }
    }

    void ignored(int32_t& counter, const char* why, const platform::NetAddress& from) {
        if (counter++ == 0)
            MVReport::outputText("PingServers: a datagram from %u.%u.%u.%u:%u ignored: %s.\n", from.ipv4 >> 24,
                                 (from.ipv4 >> 16) & 0xff, (from.ipv4 >> 8) & 0xff, from.ipv4 & 0xff,
                                 unsigned(from.port), why);
    }

    void take(const uint8_t* data, size_t size, const platform::NetAddress& from) {
        if (size != kPingDatagramSize) return ignored(out_.wrongSize, "not 40 bytes", from);
        bool known = false;
        for (int32_t i = 0; i < measured_ && !known; ++i) known = servers_[size_t(i)].address == from.ipv4;
        if (!known) return ignored(out_.foreign, "no measured server has its address", from);
        const int32_t index = data[2];
        const int32_t burst = data[3];
        if (index >= measured_ || burst >= kPingBursts) {
            show(kPingBogus);
            return ignored(out_.bogus, "bogus server index or burst", from);
        }
        if (servers_[size_t(index)].address != from.ipv4) return ignored(out_.foreign, "another server's answer", from);
        Burst& b = bursts_[size_t(index)][size_t(burst)];
        if (!b.sent || b.answered) return ignored(out_.stray, "its burst was not sent or is answered", from);
        b.answered = true;
        b.answerMs = std::max<uint32_t>(clock_.TickCount() - b.sentAt, 1);
        ++out_.taken;
    }

    void store() {
        for (int32_t i = 0; i < measured_; ++i) {
            uint64_t total = 0;
            for (const Burst& b : bursts_[size_t(i)]) total += b.answered ? b.answerMs : kPingUnansweredMs;
            servers_[size_t(i)].roundTrip = static_cast<uint16_t>(std::min<uint64_t>(total, 65535));
        }
    }

    std::vector<ServerRow>& servers_;
    const uint16_t port_;
    const int32_t measured_;
    platform::Clock& clock_;
    platform::UdpSocket socket_;
    std::array<std::array<Burst, kPingBursts>, kMaxPinged> bursts_{};
    PingOutcome out_;
};

// The measurement asks for the pointer as the world would (the in-world flag set for the call),
// so that the wait count shows the wait cursor on the login screens too.
void RequestPointerAsInWorld() {
    uint32_t& inWorld = CApp::state().inWorld;
    const uint32_t was = inWorld;
    inWorld = 1;
    MouseManager::SetCursorKind(17);
    inWorld = was;
}

}  // namespace

std::array<uint8_t, kPingDatagramSize> BuildPingDatagram(uint16_t port, uint8_t index, uint8_t burst) {
    std::array<uint8_t, kPingDatagramSize> d{};
    d[0] = uint8_t(port >> 8);
    d[1] = uint8_t(port);
    d[2] = index;
    d[3] = burst;
    return d;
}

PingOutcome MeasureRoundTrips(std::vector<ServerRow>& servers, uint16_t port) {
    return Measurement(servers, port).run();
}

}  // namespace Login

void PingServers() {
    MouseManager::BeginWait();
    Login::RequestPointerAsInWorld();
    Login::MeasureRoundTrips(Login::state().servers, static_cast<uint16_t>(g_settings.PingPort));
    MouseManager::EndWait();
    Login::RequestPointerAsInWorld();
}
