// The conference chat window and its dialog against the chat messages: what each message does to
// a live window (and to none), the layout and its floors, menus, dialogs, the new-message mark,
// the leave command once, and translations that come back after the window closed.
#include "chat/chat_gump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chat/chat_dialog.h"
#include "chat/chat_menu.h"
#include "chat/chat_messages.h"
#include "chat/chat_strings.h"
#include "chat/chat_text_box.h"
#include "controls/button_gump.h"
#include "core/app/app.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "core/text/language_manager.h"
#include "gumps/desktop.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/translation_link.h"
#include "platform/instance_lock.h"
#include "support/forged_world.h"
#include "support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
Bytes Framed(Bytes b) {
    b[1] = uint8_t(b.size() >> 8);
    b[2] = uint8_t(b.size());
    return b;
}
Bytes Message(uint16_t number, const std::u16string& a = u"", const std::u16string& b = u"", const char* lang = "enu") {
    Bytes m = {kChatMessage, 0, 0};
    Put16(m, number);
    for (int i = 0; i < 4; ++i) m.push_back(uint8_t(i < 3 ? lang[i] : 0));
    for (char16_t u : a) Put16(m, u);
    Put16(m, 0);
    for (char16_t u : b) Put16(m, u);
    Put16(m, 0);
    return Framed(m);
}
Bytes Text(uint16_t kind, const std::u16string& text) {
    Bytes m = {kChatText, 0, 0, 'e', 'n', 'u', 0};
    Put16(m, kind);
    for (char16_t u : text) Put16(m, u);
    Put16(m, 0);
    return Framed(m);
}

// A decoded client message: the letter and argument of a ChatCommand, or the name of a ChatOpen.
struct Sent {
    uint8_t id = 0;
    char16_t letter = 0;
    std::u16string text;
};
std::vector<Sent> Decode(std::span<const uint8_t> bytes) {
    std::vector<Sent> out;
    size_t at = 0;
    while (at + 3 <= bytes.size()) {
        const uint8_t id = bytes[at];
        const size_t n = id == kChatOpen ? 64 : size_t(bytes[at + 1] << 8 | bytes[at + 2]);
        if (n < 3 || at + n > bytes.size()) break;
        Sent s{id, 0, {}};
        size_t u = id == kChatOpen ? 2 : 9;
        if (id == kChatText) s.letter = char16_t(bytes[at + 7] << 8 | bytes[at + 8]);
        for (; u + 1 < n; u += 2) {
            const char16_t c = char16_t(bytes[at + u] << 8 | bytes[at + u + 1]);
            if (!c) break;
            s.text.push_back(c);
        }
        out.push_back(s);
        at += n;
    }
    return out;
}

struct Line {
    std::u16string text;
    int32_t colour, second, start, end;
    std::string language;
};
std::vector<Line> Lines(ChatTextBox* box) {
    std::vector<Line> out;
    for (const ChatLine& l : box->lines())
        out.push_back({l.text, l.colour, l.secondColour, l.rangeStart, l.rangeEnd, l.language});
    return out;
}

class ChatWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world_.ok());
        LanguageManager::startup();
        LanguageManager::setUserLanguageCodeString("enu");
        CGumpManager::startup();
        InstallChatHandlers();
        Desktop().chat = ChatPlacement{};
        CApp::state().inWorld = 1;
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        ChatTranslateAutomatic() = ChatTranslateOnClick() = true;
    }
    void TearDown() override {
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::shutdown();
        g_clientSock.reset();
        CApp::state().inWorld = 0;
        Desktop().chat = ChatPlacement{};
        LanguageTranslationServer::SetTransport(nullptr);
        LanguageTranslationServer::reset();
        LanguageManager::shutdown();
    }
    void Dispatch(const Bytes& m) { PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock); }
    std::vector<Sent> TakeSent() {
        std::vector<Sent> s = Decode(g_clientSock->pendingSend());
        g_clientSock->clearPendingForTest();
        return s;
    }
    ChatGump* Open(const std::u16string& name = u"Ann") {
        Dispatch(Message(1005, name));
        return ChatGump::Live();
    }
    static std::vector<CGump*> TopLevel() {
        std::vector<CGump*> out;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) out.push_back(g);
        return out;
    }
    mvtest::ScopedSteppedClock clock_;
    mvtest::ForgedWorld world_;
};

}  // namespace

