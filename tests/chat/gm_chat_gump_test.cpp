// The GM chat window against a messenger that records its command lines: the join, the lines and
// the end go once each, the layouts at the opening size and below the floor, the log's scroll bar,
// the input's caret when the focus goes, and the GM parts' kind and scroll bar shape.
#include "chat/gm_chat_gump.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/text/language_manager.h"
#include "gumps/gump_callbacks.h"
#include "gumps/gump_manager.h"
#include "input/mouse_manager.h"
#include "net/translation_link.h"
#include "support/chat_art_suite.h"
#include "support/test_env.h"

namespace {

using Sent = std::pair<int32_t, std::u16string>;

// The messenger as the Messenger module will be: it makes the real window and records each line.
class RecordingMessenger : public MessengerWindowHooks {
  public:
    bool Connected() override { return true; }
    void SendCommand(int32_t command, const std::u16string& text) override { sent.push_back({command, text}); }
    CGump* MakeGMChat(const Rect& at, int32_t channel, const std::u16string& name) override {
        ++made;
        return new GMChatGump(at.left, at.top, at.width(), at.height(), uint32_t(channel), name.c_str());
    }
    std::vector<Sent> sent;
    int made = 0;
};

Rect RectOf(const CGump* g) { return {g->x, g->y, g->x + g->width, g->y + g->height}; }

class GMChatGumpTest : public mvtest::ChatArtSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        g_settings = Settings{};
        CGumpManager::SetMessengerHooks(&messenger_);
        CGumpManager::GMChatPlacement() = {};
        CGumpManager::GMChatChannel() = 7;
        CGumpManager::GMChatName() = u"Help";
    }
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::SetMessengerHooks(nullptr);
        CGumpManager::GMChatName().clear();
        g_settings = Settings{};
    }
    static GMChatGump* Window() { return static_cast<GMChatGump*>(CGumpManager::Singles().gmChat.get()); }
    size_t Count(int32_t command) const {
        size_t n = 0;
        for (const Sent& s : messenger_.sent) n += s.first == command;
        return n;
    }
    RecordingMessenger messenger_;
};

// Join once when the window opens (the manager no longer sends its own), a line per Enter (the log
// keeps only what the messenger delivers), the end once however the window goes.
TEST_F(GMChatGumpTest, JoinLineAndEndGoOnceEach) {
    CGumpManager::OpenGMChatGump();
    CGumpManager::OpenGMChatGump();  // raised, not made again
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(messenger_.made, 1);
    ASSERT_EQ(messenger_.sent.size(), 1u);
    EXPECT_EQ(messenger_.sent[0], (Sent{GMChat::kJoin, u"7 Help"}));

    GMChatGump* w = Window();
    const int32_t logLines = w->log->lineCount();
    for (char16_t c : std::u16string(u"hi there")) w->OnKey(c);
    w->OnKey(13);
    ASSERT_EQ(messenger_.sent.size(), 2u);
    EXPECT_EQ(messenger_.sent[1], (Sent{GMChat::kSay, u"7 Help hi there"}));
    EXPECT_EQ(w->log->lineCount(), logLines) << "the entered line is not logged";
    EXPECT_EQ(std::u16string(w->input->GetText()), u"") << "a fresh input line";
    w->AddMessage(u"GM: hello", 0, -1, -1, nullptr);
    EXPECT_EQ(w->log->lineCount(), logLines + 1);
    EXPECT_EQ(w->log->lines().back().colour, g_settings.ChatColorText);

    // The close button closes it; a second close, the free and a "/e" from the messenger add nothing.
    BtnCloseGump(w);
    CGumpManager::DeleteGump(w);
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(Count(GMChat::kEnd), 1u);
    EXPECT_EQ(messenger_.sent.back(), (Sent{GMChat::kEnd, u"7 Help"}));
    EXPECT_EQ(Count(GMChat::kJoin), 1u);
    EXPECT_EQ(Count(GMChat::kSay), 1u);
}

