// The bulletin board against its messages: opening and raising, summaries (orphans ignored, a
// second one updating its line), threads folded and unfolded with the lines below moving 18 a
// reply, a line leaving with its message, the one request of a window at a time, the message
// window (80 lines read, Remove only for the own message without replies, every window of a
// message closing when it leaves), replies to replies posting the thread's top, composing, and
// the client's sub-commands 3-6 byte for byte.
#include "dialogs/board/bb_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../charwin/connected_world.h"
#include "controls/button_gump.h"
#include "controls/input_control_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "dialogs/board/bb_msg_gump.h"
#include "dialogs/board/board_messages.h"
#include "forge/font_files.h"
#include "input/mouse_manager.h"
#include "net/packet_manager.h"

namespace {

using namespace itemtest;
namespace ic = InputControl;

constexpr uint32_t kBoard = 0x40000302;
constexpr uint32_t kTop = 0x40000310, kReplyA = 0x40000311, kReplyB = 0x40000312, kSecond = 0x40000313;

Bytes Counted(Msg& m, const std::string& s) {
    m.u8(uint32_t(s.size() + 1));
    for (char c : s) m.u8(uint8_t(c));
    m.u8(0);
    return m.b;
}
Bytes Open(uint32_t board, const std::string& name) {
    Msg m(0x71, true);
    m.u8(0).u32(board);
    for (char c : name) m.u8(uint8_t(c));
    m.u8(0);
    return m.Var();
}
Bytes Summary(uint32_t board, uint32_t message, uint32_t parent, const std::string& poster,
              const std::string& subject, const std::string& time = "Day 1") {
    Msg m(0x71, true);
    m.u8(1).u32(board).u32(message).u32(parent);
    Counted(m, poster);
    Counted(m, subject);
    Counted(m, time);
    return m.Var();
}
Bytes Body(uint32_t message, const std::string& poster, const std::string& subject, size_t lines) {
    Msg m(0x71, true);
    m.u8(2).u32(kBoard).u32(message);
    Counted(m, poster);
    Counted(m, subject);
    Counted(m, "Day 2");
    m.u16(400).u16(0x21).u8(1).u16(0x1515).u16(5);
    m.u8(uint32_t(lines));
    for (size_t i = 0; i < lines; ++i) Counted(m, "line " + std::to_string(i));
    return m.Var();
}
Bytes Request(uint8_t sub, uint32_t board, uint32_t message) {
    return Msg(0x71, true).u8(sub).u32(board).u32(message).Var();
}

class BoardTest : public ConnectedItemWorld {
  protected:
    void SetUp() override {
        ConnectedItemWorld::SetUp();
        g_settings.PlayerName = "Tess";
        InstallBoardMessages();
        Dispatch(WorldItem(kBoard, forge::kContainerGraphic, kCentre + 1, kCentre));
        ASSERT_NE(ContainerOf(kBoard), nullptr);
    }
    CBBGump* Window() {
        CContainerObj* b = ContainerOf(kBoard);
        CGump* g = b ? b->containerGump.get() : nullptr;
        return g && g->IsBBGump() ? static_cast<CBBGump*>(g) : nullptr;
    }
    Bytes Sent() {
        auto s = g_clientSock->pendingSend();
        Bytes out(s.begin(), s.end());
        g_clientSock->clearPendingForTest();
        return out;
    }
    // The board open with its messages in it and their summaries: a thread of two replies and a
    // second top-level message.
    CBBGump* OpenWithThread() {
        Dispatch(Open(kBoard, "Town Notices"));
        for (uint32_t s : {kTop, kReplyA, kReplyB, kSecond}) Put(s, kBoard);
        Sent();
        Dispatch(Summary(kBoard, kTop, 0, "Mayor", "Market"));
        Dispatch(Summary(kBoard, kReplyA, kTop, "Tess", "RE: Market"));
        Dispatch(Summary(kBoard, kSecond, 0, "Guard", "Wolves"));
        Dispatch(Summary(kBoard, kReplyB, kTop, "Bram", "RE: Market"));
        if (CBBGump* w = Window()) w->LayoutIfPending();  // as the next frame's draw does
        return Window();
    }
    CBBLineGump* Line(uint32_t message) {
        CBBGump* w = Window();
        return w ? w->LineOf(ItemOf(message)) : nullptr;
    }
    void DoubleClick(CBBLineGump* line) {
        line->HandleLButtonDown(40, 5);
        line->HandleLButtonUp(40, 5);
        line->HandleLButtonDown(40, 5);
        line->HandleLButtonUp(40, 5);
    }
    static std::vector<CBBMsgGump*> MessageWindows() {
        std::vector<CBBMsgGump*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsBBMsgGump() && !g->IsClosed()) out.push_back(static_cast<CBBMsgGump*>(g));
        return out;
    }
    static CButtonGump* ButtonWith(CGump* w, ButtonCallback fn) {
        for (CGump* c = w->firstChild; c; c = c->nextSibling)
            if (c->IsButtonGump() && !c->IsClosed() && static_cast<CButtonGump*>(c)->callback == fn)
                return static_cast<CButtonGump*>(c);
        return nullptr;
    }
    mvtest::ScopedSteppedClock clock_;
};