// Without a window the messages that need one do nothing; 1003 and 1005 open what they name, and
// a second of either raises the one open (a second 1005 takes the new name).
TEST_F(ChatWindowTest, OpeningMessagesMakeOneWindowAndOneNameDialog) {
    for (uint16_t n : {38, 1000, 1006, 1008, 1009, 1, 999}) Dispatch(Message(n, u"0Bob", u"x"));
    Dispatch(Text(1, u"no window"));
    EXPECT_TRUE(TopLevel().empty());

    Dispatch(Message(1003));
    Dispatch(Message(1003));
    ASSERT_EQ(TopLevel().size(), 1u);
    ASSERT_NE(ChatDialog::OpenNameDialog(), nullptr);

    ChatGump* w = Open(u"Ann");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 0);
    EXPECT_EQ(w->y, 0);
    EXPECT_EQ(w->width, kChatDefaultWidth);
    EXPECT_EQ(w->height, kChatDefaultHeight);
    EXPECT_EQ(CGumpManager::Singles().chat.get(), w);
    EXPECT_EQ(Open(u"Again"), w);
    EXPECT_EQ(w->ownName, u"Again");
    EXPECT_EQ(TopLevel().size(), 2u);
}

// Every message number on a live window: the log's lines with their colours and name ranges,
// the user list and the header line.
TEST_F(ChatWindowTest, MessagesFillTheLogTheUserListAndTheHeader) {
    ChatGump* w = Open(u"Ann");
    ASSERT_NE(w, nullptr);
    const Settings& s = g_settings;
    struct Case {
        const char* what;
        Bytes message;
        Line last;  // the log's newest line afterwards
    } cases[] = {
        {"system line with both arguments", Message(10, u"A", u"B"), {u"System 10: A / B", s.ChatColorSystemMessage, s.ChatColorSystemMessage, -1, -1, ""}},
        {"40 and 41 are system lines too", Message(41, u"A", u"B"), {u"System 41: B before A", s.ChatColorSystemMessage, s.ChatColorSystemMessage, -1, -1, ""}},
        {"a trailing % stays", Message(1, u"", u""), {u"Chat is 100%", s.ChatColorSystemMessage, s.ChatColorSystemMessage, -1, -1, ""}},
        {"%x takes the second argument", Message(4, u"Den", u"pw"), {u"Conference Den needs a password (pw).", s.ChatColorSystemMessage, s.ChatColorSystemMessage, -1, -1, ""}},
        {"moderator's line", Message(38, u"1Op", u"hello"), {u"Op: hello", s.ChatColorOpsText, s.ChatColorOpsName, 0, 1, "enu"}},
        {"muted user's line", Message(37, u"2Mute", u"hm"), {u"Mute: hm", s.ChatColorMutedText, s.ChatColorMutedName, 0, 3, "enu"}},
        {"own name is drawn as self", Message(38, u"0Ann", u"me"), {u"Ann: me", s.ChatColorSelfText, s.ChatColorSelfName, 0, 2, "enu"}},
        {"an empty user is ignored", Message(38, u"", u"nobody"), {u"Ann: me", s.ChatColorSelfText, s.ChatColorSelfName, 0, 2, "enu"}},
        {"chat text of kind 3", Text(3, u"op text"), {u"op text", s.ChatColorOpsText, s.ChatColorOpsName, -1, -1, ""}},
        {"chat text of kind 5", Text(5, u"sys"), {u"sys", s.ChatColorSystemMessage, s.ChatColorSystemMessage, -1, -1, ""}},
        {"unknown number", Message(999), {u"Error", s.ChatColorText, s.ChatColorName, -1, -1, ""}},
        {"number 0", Message(0), {u"Error", s.ChatColorText, s.ChatColorName, -1, -1, ""}},
        {"joined", Message(1009, u"Lobby"), {u"You are now in Lobby.", s.ChatColorSystemMessage, 0, -1, -1, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dispatch(c.message);
        const std::vector<Line> lines = Lines(w->log);
        ASSERT_FALSE(lines.empty());
        const Line& l = lines.back();
        EXPECT_EQ(l.text, c.last.text);
        EXPECT_EQ(l.colour, c.last.colour);
        EXPECT_EQ(l.second, c.last.second);
        EXPECT_EQ(l.start, c.last.start);
        EXPECT_EQ(l.end, c.last.end);
        EXPECT_EQ(l.language, c.last.language);
    }
    EXPECT_EQ(Lines(w->conferenceLine).back().text, u"Lobby");

    for (const char16_t* u : {u"0Ann", u"1Op", u"2Mute", u"0Guest", u"3Op", u""}) Dispatch(Message(1006, u));
    std::vector<Line> users = Lines(w->userList);
    ASSERT_EQ(users.size(), 4u);  // "Op" once, in its newest colour; the empty one ignored
    EXPECT_EQ(users[1].text, u"Op");
    EXPECT_EQ(users[1].colour, s.ChatColorOpsName);
    EXPECT_EQ(users[2].colour, s.ChatColorMutedName);
    EXPECT_EQ(users[3].colour, s.ChatColorName);
    Dispatch(Message(1007, u"Mute"));
    Dispatch(Message(3, u"Guest"));  // a system line, and the user goes
    users = Lines(w->userList);
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1].text, u"Op");
    Dispatch(Message(1008));
    EXPECT_TRUE(Lines(w->userList).empty());
    EXPECT_EQ(Lines(w->conferenceLine).back().text, GetChatString(1));

    Dispatch(Message(1000, u"Lobby", u"0"));
    Dispatch(Message(1000, u"Secret", u"1"));
    Dispatch(Message(1000, u"Lobby", u"1"));  // already listed: only its password mark changes
    ASSERT_EQ(w->conferences.size(), 3u);
    EXPECT_EQ(w->conferences[1].templ, GetChatString(65) + u"\"Lobby\" ");
    EXPECT_EQ(w->conferences[2].templ, GetChatString(65) + u"\"Secret\" ");
    Dispatch(Message(1001, u"Lobby"));
    ASSERT_EQ(w->conferences.size(), 2u);
    EXPECT_EQ(w->conferences[1].name, u"Secret");

    Dispatch(Message(1004));
    EXPECT_EQ(ChatGump::Live(), nullptr);
}

