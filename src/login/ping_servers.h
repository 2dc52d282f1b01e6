// The server round-trip measurement behind the server list's ping sort: 20 numbered datagrams
// to each of the first 32 listed servers over UDP, all sent before any answer is read, and the
// answers timed. Each server's value is the sum of its 20 answer times, 200 ms for a burst
// without an answer, at most 65535; a server that never answered (or was not measured) has 4000.
//
// It blocks the main thread, under the wait cursor, until every datagram sent has been answered
// or 8 seconds of receiving have passed (4 more at most while the network refuses sends). Only
// an answer from the server's own address, for a burst that was sent, once per server and
// burst, is taken; anything else is logged and ignored. Time comes from the injected clock.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "login/login_state.h"

namespace Login {

constexpr size_t kPingDatagramSize = 40;
constexpr int32_t kPingBursts = 20;
constexpr uint32_t kPingSendWindowMs = 4000;  // a refused send is retried this long
constexpr uint32_t kPingReceiveWindowMs = 8000;
constexpr uint32_t kPingUnansweredMs = 200;  // a burst without an answer
constexpr uint16_t kDefaultPingPort = 12000;

constexpr char kPingSocketFailed[] = "Socket Creation Failed";
constexpr char kPingBindFailed[] = "Bind Failed";
constexpr char kPingSendTimedOut[] = "Couldn't send for 4 seconds.";
constexpr char kPingBogus[] = "Bogus return ping";

// The datagram of both directions: the ping port (big-endian), the server's index in the
// list, the burst, zeros.
std::array<uint8_t, kPingDatagramSize> BuildPingDatagram(uint16_t port, uint8_t index, uint8_t burst);

// What one measurement did.
struct PingOutcome {
    int32_t measured = 0;  // servers pinged: min(count, 32)
    int32_t sent = 0;  // datagrams sent
    int32_t taken = 0;  // answers taken
    int32_t bogus = 0;  // index or burst out of range
    int32_t foreign = 0;  // from an address no pinged server has, or another server's index
    int32_t stray = 0;  // for a burst that was not sent, or answered already
    int32_t wrongSize = 0;  // not 40 bytes
    int32_t unsendable = 0;  // refused for the peer at once (no route, not allowed)
    bool sendTimedOut = false;
    std::vector<std::string> messages;  // the boxes shown, in order (each text once)
};

// Measures servers (the first 32; the others get 4000) on the port (the local port is the same)
// and stores each value in the row's roundTrip. The boxes go through CGumpManager::ShowMessage.
PingOutcome MeasureRoundTrips(std::vector<ServerRow>& servers, uint16_t port);

}  // namespace Login

// The measurement over Login::state().servers on the PingPort setting, under the wait cursor
// (the server list's ping sort runs it before sorting).
void PingServers();
