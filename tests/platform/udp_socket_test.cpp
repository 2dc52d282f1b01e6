// Datagrams on loopback: the sender's address comes with each, an oversized one shows its own
// length, a socket on any address shares its port with one on a specific address (which gets
// the datagrams sent to it), and a wait by a stepped clock does not block for the clock's time.
#include "platform/udp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "support/test_env.h"

namespace {

using platform::IoStatus;
using platform::NetAddress;
using platform::UdpSocket;

constexpr uint32_t kSecondLoopback = 0x7F000002;

TEST(UdpSocket, DatagramsCarryTheirSenderAndTheirWholeLength) {
    UdpSocket a, b;
    ASSERT_TRUE(a.open() && a.bind({platform::kLoopback, 0}, false));
    ASSERT_TRUE(b.open() && b.bind({kSecondLoopback, 0}, false));
    ASSERT_NE(a.port(), 0);

    uint8_t buf[8] = {};
    NetAddress from;
    EXPECT_EQ(a.receiveFrom(buf, sizeof buf, from).status, IoStatus::WouldBlock);

    const std::vector<uint8_t> big(100, 7);
    ASSERT_EQ(b.sendTo({platform::kLoopback, a.port()}, big.data(), big.size()).status, IoStatus::Moved);
    ASSERT_TRUE(a.poll(2000).readable);
    const platform::IoResult r = a.receiveFrom(buf, sizeof buf, from);
    ASSERT_EQ(r.status, IoStatus::Moved);
    EXPECT_EQ(r.bytes, 100u);  // not the 8 stored
    EXPECT_EQ(buf[7], 7);
    EXPECT_EQ(from.ipv4, kSecondLoopback);
    EXPECT_EQ(from.port, b.port());
}

TEST(UdpSocket, AnyAddressSharesItsPortWithASpecificOne) {
    UdpSocket specific, any, sender;
    ASSERT_TRUE(specific.open() && specific.bind({kSecondLoopback, 0}, true));
    const uint16_t port = specific.port();
    ASSERT_TRUE(any.open() && any.bind({0, port}, true));
    ASSERT_TRUE(sender.open() && sender.bind({platform::kLoopback, 0}, false));

    // Without sharing on both sides the port is taken.
    UdpSocket unshared;
    ASSERT_TRUE(unshared.open());
    EXPECT_FALSE(unshared.bind({0, port}, false));

    const uint8_t byte = 1;
    ASSERT_EQ(sender.sendTo({kSecondLoopback, port}, &byte, 1).status, IoStatus::Moved);
    ASSERT_EQ(sender.sendTo({platform::kLoopback, port}, &byte, 1).status, IoStatus::Moved);
    uint8_t got = 0;
    NetAddress from;
    ASSERT_TRUE(specific.poll(2000).readable);
    EXPECT_EQ(specific.receiveFrom(&got, 1, from).status, IoStatus::Moved);
    ASSERT_TRUE(any.poll(2000).readable);
    EXPECT_EQ(any.receiveFrom(&got, 1, from).status, IoStatus::Moved);
    EXPECT_EQ(specific.receiveFrom(&got, 1, from).status, IoStatus::WouldBlock);
}

TEST(UdpSocket, WaitsByTheClockPassItsTimeWithoutBlockingForIt) {
    mvtest::ScopedSteppedClock stepped;
    stepped.clock.realWaitCapMs = 0;
    UdpSocket s, sender;
    ASSERT_TRUE(s.open() && s.bind({platform::kLoopback, 0}, false));
    ASSERT_TRUE(sender.open());

    const uint32_t before = stepped.clock.TickCount();
    const auto realBefore = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.waitReadable(8000));
    EXPECT_LT(std::chrono::steady_clock::now() - realBefore, std::chrono::seconds(2));
    EXPECT_EQ(stepped.clock.TickCount() - before, 8000u);  // a quiet wait took its whole time

    const uint8_t byte = 1;
    ASSERT_EQ(sender.sendTo({platform::kLoopback, s.port()}, &byte, 1).status, IoStatus::Moved);
    stepped.clock.realWaitCapMs = 2000;
    EXPECT_TRUE(s.waitReadable(8000));
    EXPECT_EQ(stepped.clock.TickCount() - before, 8000u);  // one that saw a datagram takes none
    EXPECT_TRUE(s.waitWritable(100));

    s.close();
    EXPECT_FALSE(s.waitReadable(100));
    NetAddress from;
    uint8_t got = 0;
    EXPECT_EQ(s.receiveFrom(&got, 1, from).status, IoStatus::Failed);
    EXPECT_EQ(s.sendTo({platform::kLoopback, 1}, &got, 1).status, IoStatus::Failed);
}

}  // namespace