// The split positions: the defaults at 640 x 480, a saved split clamped into the window, and the
// floors of a window narrower and lower than its panes.
TEST_F(ChatWindowTest, LayoutKeepsItsFloors) {
    const int32_t H = GetGumpSize(2700).height, V = GetGumpSize(2701).width;
    const Size arrow = GetGumpSize(252);
    struct Case {
        const char* what;
        ChatPlacement saved;
        int32_t w, h, sx, sy;
    } cases[] = {
        {"defaults", ChatPlacement{}, 640, 480, 440, 360},
        {"narrow and low", ChatPlacement{}, 150, 100, kChatMinLogColumn, kChatMinInputTop},
        {"saved split", ChatPlacement{10, 20, 500, 400, 150, 100, 0}, 500, 400, 350, 300},
        {"saved split outside the window", ChatPlacement{10, 20, 300, 200, 5000, -7, 0}, 300, 200, kChatMinLogColumn, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop().chat = c.saved;
        ChatGump* w = new ChatGump(c.saved.x == -1 ? 0 : c.saved.x, c.saved.y, c.w, c.h, u"Ann");
        EXPECT_EQ(w->GetMinPaneWidth(), c.sx);
        EXPECT_EQ(w->GetMinPaneHeight(), c.sy);
        EXPECT_EQ(w->log->x, V + arrow.width);
        EXPECT_EQ(w->log->y, arrow.height + 2 * H);
        EXPECT_EQ(w->input->y, c.sy + H);
        EXPECT_EQ(w->userList->x, c.sx + arrow.width + V);
        EXPECT_EQ(w->paneGrip->x + w->paneGrip->width, c.sx);
        EXPECT_EQ(w->paneGrip->y + w->paneGrip->height, c.sy);
        CGumpManager::DeleteGump(w);
        CGumpManager::FlushClosedGumps();
    }
    Desktop().chat = ChatPlacement{};
    ChatGump* w = Open();
    w->Resize(300, 200, 1);  // the pane grip: the log pane becomes 300 x 200
    EXPECT_EQ(w->userListWidth, 340);
    EXPECT_EQ(w->inputHeight, 280);
    EXPECT_EQ(w->GetMinPaneWidth(), 300);
    w->Resize(400, 300, 0);
    EXPECT_EQ(w->width, 400);
    EXPECT_EQ(w->GetMinPaneWidth(), 60);
}

// Conference picks: a password-free one is sent at once, one with a password waits in the input
// box; the first entry opens the join dialog, whose answer joins or makes the conference.
TEST_F(ChatWindowTest, ConferenceMenuJoinsOrAsks) {
    ChatGump* w = Open();
    Dispatch(Message(1000, u"Lobby", u"0"));
    Dispatch(Message(1000, u"Secret", u"1"));
    TakeSent();
    w->OnCommand(0);
    ASSERT_NE(w->conferenceMenu.get(), nullptr);
    w->OnChildNotify(u"Lobby", w->conferenceMenu.get());
    EXPECT_EQ(w->conferenceMenu.get(), nullptr);
    std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].letter, u'b');
    EXPECT_EQ(sent[0].text, u"\"Lobby\"");

    w->OnCommand(0);
    w->OnChildNotify(u"Secret", w->conferenceMenu.get());
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(std::u16string(w->input->GetText()), GetChatString(65) + u"\"Secret\" ");

    w->OnCommand(0);
    w->OnChildNotify(u"Gone", w->conferenceMenu.get());  // no longer listed: the menu only closes
    EXPECT_EQ(w->conferenceMenu.get(), nullptr);
    EXPECT_TRUE(TakeSent().empty());

    w->OnCommand(0);
    w->OnChildNotify(GetChatString(0).c_str(), w->conferenceMenu.get());
    ChatDialog* join = nullptr;
    for (CGump* c = w->firstChild; c; c = c->nextSibling)
        if (std::string(c->debugName) == "ChatDialog") join = static_cast<ChatDialog*>(c);
    ASSERT_NE(join, nullptr);
    for (char16_t u : std::u16string(u"Den")) join->OnKey(u);
    join->HandleLButtonUp(10, join->height - 10);  // into the password row
    for (char16_t u : std::u16string(u"key")) join->OnKey(u);
    EXPECT_EQ(std::u16string(join->secondInput->GetText()), u"***");
    join->OnCommand(1);
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].letter, u'c');
    EXPECT_EQ(sent[0].text, u"Den{key}");
}