TEST_F(BoardTest, OpeningTwiceRaisesAndUnknownBoardsOpenNothing) {
    Dispatch(Open(0x40009999, "Nowhere"));
    EXPECT_EQ(Window(), nullptr);
    Dispatch(Open(kBoard, "Town Notices"));
    CBBGump* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->name, "Town Notices");
    CGumpManager::AddGump(new CGump(0, 0, nullptr, nullptr, 1, 10, 10));  // another window on top
    Dispatch(Open(kBoard, "Again"));
    EXPECT_EQ(Window(), w);
    EXPECT_EQ(CGumpManager::TopGump(), w);
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsBBGump(); }), 1);
    // A message item put on the open board asks for its summary.
    Put(kTop, kBoard);
    EXPECT_EQ(Sent(), Request(4, kBoard, kTop));
}

TEST_F(BoardTest, SummariesNeedAnOpenBoardAndAKnownMessageAndASecondOneUpdates) {
    Put(kTop, kBoard);
    Dispatch(Summary(kBoard, kTop, 0, "Mayor", "Market"));  // no window: ignored
    Dispatch(Open(kBoard, "Town Notices"));
    CBBGump* w = Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lineCount, 0);
    Dispatch(Summary(kBoard, 0x40009999, 0, "Ghost", "Nothing"));
    EXPECT_EQ(w->lineCount, 0);
    Put(kTop, kBoard);
    Dispatch(Summary(kBoard, kTop, 0, "Mayor", "Market"));
    Dispatch(Summary(kBoard, kTop, 0, "Mayor", "Market moved"));
    EXPECT_EQ(w->lineCount, 1);
    EXPECT_EQ(Line(kTop)->summary, "Mayor - Market moved [Day 1]");
    // Long texts are cut to their fields: poster 31, subject 79, time 79, the summary 123.
    Put(kSecond, kBoard);
    Dispatch(Summary(kBoard, kSecond, 0, std::string(200, 'p'), std::string(200, 's'), std::string(200, 't')));
    CBBLineGump* l = Line(kSecond);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->poster.size(), 31u);
    EXPECT_EQ(l->subject.size(), 79u);
    EXPECT_EQ(l->summary.size(), 123u);
}

TEST_F(BoardTest, RepliesStayFoldedUntilOpenedAndTheLinesBelowMove18AReply) {
    CBBGump* w = OpenWithThread();
    ASSERT_NE(w, nullptr);
    CBBLineGump *top = Line(kTop), *a = Line(kReplyA), *b = Line(kReplyB), *second = Line(kSecond);
    ASSERT_TRUE(top && a && b && second);
    // The list order: the thread's top, its replies, the next thread.
    EXPECT_EQ(w->Lines(), (std::vector<CBBLineGump*>{top, a, b, second}));
    EXPECT_EQ(top->replyState, 0);
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(b->visible);
    EXPECT_EQ(second->y, w->listTop + 18);
    EXPECT_EQ(a->x, w->listLeft + BoardArt::kReplyIndent);
    // A click on the box opens the thread.
    top->HandleLButtonDown(5, 5);
    top->HandleLButtonUp(5, 5);
    EXPECT_EQ(top->replyState, 1);
    EXPECT_FALSE(a->visible);  // until the next frame lays the list out
    w->LayoutIfPending();
    EXPECT_TRUE(a->visible && b->visible);
    EXPECT_EQ(a->y, w->listTop + 18);
    EXPECT_EQ(b->y, w->listTop + 36);
    EXPECT_EQ(second->y, w->listTop + 54);
    // A single click away from the box folds nothing; the delayed single click on the box does.
    top->HandleLButtonDown(60, 5);
    top->HandleLButtonUp(60, 5);
    EXPECT_EQ(top->replyState, 1);
    clock_.clock.Advance(MouseManager::DoubleClickTime() + 1);
    top->HandleMouseIdle();
    top->HandleLButtonDown(5, 5);
    clock_.clock.Advance(MouseManager::DoubleClickTime() + 1);
    top->HandleLButtonUp(5, 5);  // held past the double-click time: nothing
    EXPECT_EQ(top->replyState, 1);
    top->HandleLButtonDown(5, 5);
    top->HandleLButtonUp(5, 5);
    clock_.clock.Advance(MouseManager::DoubleClickTime() + 1);
    EXPECT_EQ(top->replyState, 0) << "a click in the box folds at once";
    w->LayoutIfPending();
    EXPECT_EQ(second->y, w->listTop + 18);
    // Scrolling moves the top line and every line with it.
    w->ScrollDown();
    EXPECT_EQ(second->y, w->listTop);
    EXPECT_FALSE(top->visible);
    w->ScrollDown();  // no shown line after: nothing
    EXPECT_EQ(second->y, w->listTop);
    w->ScrollUp();
    EXPECT_EQ(top->y, w->listTop);
}

