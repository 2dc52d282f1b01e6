// The test server's books and board: page requests answered only for pages that exist, the
// client's pages decoded, summaries and bodies by sub-command, a post becoming a message, and a
// removal only of the poster's own message.
#include "testshard/commerce_book_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Message = testshard::CommerceBookModel::Message;

Message Var(Message b) {
    b[1] = uint8_t(b.size() >> 8), b[2] = uint8_t(b.size());
    return b;
}
Message Board(uint8_t sub, uint32_t board, uint32_t message) {
    Message m{0x71, 0, 0, sub};
    for (uint32_t v : {board, message})
        for (int s = 24; s >= 0; s -= 8) m.push_back(uint8_t(v >> s));
    return Var(m);
}

TEST(CommerceBookModel, AnswersPagesSummariesBodiesAndRemovesOnlyThePostersOwn) {
    testshard::CommerceBookModel model(0x100, "Tess");
    std::vector<Message> out;
    std::vector<std::string> log;
    ASSERT_EQ(model.Enter(10, 10).size(), 3u);
    // Page requests: 2 exists, 9 does not.
    const Message request = Var({0x66, 0, 0, 0x40, 0, 3, 0, 0, 2, 0, 2, 0xFF, 0xFF, 0, 9, 0xFF, 0xFF});
    ASSERT_TRUE(model.Receive(request.data(), request.size(), out, log));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], testshard::CommerceBookModel::BookPage(forge::kReadBookSerial, 2, forge::ReadBookPage(2)));
    EXPECT_NE(log.back().find("page request 9"), std::string::npos);
    // The client's page of the writable book.
    out.clear();
    const Message page = Var({0x66, 0, 0, 0x40, 0, 3, 1, 0, 1, 0, 1, 0, 1, 'H', 'i', 0});
    ASSERT_TRUE(model.Receive(page.data(), page.size(), out, log));
    EXPECT_EQ(model.written()[0], std::vector<std::string>{"Hi"});
    // Sub 4 gives the summary, sub 3 the body; an unknown message nothing.
    const forge::BoardPost top = model.posts()[0];
    Message m = Board(4, forge::kBoardSerial, top.serial);
    model.Receive(m.data(), m.size(), out, log);
    EXPECT_EQ(out.back(), testshard::CommerceBookModel::BoardSummary(forge::kBoardSerial, top));
    m = Board(3, forge::kBoardSerial, top.serial);
    model.Receive(m.data(), m.size(), out, log);
    EXPECT_EQ(out.back(), testshard::CommerceBookModel::BoardBody(forge::kBoardSerial, top));
    const size_t before = out.size();
    m = Board(3, forge::kBoardSerial, 0x40009999);
    model.Receive(m.data(), m.size(), out, log);
    EXPECT_EQ(out.size(), before);
    // Another's message is not removed; a post of the player's own is, once.
    m = Board(6, forge::kBoardSerial, top.serial);
    model.Receive(m.data(), m.size(), out, log);
    EXPECT_EQ(out.size(), before);
    EXPECT_NE(log.back().find("refused"), std::string::npos);
    Message post{0x71, 0, 0, 5, 0x40, 0, 3, 2, 0, 0, 0, 0, 3, 'H', 'i', 0, 1, 3, 'y', 'o', 0};
    post = Var(post);
    model.Receive(post.data(), post.size(), out, log);
    ASSERT_EQ(model.posts().size(), 5u);
    EXPECT_EQ(model.posts().back().subject, "Hi");
    EXPECT_EQ(model.posts().back().body, std::vector<std::string>{"yo"});
    m = Board(6, forge::kBoardSerial, model.posts().back().serial);
    model.Receive(m.data(), m.size(), out, log);
    EXPECT_EQ(out.back()[0], 0x1D);
    EXPECT_EQ(model.posts().size(), 4u);
}

}  // namespace