// Command picks: "$" templates go at once; the others open a dialog titled by how many such
// entries came before, whose answer completes the template.
TEST_F(ChatWindowTest, CommandMenuSendsOrAsksForTheArgument) {
    ChatGump* w = Open();
    TakeSent();
    auto dialogTitle = [&]() -> std::u16string {
        for (CGump* c = w->firstChild; c; c = c->nextSibling)
            if (std::string(c->debugName) == "ChatDialog") return static_cast<ChatDialog*>(c)->titleBox->GetText();
        return u"(none)";
    };
    w->OnCommand(1);
    w->OnChildNotify(GetChatString(3).c_str(), w->commandMenu.get());
    EXPECT_EQ(dialogTitle(), GetChatString(96));
    CGump* first = nullptr;
    for (CGump* c = w->firstChild; c; c = c->nextSibling)
        if (std::string(c->debugName) == "ChatDialog") first = c;
    CGumpManager::DeleteGump(first);  // cancelled: nothing happens
    CGumpManager::FlushClosedGumps();
    EXPECT_TRUE(TakeSent().empty());

    w->OnCommand(1);
    w->OnChildNotify(GetChatString(4).c_str(), w->commandMenu.get());
    EXPECT_EQ(dialogTitle(), GetChatString(97));
    ChatDialog* kick = nullptr;
    for (CGump* c = w->firstChild; c; c = c->nextSibling)
        if (std::string(c->debugName) == "ChatDialog") kick = static_cast<ChatDialog*>(c);
    ASSERT_NE(kick, nullptr);
    for (char16_t u : std::u16string(u"Bob")) kick->OnKey(u);
    kick->OnKey(13);
    std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].letter, u'h');
    EXPECT_EQ(sent[0].text, u"Bob");

    w->OnCommand(1);
    w->OnChildNotify(GetChatString(9).c_str(), w->commandMenu.get());  // "/l$"
    sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].letter, u'i');
    EXPECT_EQ(sent[0].text, u"");

    // A click on a user while the input is empty starts a private message to them.
    w->OnChildNotify(u"Op", w->userList);
    EXPECT_EQ(std::u16string(w->input->GetText()), GetChatString(68) + u"Op ");
}

