// The id -> handler table: one call per message with its own view, the ids taken silently, and
// the log line for an id that nobody handles.
#include "net/message_dispatch.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "support/test_env.h"

using namespace PacketManager;

namespace {
std::vector<MessageView> g_seen;
void Record(MessageView m, CClientSock&) { g_seen.push_back(m); }

// Installs Record for an id for one test and takes it out again.
struct ScopedHandler {
    uint8_t id;
    MessageHandler before;
    ScopedHandler(uint8_t i, MessageHandler h) : id(i), before(HandlerFor(i)) { SetHandler(i, h); }
    ~ScopedHandler() { SetHandler(id, before); }
};
}  // namespace

TEST(MessageDispatch, EachMessageReachesItsOneHandler) {
    g_seen.clear();
    ScopedHandler a(0x1C, Record), b(0x22, Record);
    CClientSock sock;
    const uint8_t stream[] = {0x22, 0x05, 0x00, 0x1C, 0x00, 0x04, 0x41};
    DispatchMessage({stream, 3}, sock);
    DispatchMessage({stream + 3, 4}, sock);
    DispatchMessage({stream, 0}, sock);  // nothing to hand over
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].data, stream);
    EXPECT_EQ(g_seen[0].size, 3u);
    EXPECT_EQ(g_seen[1].data, stream + 3);
    EXPECT_EQ(g_seen[1].size, 4u);
    g_seen.clear();
}

TEST(MessageDispatch, IgnoredIdsAreSilentOthersWithoutHandlerAreLogged) {
    CClientSock sock;
    for (uint8_t id : {0x69, 0x6A, 0x73, 0xBC}) {
        SCOPED_TRACE(int(id));
        EXPECT_EQ(HandlerFor(id), &IgnoreMessage);
        const uint8_t msg[] = {id, 0x00, 0x03};
        EXPECT_EQ(mvtest::LogDuring([&] { DispatchMessage({msg, sizeof msg}, sock); }), "");
        // Taking out a handler put on an ignored id leaves it ignored, not unhandled.
        { ScopedHandler h(id, Record); }
        SetHandler(id, nullptr);
        EXPECT_EQ(HandlerFor(id), &IgnoreMessage);
    }
    const uint8_t unhandled[] = {0x2F, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(HandlerFor(0x2F), nullptr);
    EXPECT_NE(mvtest::LogDuring([&] {
                  DispatchMessage({unhandled, sizeof unhandled}, sock);
              }).find("message 0x2f (10 bytes) has no handler yet; skipped."),
              std::string::npos);
    const uint8_t unknown[] = {0xE0, 0x01};
    EXPECT_NE(mvtest::LogDuring([&] {
                  DispatchMessage({unknown, sizeof unknown}, sock);
              }).find("unknown message id 0xe0"),
              std::string::npos);
}
