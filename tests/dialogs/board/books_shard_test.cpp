// The test server's books and board played against the client's handlers: what the server model
// sends goes through the client's dispatch and what the client sends back goes to the model. Each
// of the server's hostile commands is logged by the client, which keeps its books, board and
// message windows within their bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../../charwin/connected_world.h"
#include "charwin/book_gump.h"
#include "core/files/config.h"
#include "dialogs/board/bb_gump.h"
#include "dialogs/board/bb_msg_gump.h"
#include "dialogs/board/board_messages.h"
#include "forge/commerce_book_files.h"
#include "testshard/commerce_book_model.h"

namespace {

using namespace itemtest;

class BooksShard : public ConnectedItemWorld {
  protected:
    void SetUp() override {
        ConnectedItemWorld::SetUp();
        g_settings.PlayerName = "Tess";
        InstallBoardMessages();
        InstallBookMessages();
        model_ = std::make_unique<testshard::CommerceBookModel>(kPlayer, "Tess");
        Play(model_->Enter(kCentre, kCentre));
        ASSERT_NE(ContainerOf(forge::kBoardSerial), nullptr);
    }
    std::string Play(const std::vector<testshard::CommerceBookModel::Message>& messages) {
        std::string log;
        for (const auto& m : messages) log += Dispatch(m);
        return log;
    }
    // The client's messages answered by the model and played back, until the client is quiet.
    std::string Answer() {
        std::string log;
        for (int round = 0; round < 10; ++round) {
            auto s = g_clientSock->pendingSend();
            const Bytes sent(s.begin(), s.end());
            g_clientSock->clearPendingForTest();
            if (sent.empty()) break;
            for (size_t at = 0; at < sent.size();) {
                size_t n = PacketLengthOf(sent[at]);
                if (IsVariableLength(sent[at])) n = at + 3 <= sent.size() ? size_t(sent[at + 1]) << 8 | sent[at + 2] : 0;
                if (n == 0 || at + n > sent.size()) n = sent.size() - at;
                std::vector<testshard::CommerceBookModel::Message> out;
                testshard::CommerceBookModel::Log notes;
                model_->Receive(sent.data() + at, n, out, notes);
                log += Play(out);
                at += n;
            }
        }
        return log;
    }
    std::string Use(uint32_t serial) {
        Msg use(0x06);
        use.u32(serial);
        std::vector<testshard::CommerceBookModel::Message> out;
        testshard::CommerceBookModel::Log notes;
        EXPECT_TRUE(model_->Receive(use.b.data(), use.b.size(), out, notes));
        std::string log = Play(out);
        return log + Answer();
    }
    std::string Command(const std::string& text) {
        std::vector<testshard::CommerceBookModel::Message> out;
        testshard::CommerceBookModel::Log notes;
        EXPECT_TRUE(model_->Command(text, out, notes)) << text;
        std::string log = Play(out);
        return log + Answer();
    }
    template <class T, class Pick>
    static std::vector<T*> Windows(Pick pick) {
        std::vector<T*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (!g->IsClosed() && pick(g)) out.push_back(static_cast<T*>(g));
        return out;
    }
    static std::vector<CBookGump*> Books() {
        return Windows<CBookGump>([](CGump* g) { return g->IsBookGump(); });
    }
    static std::vector<CBBGump*> Boards() {
        return Windows<CBBGump>([](CGump* g) { return g->IsBBGump(); });
    }
    static std::vector<CBBMsgGump*> Messages() {
        return Windows<CBBMsgGump>([](CGump* g) { return g->IsBBMsgGump(); });
    }

    std::unique_ptr<testshard::CommerceBookModel> model_;
};

TEST_F(BooksShard, EachHostileCommandIsLoggedAndTheWindowsKeepTheirBounds) {
    Use(forge::kReadBookSerial);
    ASSERT_EQ(Books().size(), 1u);
    Use(forge::kBoardSerial);
    ASSERT_EQ(Boards().size(), 1u);
    CBBGump* board = Boards()[0];
    const std::vector<CBBLineGump*> lines = board->Lines();
    ASSERT_FALSE(lines.empty());
    const uint32_t first = model_->posts().front().serial;
    // The first message read, so that a body for it has its window.
    board->RequestMessage(board->LineOf(ItemOf(first)));
    Answer();
    ASSERT_EQ(Messages().size(), 1u);
    CGumpManager::AddGump(new CGump(0, 0, nullptr, nullptr, 1, 10, 10));  // a window over the board

    char longBody[120];
    std::snprintf(longBody, sizeof longBody, "the body of 0x%08x has 100 lines: 80 kept, 0 cut", unsigned(first));
    struct Case {
        const char* command;
        std::string logged;  // empty: nothing to say, only the bounds to keep
    };
    const Case cases[] = {
        {"book cut", "handleBookHeader: the book header is cut at 40 bytes; skipped."},
        {"book many", "handleBookPages: page 1 of 0x40000300 has 25 lines: 20 kept, 20 cut to 79 bytes."},
        {"board cut", "handleBulletinBoard: sub 1 is cut in its serials (14 bytes); skipped."},
        {"board orphan", "summary of 0x40009999 on 0x40000302: no open board or no message; ignored."},
        {"board long", longBody},
        {"board raise", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string log = Command(c.command);
        if (!c.logged.empty()) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        // The bounds: one book window with pages of at most 20 lines of 79 bytes; one board whose
        // lines are its messages; message windows of at most 80 lines.
        ASSERT_EQ(Books().size(), 1u);
        for (const BookPage& p : Books()[0]->pages) {
            EXPECT_LE(p.lineCount, BookPage::kLines);
            for (int32_t l = 0; l < BookPage::kLines; ++l) EXPECT_LE(p.Line(l).size(), BookPage::kLineRoom - 1);
        }
        ASSERT_EQ(Boards().size(), 1u);
        EXPECT_EQ(Boards()[0], board);
        EXPECT_EQ(board->Lines().size(), lines.size());
        for (CBBLineGump* l : board->Lines()) {
            CItemObj* m = ItemOf(l->messageSerial);
            EXPECT_TRUE(m && m->parent == ContainerOf(forge::kBoardSerial)) << std::hex << l->messageSerial;
        }
        for (CBBMsgGump* m : Messages()) EXPECT_LE(m->lines.size(), 80u);
    }
    // The second sub 0 raised the open board over the other window.
    EXPECT_EQ(CGumpManager::TopGump(), board);
    // The long body's window shows its first 80 lines.
    bool eighty = false;
    for (CBBMsgGump* m : Messages()) eighty = eighty || m->lines.size() == 80u;
    EXPECT_TRUE(eighty);
}

}  // namespace