// A batch of summaries is laid out once, when the window is next drawn or hit; a reply joins the
// end of its thread, and the replies of a top that left stay where they stood.
TEST_F(BoardTest, SummariesAreLaidOutAtTheNextHitOrDrawAndRepliesJoinTheirThread) {
    constexpr uint32_t kThird = 0x40000314, kReplyC = 0x40000315;
    Dispatch(Open(kBoard, "Town Notices"));
    for (uint32_t s : {kTop, kReplyA, kSecond, kReplyB, kThird, kReplyC}) Put(s, kBoard);
    Dispatch(Summary(kBoard, kTop, 0, "Mayor", "Market"));
    Dispatch(Summary(kBoard, kSecond, 0, "Guard", "Wolves"));
    Dispatch(Summary(kBoard, kReplyA, kTop, "Tess", "RE: Market"));
    Dispatch(Summary(kBoard, kReplyB, kSecond, "Bram", "RE: Wolves"));
    CBBGump* w = Window();
    ASSERT_NE(w, nullptr);
    CBBLineGump *top = Line(kTop), *a = Line(kReplyA), *second = Line(kSecond), *b = Line(kReplyB);
    ASSERT_TRUE(top && a && second && b);
    EXPECT_EQ(w->Lines(), (std::vector<CBBLineGump*>{top, a, second, b}));
    EXPECT_FALSE(second->visible);  // not laid out yet
    // The pointer over the second line's place finds that line: the hit lays the list out first.
    const Point at{w->x + w->listLeft + 60, w->y + w->listTop + 18 + 5};
    EXPECT_EQ(CGumpManager::GetGumpAt(at.x, at.y, nullptr, false), second);
    EXPECT_EQ(second->y, w->listTop + 18);
    EXPECT_TRUE(second->visible);

    // The second thread's top leaves: its reply stays after the first thread's, and a new reply
    // to the first thread comes after both; a new thread at the end.
    Dispatch(DeleteObject(kSecond));
    EXPECT_EQ(w->Lines(), (std::vector<CBBLineGump*>{top, a, b}));
    Dispatch(Summary(kBoard, kReplyC, kTop, "Wren", "RE: Market"));
    Dispatch(Summary(kBoard, kThird, 0, "Smith", "Anvils"));
    CBBLineGump *c = Line(kReplyC), *third = Line(kThird);
    ASSERT_TRUE(c && third);
    EXPECT_EQ(w->Lines(), (std::vector<CBBLineGump*>{top, a, b, c, third}));
    EXPECT_EQ(c->parentSerial, kTop);
    EXPECT_EQ(w->lineCount, 5);
}

TEST_F(BoardTest, ALineLeavesWithItsMessageAndTheLastReplyTakesTheBox) {
    CBBGump* w = OpenWithThread();
    ASSERT_NE(w, nullptr);
    w->ToggleReplies(Line(kTop));
    Dispatch(DeleteObject(kReplyA));
    EXPECT_EQ(w->lineCount, 3);
    EXPECT_EQ(Line(kTop)->replyState, 1);
    EXPECT_EQ(Line(kSecond)->y, w->listTop + 36);
    Dispatch(DeleteObject(kReplyB));
    EXPECT_EQ(Line(kTop)->replyState, -1);
    EXPECT_EQ(Line(kSecond)->y, w->listTop + 18);
    // The top line leaving: the next shown line becomes the top.
    Dispatch(DeleteObject(kTop));
    EXPECT_EQ(w->topLine.get(), Line(kSecond));
    EXPECT_EQ(Line(kSecond)->y, w->listTop);
    // Closing the board releases its messages; they are asked for again when it opens again.
    CGumpManager::DeleteGump(w);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(Find(kSecond), nullptr);
    EXPECT_EQ(ContainerOf(kBoard)->containerGump.get(), nullptr);
}

