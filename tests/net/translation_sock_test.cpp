// The translation server's socket: the send queue and the framing of the reply stream.
#include "net/translation_sock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/language_manager.h"
#include "platform/tcp_socket.h"
#include "support/test_env.h"

namespace LTS = LanguageTranslationServer;

namespace {

// A server that does not read: the socket's buffers fill, the rest of a request waits in the send
// queue (a partial send keeps its tail), a request past the queue's bound is refused, and once the
// server reads, every byte of every accepted request arrives in order.
TEST(TranslationSockTest, SendQueueKeepsWhatTheSocketDidNotTake) {
    mvtest::ScopedSteppedClock clock;
    platform::TcpListener listener;
    ASSERT_TRUE(listener.listen({platform::kLoopback, 0}));
    LTS::CTranslationSock sock;
    ASSERT_TRUE(sock.connect({platform::kLoopback, listener.port()}, 2000));
    platform::TcpSocket peer = listener.accept(1000);
    ASSERT_TRUE(peer.isOpen());
    const std::u16string text(4000, u'a');
    std::vector<uint8_t> expected;
    int accepted = 0;
    for (int i = 1; i < 20000 && sock.send(i, "deu", "enu", text.c_str()); ++i) {
        const std::vector<uint8_t> one = LTS::EncodeRequest(i, LTS::LanguageWord("deu"), LTS::LanguageWord("enu"),
                                                            text.c_str());
        expected.insert(expected.end(), one.begin(), one.end());
        ++accepted;
    }
    ASSERT_LT(accepted, 19999) << "the socket never filled";
    EXPECT_GT(sock.queuedBytes(), 0u);
    std::vector<uint8_t> received;
    std::vector<LTS::Reply> replies;
    uint8_t buffer[65536];
    for (int round = 0; round < 1000000 && received.size() < expected.size(); ++round) {
        sock.poll(replies);
        platform::IoResult r = peer.receive(buffer, sizeof buffer);
        if (r.status == platform::IoStatus::Moved) received.insert(received.end(), buffer, buffer + r.bytes);
        ASSERT_NE(r.status, platform::IoStatus::Failed);
    }
    EXPECT_TRUE(received == expected) << received.size() << " of " << expected.size() << " bytes";
    EXPECT_EQ(sock.queuedBytes(), 0u);
    EXPECT_TRUE(replies.empty());
}

// The framing alone, fed byte by byte and in one piece: replies, the header's zeros that end
// nothing, the cut, and the skip that ends at the cut reply's own zero unit.
TEST(ReplyFramerTest, FramesCutsAndSkips) {
    auto reply = [](int32_t id, const std::u16string& text, bool terminated = true) {
        std::vector<uint8_t> out = LTS::EncodeRequest(id, 0, 0, text.c_str());
        if (!terminated) out.resize(out.size() - 2);
        return out;
    };
    std::vector<uint8_t> stream = reply(1, u"ab");
    const std::vector<uint8_t> two = reply(2, u"");
    stream.insert(stream.end(), two.begin(), two.end());
    std::vector<uint8_t> overlong = reply(3, std::u16string(600, u'\x0100'), false);  // low bytes zero
    stream.insert(stream.end(), overlong.begin(), overlong.end());
    stream.push_back(0);
    stream.push_back(0);
    const std::vector<uint8_t> four = reply(4, u"c");
    stream.insert(stream.end(), four.begin(), four.end());
    for (bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte);
        LTS::ReplyFramer framer;
        std::vector<LTS::Reply> out;
        if (byteByByte) {
            for (uint8_t b : stream) framer.feed(&b, 1, out);
        } else {
            framer.feed(stream.data(), stream.size(), out);
        }
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[0].id, 1);
        EXPECT_EQ(out[0].text, u"ab");
        EXPECT_EQ(out[1].id, 2);
        EXPECT_EQ(out[1].text, u"");
        EXPECT_EQ(out[2].id, 3);
        EXPECT_EQ(out[2].text, std::u16string(506, u'\x0100'));
        EXPECT_EQ(out[3].id, 4);
        EXPECT_EQ(out[3].text, u"c");
        EXPECT_EQ(framer.buffered(), 0u);
        EXPECT_FALSE(framer.skipping());
    }
}

}  // namespace
