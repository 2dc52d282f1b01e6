// The main thread's wait over the window's events, the connections' sockets and the wake-up: it
// returns for a byte, a ring or an event, and sleeps out its time when nothing comes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "platform/socket_watch.h"
#include "platform/tcp_socket.h"
#include "platform/video.h"

namespace {

using namespace platform;
using Ms = std::chrono::milliseconds;

// A connected loopback pair.
struct Pair {
    TcpListener listener;
    TcpSocket client, server;
    Pair() {
        EXPECT_TRUE(listener.listen({kLoopback, 0}));
        EXPECT_TRUE(client.connect({kLoopback, listener.port()}, 2000));
        server = listener.accept(2000);
        EXPECT_TRUE(server.isOpen());
    }
};

int64_t MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t).count();
}

void TakeRings() {
    while (WaitWatched(SocketWatch{}, -1, 0)) {
    }
}

TEST(SocketWatch, ReturnsForBytesOrARingAndSleepsOutItsTimeOtherwise) {
    Pair p;
    TakeRings();
    SocketWatch watch;
    watch.Add(p.client, true, false);
    EXPECT_EQ(watch.Entries().size(), 1u);

    // Nothing came: the whole time passes.
    auto t = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitWatched(watch, -1, 30));
    EXPECT_GE(MsSince(t), 25);

    // A byte waiting: at once, however long the wait might be.
    const uint8_t byte = 7;
    ASSERT_EQ(p.server.send(&byte, 1).status, IoStatus::Moved);
    t = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitWatched(watch, -1, 10000));
    EXPECT_LT(MsSince(t), 1000);
    EXPECT_TRUE(AnyWatchedReady(watch));
    uint8_t got = 0;
    ASSERT_EQ(p.client.receive(&got, 1).status, IoStatus::Moved);
    EXPECT_FALSE(AnyWatchedReady(watch));

    // A ring: at once, and taken with the wait (the next one sleeps again).
    const uint64_t rings = MainThreadWakeCount();
    WakeMainThread();
    EXPECT_EQ(MainThreadWakeCount(), rings + 1);
    t = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitWatched(watch, -1, 10000));
    EXPECT_LT(MsSince(t), 1000);
    EXPECT_FALSE(WaitWatched(watch, -1, 0));

    // Room to send wakes only a socket watched for it; a closed socket adds nothing.
    SocketWatch sending;
    sending.Add(p.client, false, true);
    EXPECT_TRUE(WaitWatched(sending, -1, 10000));
    SocketWatch none;
    none.Add(p.client, false, false);
    TcpSocket closed;
    none.Add(closed, true, true);
    EXPECT_TRUE(none.Empty());

    // The peer's close is something to read.
    p.server.close();
    EXPECT_TRUE(WaitWatched(watch, -1, 10000));
}

// The SDL backend on the dummy driver waits on the sockets with its events (a test of the
// program's own wait, which once slept its whole time and looked at the sockets after it).
TEST(SocketWatch, TheSdlDummyBackendWakesForASocketAndForARing) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<VideoBackend> v = CreateSdlVideoBackend();
    ASSERT_TRUE(v->CreateWindow("t", 96, 40, false));
    VideoEvent e;
    while (v->PollEvent(&e)) {
    }
    Pair p;
    TakeRings();
    SocketWatch watch;
    watch.Add(p.client, true, false);
    EXPECT_FALSE(v->WaitEvent(20, watch));

    const uint8_t byte = 1;
    ASSERT_EQ(p.server.send(&byte, 1).status, IoStatus::Moved);
    auto t = std::chrono::steady_clock::now();
    EXPECT_TRUE(v->WaitEvent(10000, watch));
    EXPECT_LT(MsSince(t), 1000);
    uint8_t got = 0;
    ASSERT_EQ(p.client.receive(&got, 1).status, IoStatus::Moved);

    WakeMainThread();
    t = std::chrono::steady_clock::now();
    EXPECT_TRUE(v->WaitEvent(10000, watch));
    EXPECT_LT(MsSince(t), 1000);
    v->DestroyWindow();
}

}  // namespace