// With two shown lines after the top one, the top line's leaving gives the top to the next shown
// line (not the last), and the lines after it stay in the box.
TEST_F(BoardTest, TheTopLineLeavingGivesTheTopToTheNextShownLineNotTheLast) {
    CBBGump* w = OpenWithThread();
    ASSERT_NE(w, nullptr);
    constexpr uint32_t kThird = 0x40000314;
    Put(kThird, kBoard);
    Dispatch(Summary(kBoard, kThird, 0, "Smith", "Anvils"));
    w->LayoutIfPending();
    ASSERT_EQ(w->topLine.get(), Line(kTop));
    Dispatch(DeleteObject(kTop));
    ASSERT_TRUE(Line(kSecond) && Line(kThird));
    EXPECT_EQ(w->topLine.get(), Line(kSecond));
    EXPECT_EQ(Line(kSecond)->y, w->listTop);
    EXPECT_EQ(Line(kThird)->y, w->listTop + 18);
    EXPECT_EQ(Line(kSecond)->visible, 1);
    EXPECT_EQ(Line(kThird)->visible, 1);
}

TEST_F(BoardTest, EachWindowAsksForOneMessageAtATimeUntilItArrivesOrTheWindowCloses) {
    CBBGump* w = OpenWithThread();
    ASSERT_NE(w, nullptr);
    w->ToggleReplies(Line(kTop));
    DoubleClick(Line(kReplyA));
    EXPECT_EQ(Sent(), Request(3, kBoard, kReplyA));
    EXPECT_EQ(w->threadSerial, kTop);
    DoubleClick(Line(kSecond));
    EXPECT_TRUE(Sent().empty()) << "a double click while a message is awaited does nothing";
    Dispatch(Body(kReplyA, "Tess", "RE: Market", 3));
    EXPECT_EQ(w->requestPending, 0);
    DoubleClick(Line(kSecond));
    EXPECT_EQ(Sent(), Request(3, kBoard, kSecond));
    // Unanswered, the request locks this window only until it is reopened.
    CGumpManager::DeleteGump(w);
    CGumpManager::FlushClosedGumps();
    w = OpenWithThread();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->requestPending, 0);
    DoubleClick(Line(kTop));
    EXPECT_EQ(Sent(), Request(3, kBoard, kTop));
}

TEST_F(BoardTest, AMessageShowsItsFirst80LinesAndOffersRemoveOnlyForTheOwnMessageWithoutReplies) {
    CBBGump* w = OpenWithThread();
    ASSERT_NE(w, nullptr);
    Dispatch(Body(kReplyA, "Tess", "RE: Market", 100));
    Dispatch(Body(kTop, "Tess", "Market", 2));
    std::vector<CBBMsgGump*> windows = MessageWindows();
    ASSERT_EQ(windows.size(), 2u);
    CBBMsgGump *top = windows[0], *reply = windows[1];
    EXPECT_EQ(reply->lines.size(), 80u);
    EXPECT_EQ(reply->lines[79], "line 79");
    // The message window's own sizes: poster 29, subject 79, time 41.
    auto* longOne = new CBBMsgGump(ItemOf(kSecond), 0, std::string(90, 'p'), std::string(90, 's'),
                                   std::string(90, 't'), 0, 0, {}, false);
    EXPECT_EQ(longOne->poster.size(), 29u);
    EXPECT_EQ(longOne->subject.size(), 79u);
    EXPECT_EQ(longOne->time.size(), 41u);
    CGumpManager::AddGump(longOne);
    CGumpManager::DeleteGump(longOne);
    CGumpManager::FlushClosedGumps();
    EXPECT_NE(ButtonWith(reply, BtnBBMsgRemove), nullptr);
    EXPECT_EQ(ButtonWith(top, BtnBBMsgRemove), nullptr) << "a message with replies cannot be removed";
    // Remove sends sub 6; the window stays.
    ButtonWith(reply, BtnBBMsgRemove)->callback(reply);
    EXPECT_EQ(Sent(), Request(6, kBoard, kReplyA));
    EXPECT_FALSE(reply->IsClosed());
    // Another's message: no Remove.
    Dispatch(Body(kSecond, "Guard", "Wolves", 1));
    EXPECT_EQ(ButtonWith(MessageWindows()[0], BtnBBMsgRemove), nullptr);
    // The replies gone: still none.
    Dispatch(DeleteObject(kReplyA));
    Dispatch(DeleteObject(kReplyB));
    EXPECT_EQ(ButtonWith(top, BtnBBMsgRemove), nullptr);
    // Every window of a message closes when it leaves.
    Dispatch(Body(kTop, "Tess", "Market", 1));
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsBBMsgGump() && static_cast<CBBMsgGump*>(g)->objectSerial == kTop; }), 2);
    Dispatch(DeleteObject(kTop));
    CGumpManager::Update();
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsBBMsgGump() && static_cast<CBBMsgGump*>(g)->objectSerial == kTop; }), 0);
}

