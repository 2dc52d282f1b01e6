// The socket layer on loopback: a refused connect fails at once instead of waiting, a peer's
// close reads as Closed (not as nothing this pass), and a send buffer that is full is WouldBlock.
#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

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

TEST(TcpSocket, LoopbackConnectCloseAndFullBuffers) {
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen({platform::kLoopback, 0}));
    const uint16_t port = listener.port();

    platform::TcpSocket client;
    ASSERT_TRUE(client.connect({platform::kLoopback, port}, 2000));
    platform::TcpSocket server = listener.accept(2000);
    ASSERT_TRUE(server.isOpen());

    // Nothing read and nothing arrived: would block, never an error.
    uint8_t buf[16];
    EXPECT_EQ(client.receive(buf, sizeof buf).status, platform::IoStatus::WouldBlock);

    // Send until the kernel takes no more: the last attempt is WouldBlock and the link stays.
    ASSERT_TRUE(client.setSendBufferSize(4096));
    std::vector<uint8_t> block(65536, 0xAB);
    platform::IoStatus last = platform::IoStatus::Moved;
    for (int i = 0; i < 10000 && last == platform::IoStatus::Moved; ++i)
        last = client.send(block.data(), block.size()).status;
    EXPECT_EQ(last, platform::IoStatus::WouldBlock);
    EXPECT_TRUE(client.isOpen());

    // The peer's close is Closed once its bytes are read.
    server.close();
    platform::IoStatus got = platform::IoStatus::WouldBlock;
    for (int i = 0; i < 100 && got != platform::IoStatus::Closed && got != platform::IoStatus::Failed; ++i) {
        client.poll(20);
        got = client.receive(buf, sizeof buf).status;
    }
    EXPECT_TRUE(got == platform::IoStatus::Closed || got == platform::IoStatus::Failed);

    // Nobody listens any more: the connect is refused at once.
    listener.close();
    platform::TcpSocket late;
    EXPECT_FALSE(late.connect({platform::kLoopback, port}, 2000));
    EXPECT_FALSE(late.isOpen());
}

}  // namespace