// The opening placement (640 x 480 at 0, 0: an input area of 120) and a window below 210 pixels
// high, whose log keeps its bottom at 90.
TEST_F(GMChatGumpTest, LayoutsAtTheOpeningSizeAndBelowTheFloor) {
    const int32_t H = GetGumpSize(ChatArt::kBorderH).height, V = GetGumpSize(ChatArt::kBorderV).width;
    const Size A = GetGumpSize(ChatArt::kScrollDown);
    ASSERT_GT(H, 0);
    struct Case {
        int32_t w, h, sy;
    };
    for (const Case& c : {Case{640, 480, 360}, Case{300, 200, 90}, Case{300, 210, 90}, Case{300, 211, 91}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        auto* w = new GMChatGump(0, 0, c.w, c.h, 3, u"GM");
        EXPECT_EQ(w->LogBottom(), c.sy);
        EXPECT_EQ(RectOf(w->input), (Rect{V, c.sy + H, c.w - V, c.h - H}));
        EXPECT_EQ(RectOf(w->log), (Rect{V + A.width + 2, 2 * H + A.height, c.w - V, c.sy}));
        EXPECT_EQ(RectOf(w->scrollBar).top, 2 * H + A.height);
        EXPECT_EQ(RectOf(w->scrollBar).height(), c.sy - 2 * H - A.height);
        EXPECT_EQ(RectOf(w->closeButton), (Rect{c.w - V - w->closeButton->width, H, c.w - V, H + w->closeButton->height}));
        EXPECT_EQ(RectOf(w->minimiseButton).right, c.w - V - w->closeButton->width);
        EXPECT_EQ(RectOf(w->title), (Rect{V, H, RectOf(w->minimiseButton).left, H + A.height}));
        EXPECT_EQ(RectOf(w->grip), (Rect{c.w - V - w->grip->width, c.h - H - w->grip->height, c.w - V, c.h - H}));
        EXPECT_EQ(RectOf(w->inputDivider), (Rect{V, c.sy, c.w - V, c.sy + H}));
        EXPECT_EQ(RectOf(w->headerDivider).top, H + A.height);
        EXPECT_EQ(RectOf(w->titlePiece), (Rect{V, H, V + GetGumpSize(GMChat::kTitlePieceArt).width, H + A.height}));
        CGumpManager::DeleteGump(w);
    }
    // A resize runs both layouts again.
    auto* w = new GMChatGump(0, 0, 640, 480, 3, u"GM");
    w->Resize(400, 300, 0);
    EXPECT_EQ(RectOf(w->input), (Rect{V, 180 + H, 400 - V, 300 - H}));
    EXPECT_EQ(RectOf(w->right).left, 400 - V);
}

// Left open by the window's design and decided here: the log's scroll bar follows and moves the
// log as the conference one does, and the input hides its caret when the window loses the focus.
TEST_F(GMChatGumpTest, TheScrollBarWorksAndTheCaretGoesWithTheFocus) {
    auto* w = new GMChatGump(0, 0, 300, 300, 3, u"GM");
    for (int i = 0; i < 40; ++i) w->AddMessage(u"a line of the log", 0, -1, -1, nullptr);
    ASSERT_GT(w->log->scrollRange(), 0);
    EXPECT_EQ(w->log->scrollPosition(), w->log->scrollRange()) << "the view follows the newest line";
    const int32_t bottomThumb = w->scrollBar->thumb->y;
    w->OnScrollStep(0, w->scrollBar);
    EXPECT_EQ(w->log->scrollPosition(), w->log->scrollRange() - ChatTextBox::kScrollStepPixels);
    w->OnScrollTo(0, 1, w->scrollBar);
    EXPECT_EQ(w->log->scrollPosition(), 0);
    w->AddMessage(u"one more", 0, -1, -1, nullptr);  // scrolled up: the view stays, the thumb follows
    EXPECT_LT(w->scrollBar->thumb->y, bottomThumb);

    w->HandleLButtonUp(w->log->x + 5, w->log->y + 5);  // a click on the log: focus, caret at the end
    EXPECT_EQ(CGumpManager::GetFocus(), w);
    EXPECT_GE(w->input->caret(), 0);
    CGumpManager::KillFocus();
    EXPECT_EQ(w->input->caret(), -1);
}

// A click on a log line in another language asks for its translation, which shows in the log as
// the conference window's does; a click on a line in the user's language asks for nothing.
TEST_F(GMChatGumpTest, AClickOnALineInAnotherLanguageTranslatesIt) {
    namespace LTS = LanguageTranslationServer;
    struct Recorder : LTS::Transport {
        std::vector<int32_t> ids;
        std::vector<std::u16string> texts;
        bool send(int32_t id, const char*, const char*, const char16_t* text) override {
            ids.push_back(id);
            texts.push_back(text);
            return true;
        }
    } link;
    LTS::SetTransport(&link);
    LanguageManager::setUserLanguageCodeString("enu");
    auto* w = new GMChatGump(0, 0, 300, 300, 3, u"GM");
    const int32_t atX = w->log->x + 5, atLine = w->log->y + w->log->height - 2;  // the newest line
    w->AddMessage(u"fine", 0, -1, -1, "enu");
    MouseManager::MoveTo(atX, atLine);
    w->HandleLButtonUp(atX, atLine);
    EXPECT_TRUE(link.ids.empty());
    w->AddMessage(u"Guten Tag", 0, -1, -1, "deu");
    w->HandleLButtonUp(atX, atLine);
    ASSERT_EQ(link.ids.size(), 1u);
    EXPECT_EQ(link.texts[0], u"Guten Tag");
    const int32_t lines = w->log->lineCount();
    LTS::deliverReply(link.ids[0], u"Good day");
    ASSERT_EQ(w->log->lineCount(), lines + 1);
    EXPECT_EQ(w->log->lines().back().text, u"Good day");
    EXPECT_EQ(w->log->lines().back().colour, g_settings.ChatColorText);
    LTS::SetTransport(nullptr);
    LTS::reset();
    LanguageManager::setUserLanguageCodeString("");
}

// The GM parts are of their own kind, measure without compact spacing whatever ChatAntiAlias says,
// and the scroll bar is two pixels wider than its track, its two right columns left at 0.
TEST_F(GMChatGumpTest, GMPartsKindSpacingAndScrollBar) {
    g_settings.ChatAntiAlias = true;
    auto* w = new GMChatGump(0, 0, 300, 300, 3, u"GM");
    EXPECT_TRUE(g_settings.ChatAntiAlias) << "the setting itself is left alone";
    EXPECT_TRUE(w->IsGMChatGump());
    for (CGump* part : std::vector<CGump*>{w, w->log, w->input, w->title, w->scrollBar, w->top, w->titlePiece})
        EXPECT_TRUE(part->IsGMChatPart()) << part->debugName;
    const int32_t track = GetGumpSize(ChatArt::kScrollTrack).width;
    ASSERT_GT(track, 0);
    EXPECT_EQ(w->scrollBar->width, track + 2);
    const Bitmap16& bar = *w->scrollBar->currentBitmap();
    for (int32_t row = 0; row < bar.height; row += 7) {
        EXPECT_EQ(bar.row(row)[track], 0) << row;
        EXPECT_EQ(bar.row(row)[track + 1], 0) << row;
        EXPECT_NE(bar.row(row)[0], 0) << row;
    }
    // The same text is as wide in a GM box with the anti-alias setting on as in a plain chat box
    // with it off.
    for (char16_t c : std::u16string(u"wide text")) w->OnKey(c);
    const int32_t gmWidth = w->input->GetTextWidth();
    g_settings.ChatAntiAlias = false;
    auto* plain = new ChatTextBox(nullptr, 1, 0, 1, 0, 0);
    plain->AddLine(u"wide text", 0x7FFF, 0, -1, -1);
    EXPECT_EQ(w->input->GetTextWidth(), gmWidth);
    EXPECT_EQ(plain->GetTextWidth(), gmWidth);
    g_settings.ChatAntiAlias = true;
    EXPECT_NE(plain->GetTextWidth(), gmWidth) << "compact spacing must show in the forged font";
}

// The minimise button shrinks the window to its picture (art 2642, hit only where it is drawn); a
// double click on the picture restores it, two clicks further apart than the double-click time
// do not.
TEST_F(GMChatGumpTest, MinimisesToItsPictureAndRestoresOnADoubleClick) {
    mvtest::ScopedSteppedClock sc;
    const Size picture = GetGumpSize(GMChat::kMinimisedArt);
    ASSERT_GT(picture.width, 0);
    auto* w = new GMChatGump(50, 40, 300, 300, 3, u"GM");
    CGump::Minimize(w);  // what the minimise button's callback does
    ASSERT_TRUE(w->minimised);
    EXPECT_TRUE(w->HitTest(picture.width / 2, picture.height / 2));
    EXPECT_FALSE(w->HitTest(picture.width + 1, 1));
    EXPECT_EQ(w->GetGumpAt(picture.width / 2, picture.height / 2, nullptr), w);
    auto click = [&](uint32_t idleAfterMs) {
        w->HandleLButtonDown(5, 5);
        w->HandleLButtonUp(5, 5);
        sc.clock.Advance(idleAfterMs);
        w->HandleMouseIdle();
    };
    click(MouseManager::DoubleClickTime() + 1);
    click(MouseManager::DoubleClickTime() + 1);
    EXPECT_TRUE(w->minimised) << "two slow clicks";
    click(10);
    click(10);
    EXPECT_FALSE(w->minimised) << "a double click";
    EXPECT_EQ((Point{w->x, w->y}), (Point{50, 40}));
    EXPECT_TRUE(w->HitTest(w->log->x + 3, w->log->y + 3)) << "open: its children are hit again";
}

}  // namespace