TEST_F(BoardTest, AReplyToAReplyPostsTheThreadsTopWithRESubject) {
    CBBGump* w = OpenWithThread();
    ASSERT_NE(w, nullptr);
    w->ToggleReplies(Line(kTop));
    DoubleClick(Line(kReplyB));
    Sent();
    Dispatch(Body(kReplyB, "Bram", "RE: Market", 1));
    CBBMsgGump* reading = MessageWindows()[0];
    EXPECT_EQ(reading->replyTo, kTop);
    ButtonWith(reading, BtnBBMsgReply)->callback(reading);
    CBBMsgGump* compose = MessageWindows()[0];
    ASSERT_TRUE(compose->compose);
    EXPECT_EQ(compose->replyTo, kTop);
    EXPECT_EQ(compose->Subject(), "RE: RE: Market");
    EXPECT_EQ(compose->poster, "Tess");
    EXPECT_EQ(CGumpManager::GetFocus(), compose->subjectField.get());
    // The body takes the keys once pressed; Enter opens a line.
    compose->HandleLButtonDown(compose->textLeft + 2, compose->textTop + 2);
    for (char c : std::string("Yes")) compose->OnKey(uint8_t(c));
    compose->OnKey(ic::kEnter);
    for (char c : std::string("ok")) compose->OnKey(uint8_t(c));
    ButtonWith(compose, BtnBBMsgPost)->callback(compose);
    Msg m(0x71, true);
    m.u8(5).u32(kBoard).u32(kTop);
    Counted(m, "RE: RE: Market");
    m.u8(2);
    Counted(m, "Yes");
    Counted(m, "ok");
    EXPECT_EQ(Sent(), m.Var());
    EXPECT_TRUE(compose->IsClosed());
    // A new thread: reply-to 0, an empty subject.
    ButtonWith(w, BtnBBNewMessage)->callback(w);
    CBBMsgGump* fresh = MessageWindows()[0];
    EXPECT_EQ(fresh->replyTo, 0u);
    EXPECT_EQ(fresh->Subject(), "");
}

TEST_F(BoardTest, TheComposeEditorWrapsAndOpensAtMost79Lines) {
    Dispatch(Open(kBoard, "Town Notices"));
    Window()->ComposeMessage(0, "Hello");
    CBBMsgGump* m = MessageWindows()[0];
    m->HandleLButtonDown(m->textLeft + 2, m->textTop + 2);
    for (int i = 0; i < 60; ++i) m->OnKey('w'), m->OnKey(' ');
    ASSERT_GT(m->lines.size(), 1u);
    for (const std::string& l : m->lines) {
        EXPECT_LE(FontManager::GetStringWidth(9, int32_t(l.size()), l.c_str()), m->textRight - m->textLeft - 2 + 
                  FontManager::GetCharWidth(9, ' '));
        EXPECT_LE(l.size(), 79u);
    }
    for (int i = 0; i < 100; ++i) m->OnKey(ic::kEnter);
    EXPECT_EQ(m->lines.size(), 79u);
    EXPECT_EQ(m->caretLine, 78);
    EXPECT_GE(m->caretLine, m->firstVisible);
    // Cut and odd bodies are logged and skipped.
    Bytes cut = Body(kTop, "Tess", "Market", 1);
    cut.resize(10);
    cut[1] = 0, cut[2] = 10;
    Put(kTop, kBoard);
    EXPECT_NE(Dispatch(cut).find("cut"), std::string::npos);
}

}  // namespace
