// From a byte's send on another thread to the end of the main thread's wait: the latency the
// main loop sees (the thread sanitizer's run too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/socket_watch.h"
#include "platform/tcp_socket.h"
#include "platform/video.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

TEST(SocketWatchThread, AByteSentDuringTheWaitEndsItWithinFiveMilliseconds) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::unique_ptr<VideoBackend> v = CreateSdlVideoBackend();
    ASSERT_TRUE(v->CreateWindow("t", 96, 40, false));
    TcpListener listener;
    ASSERT_TRUE(listener.listen({kLoopback, 0}));
    TcpSocket client;
    ASSERT_TRUE(client.connect({kLoopback, listener.port()}, 2000));
    TcpSocket server = listener.accept(2000);
    ASSERT_TRUE(server.isOpen());
    while (WaitWatched(SocketWatch{}, -1, 0)) {
    }
    SocketWatch watch;
    watch.Add(client, true, false);

    // The best of a few rounds: a loaded machine may preempt any one of them.
    int64_t best = INT64_MAX;
    for (int round = 0; round < 5; ++round) {
        std::atomic<bool> waiting{false};
        std::atomic<int64_t> sentAt{0};
        std::thread sender([&] {
            while (!waiting.load()) std::this_thread::yield();
            // Most sends come while the wait sleeps; one that comes just before it ends it at once.
            std::this_thread::yield();
            const uint8_t byte = uint8_t(round);
            sentAt.store(Clock::now().time_since_epoch().count());
            EXPECT_EQ(server.send(&byte, 1).status, IoStatus::Moved);
        });
        waiting.store(true);
        const bool woke = v->WaitEvent(10000, watch);
        const int64_t endedAt = Clock::now().time_since_epoch().count();
        sender.join();
        ASSERT_TRUE(woke);
        best = std::min(best, endedAt - sentAt.load());
        uint8_t got = 0;
        ASSERT_EQ(client.receive(&got, 1).status, IoStatus::Moved);
    }
    const int64_t bestUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::duration(best)).count();
    RecordProperty("latency_us", std::to_string(bestUs));
    EXPECT_LT(bestUs, 5000);
    v->DestroyWindow();
}

}  // namespace
