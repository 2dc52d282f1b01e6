// The stand-in messenger: its store as the forge writes it, its arguments, and its answers to
// every command over a loopback socket.
#include "testmessenger/test_messenger.h"

#include <gtest/gtest.h>

#include "forge/messenger_files.h"
#include "support/test_env.h"

namespace {
using testmessenger::LineCodec;
using testmessenger::TestMessenger;

class StandInTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = mvtest::MakeTempDir("standin");
        ASSERT_TRUE(forge::WriteMessengerStore(dir_, nullptr));
        testmessenger::Options o;
        o.folder = dir_ + "/messenger";
        o.user = "4242@messenger.moravel.test";
        o.token = "T0KEN";
        ASSERT_TRUE(messenger_.start(o));
        ASSERT_TRUE(client_.connect({platform::kLoopback, messenger_.port()}, 2000));
        ASSERT_EQ(Next(), u"T0KEN");  // the token first
    }
    void Send(const std::u16string& line) {
        const std::vector<uint8_t> b = LineCodec::Encode(line);
        client_.send(b.data(), b.size());
    }
    // The next line the stand-in sends (empty after many polls without one).
    std::u16string Next() {
        for (int i = 0; i < 20000 && lines_.empty(); ++i) {
            messenger_.poll(0);
            uint8_t buffer[65536];
            const platform::IoResult r = client_.receive(buffer, sizeof buffer);
            if (r.status == platform::IoStatus::Moved) codec_.feed(buffer, r.bytes, lines_);
        }
        if (lines_.empty()) return {};
        std::u16string l = lines_.front();
        lines_.erase(lines_.begin());
        return l;
    }
    static size_t Count(const std::u16string& text, const std::u16string& what) {
        size_t n = 0;
        for (size_t p = 0; (p = text.find(what, p)) != std::u16string::npos; ++p) ++n;
        return n;
    }
    std::string dir_;
    TestMessenger messenger_;
    platform::TcpSocket client_;
    LineCodec codec_;
    std::vector<std::u16string> lines_;
};

// What the forge writes is what the stand-in reads.
TEST_F(StandInTest, TheForgedStoreRoundTrips) {
    ASSERT_EQ(messenger_.mail().size(), forge::MessengerMail().size());
    for (const forge::ForgedMail& f : forge::MessengerMail()) {
        const auto it = messenger_.mail().find(f.id);
        ASSERT_NE(it, messenger_.mail().end()) << f.id;
        EXPECT_EQ(it->second.to, f.to);
        EXPECT_EQ(it->second.from, f.from);
        EXPECT_EQ(it->second.date, f.date);
        EXPECT_EQ(it->second.subject, f.subject);
        EXPECT_EQ(it->second.read, f.read);
        EXPECT_EQ(it->second.body, f.body);
    }
    Send(u"/b demo\r\n");
    const std::u16string book = Next();
    EXPECT_EQ(book.substr(0, 4), u"/b\r\n");
    EXPECT_EQ(Count(book, u"\r\n<"), forge::MessengerAddresses().size());
    EXPECT_EQ(book.substr(book.size() - 3), u".\r\n");
}

TEST(StandInArguments, TheVectorIsCheckedAndAPasswordArgumentRefused) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"-U:1@h", "-O:5300", "-D:8818"}, true},
        {{"-U:1@h", "-O:5300", "-D:8818", "-Q:"}, true},
        {{"-U:1@h", "-O:5300", "-D:8818", "-P:secret"}, false},
        {{"-U:1@h", "-O:0", "-D:8818"}, false},
        {{"-U:1@h", "-D:8818"}, false},
        {{"-U:1@h -O:5300 -D:8818"}, false},  // one shell line is not a vector
    };
    for (const Case& c : cases) {
        testmessenger::Options o;
        std::string error;
        EXPECT_EQ(testmessenger::ParseArguments(c.args, o, error), c.ok) << c.args.size() << " " << error;
    }
}

// Mail to oneself comes back in the next list; a delete and a read mark stick; a body ends with the
// dot line and an unknown id is DEAD.
TEST_F(StandInTest, MailCommands) {
    Send(u"/x\r\nTo: <4242@messenger.moravel.test> \"Me\" (dummy)\r\nFrom: <4242@messenger.moravel.test> \"Me\"\r\n"
         u"Subject: To myself\r\n\r\nHello me");
    Send(u"/o 5\r\n");
    Send(u"/j 2 1\r\n");
    Send(u"/s demo\r\n");
    const std::u16string list = Next();
    EXPECT_NE(list.find(u"Subject: To myself"), std::u16string::npos);
    EXPECT_EQ(list.find(u"\r\n5\r\n"), std::u16string::npos);
    EXPECT_EQ(messenger_.mail().at(2).read, 1);
    Send(u"/r 1\r\n");
    const std::u16string body = Next();
    EXPECT_EQ(body.substr(0, 7), u"/r\r\n1\r\n");
    EXPECT_EQ(body.substr(body.size() - 5), u"\r\n.\r\n");
    EXPECT_NE(body.find(u"\r\n\r\nBrannoc,\r\nwelcome"), std::u16string::npos);
    Send(u"/r 999\r\n");
    EXPECT_EQ(Next(), u"/r\r\n999\r\nDEAD\r\n");
}

// The book: "/a" with the own address first updates an entry, "/v" removes one; a card is kept
// for its receiver; pages by link, "/f" for a missing one.
TEST_F(StandInTest, BookCardsAndPages) {
    Send(u"/a <4242@messenger.moravel.test> <8@messenger.moravel.test> \"Bram of Aldmere\" (best fisher)\r\n");
    Send(u"/v <9@messenger.moravel.test> \"Old Tom\" (miller)\r\n");
    Send(u"/b demo\r\n");
    const std::u16string book = Next();
    EXPECT_NE(book.find(u"(best fisher)"), std::u16string::npos);
    EXPECT_EQ(book.find(u"Old Tom"), std::u16string::npos);
    Send(u"/q \"Unknown\"<7@messenger.moravel.test> \"Brannoc of Aldmere\"<4242@messenger.moravel.test>\r\n");
    Send(u"/g moravel://pages/news\r\n");
    const std::u16string page = Next();
    EXPECT_EQ(page.substr(0, 4), u"/h\r\n");
    EXPECT_NE(page.find(u"<TITLE>News</TITLE>"), std::u16string::npos);
    Send(u"/g moravel://pages/none\r\n");
    EXPECT_EQ(Next(), u"/f ");
    EXPECT_NE(mvtest::ReadFile(dir_ + "/messenger/cards/7messengermoraveltest.txt").find("<4242@messenger.moravel.test>"),
              std::string::npos);
}

// The scripted GM: a join is greeted, lines are answered, "bye" ends the chat.
TEST_F(StandInTest, TheScriptedGM) {
    Send(u"/i 7 GM One\r\n");
    EXPECT_EQ(Next().substr(0, 3), u"/m ");
    Send(u"/m my horse is stuck\r\n");
    EXPECT_NE(Next().find(u"my horse is stuck"), std::u16string::npos);
    Send(u"/m bye\r\n");
    EXPECT_EQ(Next(), u"/e ");
}
}  // namespace