// The mark of message 39 stays on the minimised picture until a double click restores the
// window; a single click does not.
TEST_F(ChatWindowTest, NewMessageMarkUntilADoubleClick) {
    ChatGump* w = Open();
    CGump::Minimize(w);
    Dispatch(Message(39, u"0Bob", u"psst"));
    EXPECT_TRUE(w->alerted);
    EXPECT_EQ(w->frames[1]->row(0)[0], GetGumpPixel(2643, Point{0, 0}));
    w->HandleLButtonDown(2, 2);
    w->HandleLButtonUp(2, 2);
    EXPECT_TRUE(w->minimised);
    clock_.clock.Advance(2000);  // the double-click time passes: the next press is a first one again
    w->HandleMouseIdle();
    w->HandleLButtonDown(2, 2);
    w->HandleLButtonUp(2, 2);
    EXPECT_TRUE(w->minimised);
    w->HandleLButtonDown(2, 2);
    w->HandleLButtonUp(2, 2);
    EXPECT_FALSE(w->minimised);
    EXPECT_FALSE(w->alerted);
    EXPECT_EQ(w->frames[1]->row(0)[0], GetGumpPixel(2642, Point{0, 0}));
}

// The leave command goes once, while in the world, however the window closes; a dialog closed
// with its window answers nothing.
TEST_F(ChatWindowTest, ClosingSendsTheLeaveCommandOnce) {
    struct Case {
        const char* what;
        bool inWorld;
        size_t leaves;
    } cases[] = {{"in the world", true, 1}, {"not in the world", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CApp::state().inWorld = c.inWorld;
        ChatGump* w = Open();
        w->OnCommand(1);
        w->OnChildNotify(GetChatString(3).c_str(), w->commandMenu.get());  // a dialog stays open
        TakeSent();
        w->Close();
        w->Close();
        CGumpManager::DeleteGump(w);
        CGumpManager::FlushClosedGumps();
        std::vector<Sent> sent = TakeSent();
        ASSERT_EQ(sent.size(), c.leaves);
        if (c.leaves) {
            EXPECT_EQ(sent[0].letter, u'X');
            EXPECT_EQ(sent[0].text, u"");
        }
        EXPECT_EQ(ChatGump::Live(), nullptr);
    }
}

// The name dialog sends ChatOpen with the typed name when accepted, nothing when cancelled.
TEST_F(ChatWindowTest, NameDialogSendsTheName) {
    for (bool accept : {true, false}) {
        Dispatch(Message(1003));
        ChatDialog* d = ChatDialog::OpenNameDialog();
        ASSERT_NE(d, nullptr);
        for (char16_t u : std::u16string(u"Ann")) d->OnKey(u);
        d->OnCommand(accept ? 1 : 0);
        CGumpManager::FlushClosedGumps();
        const std::vector<Sent> sent = TakeSent();
        ASSERT_EQ(sent.size(), accept ? 1u : 0u);
        if (accept) {
            EXPECT_EQ(sent[0].id, kChatOpen);
            EXPECT_EQ(sent[0].text, u"Ann");
        }
    }
}

// A line in another language goes to the translation link with the window's token; the reply
// is shown in the log, and a reply after the window closed does nothing.
TEST_F(ChatWindowTest, TranslationsFindTheirWindowByItsToken) {
    struct Recorder : LanguageTranslationServer::Transport {
        std::vector<int32_t> ids;
        bool send(int32_t id, const char*, const char*, const char16_t*) override {
            ids.push_back(id);
            return true;
        }
    } link;
    LanguageTranslationServer::SetTransport(&link);
    ChatGump* w = Open();
    const size_t before = Lines(w->log).size();
    Dispatch(Message(38, u"0Bob", u"Guten Tag", "deu"));
    ASSERT_EQ(link.ids.size(), 1u);
    EXPECT_EQ(Lines(w->log).size(), before);  // shown when the translation comes
    LanguageTranslationServer::deliverReply(link.ids[0], u"Good day");
    EXPECT_EQ(Lines(w->log).back().text, u"Bob: Good day");
    EXPECT_EQ(Lines(w->log).back().colour, g_settings.ChatColorText);

    Dispatch(Message(38, u"0Bob", u"Tschüss", "deu"));
    ASSERT_EQ(link.ids.size(), 2u);
    CGumpManager::DeleteGump(w);
    CGumpManager::FlushClosedGumps();
    LanguageTranslationServer::deliverReply(link.ids[1], u"Bye");  // nothing to show it in
    Open();
    EXPECT_EQ(Lines(ChatGump::Live()->log).back().text, GetChatString(94));
}

// A line in another language that no translation reaches shows as it came: at once when the
// request cannot go out (another process holds the translation server's lock, so nothing is
// connected), and after the time limit when the server takes the request and stays silent; a
// reply after the limit adds nothing.
TEST_F(ChatWindowTest, AnUnansweredTranslationShowsTheLineAsItCame) {
    namespace LTS = LanguageTranslationServer;
    ChatGump* w = Open();
    ChatTranslateAutomatic() = false;
    Dispatch(Message(38, u"0Bob", u"Guten Tag", "deu"));
    const Line plain = Lines(w->log).back();  // the line as it shows untranslated
    ChatTranslateAutomatic() = true;
    {
        SCOPED_TRACE("the server's lock held elsewhere");
        std::unique_ptr<platform::NamedLock> held = platform::NamedLock::TryTake(LTS::kServerLockName);
        ASSERT_TRUE(held);
        LTS::Settings s;
        s.enabled = true;
        s.program = "/bin/true";
        LTS::install(s);
        ASSERT_TRUE(LTS::isInstalled());
        const size_t before = Lines(w->log).size();
        Dispatch(Message(38, u"0Bob", u"Guten Tag", "deu"));
        EXPECT_EQ(Lines(w->log).size(), before + 1);
        EXPECT_EQ(Lines(w->log).back().text, plain.text);
        LTS::shutdown();
    }
    {
        SCOPED_TRACE("a silent server");
        struct Silent : LTS::Transport {
            std::vector<int32_t> ids;
            bool send(int32_t id, const char*, const char*, const char16_t*) override {
                ids.push_back(id);
                return true;
            }
        } link;
        LTS::SetTransport(&link);
        const size_t before = Lines(w->log).size();
        Dispatch(Message(38, u"0Bob", u"Guten Tag", "deu"));
        ASSERT_EQ(link.ids.size(), 1u);
        clock_.clock.Advance(LTS::kReplyLimitMs - 1);
        LTS::Packet::update();
        EXPECT_EQ(Lines(w->log).size(), before);  // still waiting for the translation
        clock_.clock.Advance(1);
        LTS::Packet::update();
        ASSERT_EQ(Lines(w->log).size(), before + 1);
        const Line shown = Lines(w->log).back();
        EXPECT_EQ(shown.text, plain.text);
        EXPECT_EQ(shown.colour, plain.colour);
        EXPECT_EQ(shown.second, plain.second);
        EXPECT_EQ(shown.start, plain.start);
        EXPECT_EQ(shown.end, plain.end);
        EXPECT_EQ(shown.language, "deu");
        LTS::deliverReply(link.ids[0], u"Good day");  // too late
        LTS::Packet::update();
        EXPECT_EQ(Lines(w->log).size(), before + 1);
    }
}
