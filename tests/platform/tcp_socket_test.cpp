#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::TcpListener;
using platform::TcpSocket;

// A connected socket is nearly always writable; a wait for the peer must not return for that, or a
// server waiting for its client spins. It returns for bytes and for the peer's close.
TEST(TcpSocket, WaitReadableWaitsForBytesOrCloseOnly) {
    TcpListener listener;
    ASSERT_TRUE(listener.listen({platform::kLoopback, 0}));
    TcpSocket client;
    ASSERT_TRUE(client.connect({platform::kLoopback, listener.port()}, 2000));
    TcpSocket server = listener.accept(2000);
    ASSERT_TRUE(server.isOpen());

    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.waitReadable(60).readable);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));

    const uint8_t byte = 0x55;
    ASSERT_EQ(client.send(&byte, 1).status, platform::IoStatus::Moved);
    EXPECT_TRUE(server.waitReadable(2000).readable);
    uint8_t got = 0;
    EXPECT_EQ(server.receive(&got, 1).status, platform::IoStatus::Moved);

    client.close();
    EXPECT_TRUE(server.waitReadable(2000).readable);
    EXPECT_EQ(server.receive(&got, 1).status, platform::IoStatus::Closed);
}

}  // namespace
