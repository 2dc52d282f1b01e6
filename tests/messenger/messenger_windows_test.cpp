// The messenger windows over the forged art: the mailbox list (captions by status, groups, italics,
// the open group, Shift ranges, 18-pixel scrolling, rows only for the visible lines), the window
// base (placement codes, minimums, the icon chosen at the next draw, drag, restore, right-click),
// each command with its selection (boxes, texts, lines sent), tables replaced under a selection, a
// read window and a compose recipient, the mail text's bytes, the web page history and the GM box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/button_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "forge/messenger_art_files.h"
#include "gumps/gump_manager.h"
#include "gumps/gump_mouse.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "input/mouse_manager.h"
#include "login/login_state.h"
#include "messenger/messages_gump.h"
#include "messenger/message_list_box.h"
#include "messenger/message_list_box.h"
#include "messenger/messages_gump.h"
#include "messenger/messenger_lines.h"
#include "messenger/messenger_mail.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_windows.h"
#include "net/client_sock.h"
#include "net/gms_sock.h"
#include "platform/clock.h"
#include "support/forged_art.h"
#include "support/test_env.h"
#include "support/window_mouse.h"

namespace {

namespace Store = MessengerStore;
using namespace FrameButton;

struct Sent {
    int32_t command;
    std::u16string text;
};

struct Hooks : MessengerWindowHooks {
    bool connected = true;
    std::vector<Sent> sent;
    int gmChats = 0;
    bool Connected() override { return connected; }
    void SendCommand(int32_t command, const std::u16string& text) override { sent.push_back({command, text}); }
    CGump* MakeGMChat(const Rect&, int32_t, const std::u16string&) override { return ++gmChats, nullptr; }
    std::string StartPage() override { return "home.html"; }
};

struct Mouse : NoMouse {
    KeyModifiers held;
    KeyModifiers HeldModifiers() override { return held; }
};

std::string N(std::u16string_view s) {
    std::string out;
    for (char16_t u : s) out.push_back(u == u'\r' ? '|' : u == u'\n' ? '~' : u < 0x80 ? char(u) : '?');
    return out;
}

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Mail {
    int id;
    std::string toName, fromName, fromAddress, subject;
    int day;
    int read;
};

// The text after a "/s" line.
std::u16string ListText(const std::vector<Mail>& mails) {
    std::string t;
    for (const Mail& m : mails) {
        t += std::to_string(m.id) + "\r\n";
        t += "To: <" + (m.toName.empty() ? std::string() : m.toName + "@mail") + "> \"" + m.toName + "\" ()\r\n";
        t += "From: <" + m.fromAddress + "> \"" + m.fromName + "\" ()\r\n";
        t += "Date: Tue Mar " + std::to_string(m.day) + " 10:00:00 2026\r\n";
        t += "Subject: " + m.subject + "\r\n";
        t += "Read: " + std::to_string(m.read) + "\r\n";
    }
    return U(t);
}

// Three mails for Alice (one unread) and two with no recipient from Bob.
const std::vector<Mail> kMailbox = {{11, "Alice", "Carol", "carol@mail", "first", 3, 1},
                                    {12, "Alice", "Dave", "dave@mail", "second", 4, 0},
                                    {13, "Alice", "Carol", "carol@mail", "third", 5, 1},
                                    {21, "", "Bob", "bob@mail", "card one", 6, 1},
                                    {22, "", "Bob", "bob@mail", "card two", 7, 1}};

void LoadList(const std::vector<Mail>& mails) {
    Store::ResetMessages();
    Store::ParseMessageList(ListText(mails));
    Store::ListStatus() = MessengerLink::kListReceived;
    RefreshMessengerWindows();
}

void LoadBook(const std::vector<std::string>& lines) {
    Store::ResetAddresses();
    std::string t;
    for (const std::string& l : lines) t += l + "\r\n";
    Store::ParseAddressBook(U(t + ".\r\n"));
}

void SetBody(int id, const std::string& body) {
    Store::SetMessageBody(U(std::to_string(id) + "\r\nTo: x\r\n\r\n" + body + "\r\n.\r\n"));
}

template <class T>
T* Find(CGump* parent) {
    for (CGump* c = parent ? parent->firstChild : CGumpManager::TopGump(); c; c = c->nextSibling)
        if (T* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

class MessengerWindowsTest : public mvtest::ForgedArtUnicodeSuite {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ArtOk());
        CGumpManager::SetMouse(&mouse);
        CGumpManager::SetMessengerHooks(&hooks);
        FollowedLinks::ResetForTest();
        Store::FreeMessages();
        Store::FreeAddresses();
        Store::PendingBody() = {};
        MessengerUserId() = 77;
        g_settings.MessengerHost = "mail.test";
        Login::state().account = "acct";
        Login::state().playerName = "Hero";
        Login::state().chosenServerName = "Shard";
        for (auto& c : Login::state().characters) c.name.clear();
        LoadList({});
    }
    void TearDown() override {
        CGumpManager::KillFocus();
        CGumpManager::DeleteAllGumps();
        CGumpManager::FlushClosedGumps();
        CGumpManager::SetMessengerHooks(nullptr);
        CGumpManager::SetMouse(nullptr);
        Store::FreeMessages();
        Store::FreeAddresses();
        FollowedLinks::ResetForTest();
        MessengerUserId() = -1;
        Login::ResetStateForTest();
    }
    MessagesGump* Mailbox() {
        return static_cast<MessagesGump*>(Messenger::OpenMailboxWindow(Rect{120, 90, 520, 490}));
    }
    std::vector<Sent> Take() { return std::exchange(hooks.sent, {}); }
    static void Press(CGump* g, int32_t px = 1, int32_t py = 1) { g->HandleLButtonDown(px, py); }
    // A frame button pressed and released.
    static void Click(HTMLGump* w, int32_t kind) {
        CButtonGump* b = w->Button(kind);
        ASSERT_NE(b, nullptr) << kind;
        b->HandleLButtonDown(1, 1);
        b->HandleLButtonUp(1, 1);
    }
    static std::string RowTexts(MessageListBox* list) {
        std::string out;
        for (auto* table : {&list->captionsAbove, &list->openRows, &list->captionsBelow})
            for (CGump* g : *table) {
                if (auto* c = dynamic_cast<MessageCaptionBox*>(g))
                    out += "[" + N(c->box->EditedText()) + (c->box->flags & HTMLBoxFlag::kItalic ? " i" : "") +
                           (c->isOpenGroup ? " open" : "") + "]";
                if (auto* r = dynamic_cast<MessageRowBox*>(g))
                    out += "<" + N(r->boxes[1]->EditedText()) + (r->selected ? " *" : "") + ">";
            }
        return out;
    }
    static bool BandHas(Bitmap16& b, int32_t top, int32_t bottom, uint16_t colour) {
        for (int32_t y = std::max(top, 0); y < std::min<int32_t>(bottom, b.height); ++y)
            for (int32_t x = 0; x < b.width; ++x)
                if (b.row(y)[x] == colour) return true;
        return false;
    }

    Mouse mouse;
    Hooks hooks;
    mvtest::ScopedSteppedClock clock;
};

TEST_F(MessengerWindowsTest, CaptionLineByStatus) {
    MessagesGump* box = Mailbox();
    MessageListBox* list = box->messageList;
    ASSERT_NE(list, nullptr);
    const int32_t top = list->inner.top, bottom = top + 18;
    struct Case {
        bool connected;
        int32_t status;
        uint16_t colour;
    } cases[] = {{false, 2, MessageListText::kNotAvailableColour},
                 {true, 1, MessageListText::kGreyColour},
                 {true, 3, MessageListText::kGreyColour},
                 {true, 2, MessageListText::kTextColour}};
    for (const Case& c : cases) {
        hooks.connected = c.connected;
        Store::ListStatus() = c.status;
        list->Refresh();
        EXPECT_TRUE(BandHas(*list->frames[0], top, bottom, c.colour)) << c.status << c.connected;
        EXPECT_EQ(Store::ListStatus(), c.connected ? c.status : 0);
    }
}

TEST_F(MessengerWindowsTest, GroupsItalicsOpenGroupAndShiftRanges) {
    MessagesGump* box = Mailbox();
    LoadList(kMailbox);
    MessageListBox* list = box->messageList;
    // Unit order: the mails without a recipient come first.
    EXPECT_EQ(RowTexts(list), "[2 Messages from Bob][3 Messages for Alice i]");
    // The second caption opens its group below it; the anchor is the group's first mail.
    Press(list->captionsAbove.at(1));
    const std::string bob = "[2 Messages from Bob]", alice = "[3 Messages for Alice i open]";
    EXPECT_EQ(RowTexts(list), bob + alice + "<first *><second><third>");
    // Shift alone extends from the anchor; with Ctrl it is a plain click.
    mouse.held.shift = true;
    Press(list->openRows.at(2));
    EXPECT_EQ(RowTexts(list), bob + alice + "<first *><second *><third *>");
    mouse.held.ctrl = true;
    Press(list->openRows.at(1));
    EXPECT_EQ(RowTexts(list), bob + alice + "<first><second *><third>");
    mouse.held = {};
    // A second click on the only selected row opens it: its body is asked for first.
    Take();
    Press(list->openRows.at(1));
    std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, MessengerCommand::kBody);
    EXPECT_EQ(sent[0].text, u"12");
    EXPECT_EQ(Store::PendingBody().pendingCommand, MessengerCommand::kOpenMessage);
    // The open group's caption closes it.
    Press(list->captionsAbove.at(1));
    EXPECT_EQ(RowTexts(list), "[2 Messages from Bob][3 Messages for Alice i]");
    EXPECT_EQ(list->AnchorIndex(), -1);
}

// A caption rebuilt unchanged takes the old one's picture: after each rebuild every caption shows
// what a box drawn anew with its text and flags shows (captions of one style and of two).
TEST_F(MessengerWindowsTest, RebuiltCaptionsShowWhatFreshOnesShow) {
    MessagesGump* box = Mailbox();
    MessageListBox* list = box->messageList;
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        size_t seen = 0;
        for (auto* table : {&list->captionsAbove, &list->captionsBelow})
            for (CGump* g : *table) {
                auto* c = static_cast<MessageCaptionBox*>(g);
                auto* fresh = new HTMLBox(list, 0, c->box->flags, 0);
                fresh->SetRect(c->box->x, c->box->y, c->box->width, c->box->height);
                fresh->SetHTML(c->text);
                EXPECT_EQ(c->box->frames[0]->pixels, fresh->frames[0]->pixels) << N(c->text);
                CGumpManager::DeleteGump(fresh);
                ++seen;
            }
        EXPECT_EQ(seen, 2u);
    };
    std::vector<Mail> allRead = kMailbox;
    for (Mail& m : allRead) m.read = 1;
    const std::vector<Mail>* lists[] = {&kMailbox, &allRead};
    for (const std::vector<Mail>* mails : lists) {
        LoadList(*mails);
        check("the list");
        Press(list->captionsAbove.at(1));  // Alice's group opens under her caption
        check("the second group open");
        Press(list->captionsAbove.at(0));  // Bob's opens: Alice's caption goes below
        check("the first group open");
        Press(list->captionsAbove.at(0));  // and closes
        check("no group open");
    }
}

TEST_F(MessengerWindowsTest, ScrollsBy18AndMakesRowsOnlyForVisibleLines) {
    MessagesGump* box = Mailbox();
    std::vector<Mail> many;
    for (int i = 0; i < 60; ++i) many.push_back({100 + i, "Zed", "Y", "y@mail", "s" + std::to_string(i), 1, 1});
    LoadList(many);
    MessageListBox* list = box->messageList;
    Press(list->captionsAbove.at(0));
    const int32_t lines = (list->inner.bottom - list->inner.top - 18) / 18;
    EXPECT_EQ(int32_t(list->openRows.size() + list->captionsAbove.size()), lines);
    EXPECT_EQ(list->contentHeight % 18, 0);
    const int32_t laidOut = 61 * 18 + list->inner.top - list->inner.bottom + 18;
    EXPECT_EQ(list->contentHeight, (laidOut + 17) / 18 * 18);
    list->OnScrollStep(1, nullptr);
    EXPECT_EQ(list->scrollY, 18);
    EXPECT_TRUE(list->captionsAbove.empty());  // the caption scrolled out
    EXPECT_EQ(N(static_cast<MessageRowBox*>(list->openRows.at(0))->boxes[1]->EditedText()), "s0");
    list->OnScrollTo(1, 2, nullptr);
    EXPECT_EQ(list->scrollY % 18, 0);
    for (int i = 0; i < 100; ++i) list->OnScrollStep(1, nullptr);
    EXPECT_EQ(list->scrollY, list->contentHeight / 18 * 18);
    for (int i = 0; i < 100; ++i) list->OnScrollStep(0, nullptr);
    EXPECT_EQ(list->scrollY, 0);
}

TEST_F(MessengerWindowsTest, PlacementCodesAndMinimums) {
    MessagesGump* box = Mailbox();
    const int32_t c = GetGumpSize(MessengerArt::kFrame + 2).width, h = GetGumpSize(MessengerArt::kFrame + 2).height;
    const int32_t W = box->width, b = forge::kMessengerButtonWidth, s6 = W - 2 * c - 6 * b - 10;
    struct Case {
        int32_t kind, x, y;
    } cases[] = {{kNewMessage, c + 5, box->height - h},
                 {kReply, c + 5 + b + s6 / 5, box->height - h},
                 {kDeleteCard, c + 5 + 2 * b + 2 * s6 / 5, box->height - h},
                 {kForward, c + 5 + 3 * b + 3 * s6 / 5, box->height - h},
                 {kDelete, c + 5 + 4 * b + 4 * s6 / 5, box->height - h},
                 {kAddressBook, W - b - c - 5, box->height - h},
                 {kClose, W - box->Button(kClose)->width - c, 12},
                 {kMinimise, W - box->Button(kMinimise)->width - c - box->Button(kClose)->width, 12},
                 {kGrip, W - box->Button(kGrip)->width, box->height - box->Button(kGrip)->height}};
    for (const Case& k : cases) {
        EXPECT_EQ(box->Button(k.kind)->x, k.x) << k.kind;
        EXPECT_EQ(box->Button(k.kind)->y, k.y) << k.kind;
    }
    // A size of 0 takes the minimum; a resize below it stops there.
    auto* zero = new MessagesGump(0, 0, 0, 0);
    EXPECT_EQ(zero->width, 400);
    EXPECT_EQ(zero->height, 300);
    box->Resize(10, 10);
    EXPECT_EQ(box->width, 400);
    EXPECT_EQ(box->height, 300);
    // OK at the left end, Cancel at the right end of a confirmation.
    auto* ask = new ConfirmBoxGump(nullptr, 0, 0, 260, 190, 4, u"?");
    EXPECT_EQ(ask->Button(kOk)->x, c + 5);
    EXPECT_EQ(ask->Button(kCancel)->x, 260 - b - c - 5);
}

TEST_F(MessengerWindowsTest, MinimisedIconFollowsUnreadMailAtTheNextDraw) {
    MessagesGump* box = Mailbox();
    CGump::Minimize(box);
    box->Draw(Rect{0, 0, 1, 1});
    EXPECT_EQ(box->frames[1]->row(5)[5], forge::MessengerArtColour(forge::kMailIconArt));
    Store::ParseMessageList(ListText({{5, "Me", "You", "you@mail", "hi", 2, 0}}));  // nothing told to the window
    box->Draw(Rect{0, 0, 1, 1});
    EXPECT_EQ(box->frames[1]->row(5)[5], forge::MessengerArtColour(forge::kMailUnreadIconArt));
    // A press, then a second within the double-click time, restores it.
    const int32_t mx = box->x, my = box->y;
    Press(box);
    box->HandleLButtonUp(1, 1);
    Press(box);
    box->HandleLButtonUp(1, 1);
    EXPECT_EQ(box->minimised, 0);
    EXPECT_EQ(box->minimisedX, mx);
    EXPECT_EQ(box->minimisedY, my);
}

TEST_F(MessengerWindowsTest, DragRightClickAndBoxesThatCannotMove) {
    MessagesGump* box = Mailbox();
    const int32_t x0 = box->x, y0 = box->y;
    Press(box, 50, 20);
    box->HandleMouseDrag(60, 25);
    box->HandleLButtonUp(60, 25);
    EXPECT_EQ(box->x, x0 + 10);
    EXPECT_EQ(box->y, y0 + 5);
    auto* ask = new ConfirmBoxGump(nullptr, 10, 10, 150, 100, 0, u"?");
    Press(ask, 20, 20);
    ask->HandleMouseDrag(40, 40);
    EXPECT_EQ(ask->x, 10);
    // A right-click closes any window but a compose window, where it asks as Cancel does.
    ask->HandleRButtonUp(1, 1);
    EXPECT_TRUE(ask->IsClosed());
    auto* compose = new ComposeMessageGump(box, 5, 5, 0, 0, -1, -1, -1);
    compose->HandleRButtonUp(1, 1);
    EXPECT_FALSE(compose->IsClosed());
    auto* question = Find<ConfirmBoxGump>(compose);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(N(question->headerText), N(MailText::kDiscardQuestion));
    Click(question, kCancel);
    EXPECT_FALSE(compose->IsClosed());
    compose->HandleRButtonUp(1, 1);
    Click(Find<ConfirmBoxGump>(compose), kOk);
    EXPECT_TRUE(compose->IsClosed());
    EXPECT_EQ(MessengerWindows::Compose(), nullptr);
    box->HandleRButtonUp(1, 1);
    EXPECT_TRUE(box->IsClosed());
}

TEST_F(MessengerWindowsTest, DeletingThreeSelectedSendsThreeDeletesByIdEvenAfterANewList) {
    MessagesGump* box = Mailbox();
    LoadList(kMailbox);
    MessageListBox* list = box->messageList;
    Press(list->captionsAbove.at(1));
    mouse.held.shift = true;
    Press(list->openRows.at(2));
    mouse.held = {};
    Click(box, kDelete);
    auto* ask = Find<ConfirmBoxGump>(box);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->purpose, DialogPurpose::kDeleteMessages);
    EXPECT_EQ(N(ask->headerText), N(MessengerText::kDeleteMany));
    // A list arrives between the question and its answer: a mail sorted in before Alice's.
    LoadList({{5, "Aaron", "X", "x@mail", "new", 1, 1}, kMailbox[0], kMailbox[1], kMailbox[2], kMailbox[3]});
    Take();
    Click(ask, kOk);
    std::vector<Sent> sent = Take();
    std::vector<std::u16string> deleted;
    for (const Sent& s : sent)
        if (s.command == MessengerCommand::kDeleteMessage) deleted.push_back(s.text);
    EXPECT_EQ(deleted, (std::vector<std::u16string>{u"11", u"12", u"13"}));
    EXPECT_EQ(Store::MessageCount(), 2);
    EXPECT_NE(Store::MessageById(5), nullptr);
    EXPECT_TRUE(ask->IsClosed());
}

TEST_F(MessengerWindowsTest, CommandsNeedASelectionThatStillExists) {
    MessagesGump* box = Mailbox();
    LoadList(kMailbox);
    box->Draw(Rect{0, 0, 1, 1});
    for (int32_t k : {kReply, kForward, kDelete, kDeleteCard}) EXPECT_EQ(box->Button(k)->disabled, 1) << k;
    Press(box->messageList->captionsAbove.at(0));  // Bob's cards
    box->Draw(Rect{0, 0, 1, 1});
    for (int32_t k : {kReply, kForward, kDelete, kDeleteCard}) EXPECT_EQ(box->Button(k)->disabled, 0) << k;
    // The card's question names the sender of the anchor.
    Click(box, kDeleteCard);
    auto* ask = Find<ConfirmBoxGump>(box);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(N(ask->headerText),
              "This will permanently delete the greeting card you gave Bob. Are you sure you want to do this?");
    // The selected mail leaves with the next list: the selection clears, the answer does nothing.
    LoadList({kMailbox[0]});
    Take();
    Click(ask, kOk);
    EXPECT_TRUE(Take().empty());
    box->Draw(Rect{0, 0, 1, 1});
    EXPECT_EQ(box->Button(kDelete)->disabled, 1);
    EXPECT_EQ(box->messageList->AnchorIndex(), -1);
}

TEST_F(MessengerWindowsTest, ReadWindowMarksReadAndClosesWhenItsMailGoes) {
    MessagesGump* box = Mailbox();
    LoadList(kMailbox);
    SetBody(12, "Hello Alice");
    Take();
    auto* read = new ReadMessageGump(box, 0, 0, box->width, box->height, Store::FindMessage(12));
    std::vector<Sent> sent = Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].command, MessengerCommand::kMarkRead);
    EXPECT_EQ(sent[0].text, u"12 1");
    EXPECT_EQ(Store::MessageById(12)->read, 1);
    EXPECT_EQ(N(read->fromText), "Dave");
    EXPECT_EQ(N(read->contentBox->EditedText()), "Hello Alice");
    // Mail 12 is no longer in the next list: the window does not stay on another mail.
    LoadList({kMailbox[0], kMailbox[2]});
    EXPECT_TRUE(read->IsClosed());
    EXPECT_EQ(MessengerWindows::Reader(), nullptr);
    // Delete from a read window: "/o " with its own id, the window and its box close together.
    auto* again = new ReadMessageGump(box, 0, 0, 0, 0, Store::FindMessage(13));
    LoadList({kMailbox[2], kMailbox[0]});  // the same mails, the table rebuilt
    Click(again, kDelete);
    auto* ask = Find<ConfirmBoxGump>(again);
    ASSERT_NE(ask, nullptr);
    Take();
    Click(ask, kOk);
    sent = Take();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].command, MessengerCommand::kDeleteMessage);
    EXPECT_EQ(sent[0].text, u"13");
    EXPECT_TRUE(again->IsClosed());
    EXPECT_EQ(Store::MessageById(13), nullptr);
}

TEST_F(MessengerWindowsTest, MailTextBytes) {
    MessagesGump* box = Mailbox();
    LoadList(kMailbox);
    LoadBook({"<dave@mail> \"Dave\" (friend)", "<carol@mail> \"Carol\" ()", "<gm@mail> \"Help\" (\x01)"});
    SetBody(12, "line one\r\nline two");
    auto sendOf = [&](HTMLGump* w) {
        Take();
        Click(w, kSend);
        std::vector<Sent> sent = Take();
        std::u16string text;
        for (const Sent& s : sent)
            if (s.command == MessengerCommand::kMail) text = s.text;
        return N(text);
    };
    auto typeBody = [&](HTMLGump* w, const std::u16string& text) {
        HTMLBox* body = w->contentBox;
        body->HandleLButtonDown(body->textRect.left + 1, body->textRect.top + 1);
        body->InsertText(text);
    };
    const std::string from = "From: <77@mail.test> \"Hero of Shard\"|~";
    // A new mail to a book entry, the subject left at its prompt.
    auto* compose = new ComposeMessageGump(box, 5, 5, 0, 0, Store::FindAddress({u"carol@mail", u"Carol"}), -1, -1);
    typeBody(compose, u"Hi");
    EXPECT_EQ(sendOf(compose), "To: <carol@mail> \"Carol\" ()|~" + from + "Subject: |~|~Hi");
    EXPECT_TRUE(compose->IsClosed());
    // A reply to Dave, who is in the book under the same address and name: addressed without the
    // picker; with the quote, then without it.
    for (bool quote : {true, false}) {
        auto* reply = new ComposeMessageGump(box, 5, 5, 0, 0, -1, Store::FindMessage(12), -1);
        EXPECT_EQ(reply->toBox, nullptr);
        EXPECT_EQ(N(reply->toText), "Dave (friend)");
        typeBody(reply, u"Thanks");
        if (!quote) Click(reply, kQuoteToggle);
        // Each run after the first, as the page engine cut the quote: its text, then a line end.
        const std::string quoted = quote ? "<BQ>~line one|~line two~~~</BQ><BQ>~</BQ>" : "";
        EXPECT_EQ(sendOf(reply), "To: <dave@mail> \"Dave\" (friend)|~" + from + "Subject: Re: second|~|~Thanks" + quoted);
    }
    // A forward picks its recipient; a flagged entry is signed with the account.
    auto* forward = new ComposeMessageGump(box, 5, 5, 0, 0, -1, -1, Store::FindMessage(12));
    EXPECT_FALSE(forward->CanSend());
    forward->OnDialogResult(DialogPurpose::kPicked, nullptr, Store::FindAddress({u"gm@mail", u"Help"}));
    typeBody(forward, u"See below");
    EXPECT_EQ(sendOf(forward), "To: <gm@mail> \"Help\" (\x01)|~From: <77@mail.test> \"acct\"|~Subject: Fwd: second|~|~"
                               "See below<BQ>~line one|~line two~~~</BQ><BQ>~</BQ>");
}

TEST_F(MessengerWindowsTest, OutgoingFieldsLoseLineBreaksAndAddressMarks) {
    MessagesGump* box = Mailbox();
    LoadBook({"<carol@mail> \"Carol\" ()"});
    auto* compose = new ComposeMessageGump(box, 5, 5, 0, 0, 0, -1, -1);
    HTMLBox* subject = compose->subjectBox;
    subject->HandleLButtonDown(subject->textRect.left + 1, subject->textRect.top + 1);
    subject->InsertText(u"a\r\nTo: <x> \"y\"");  // a paste reaches the line unchanged
    HTMLBox* body = compose->contentBox;
    body->HandleLButtonDown(body->textRect.left + 1, body->textRect.top + 1);
    body->InsertText(std::u16string(u"b\0c", 3));
    Take();
    Click(compose, kSend);
    std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(N(sent[0].text), "To: <carol@mail> \"Carol\" ()|~From: <77@mail.test> \"Hero of Shard\"|~"
                               "Subject: aTo: <x> \"y\"|~|~bc");
    // A description with ")" would end the address line early and name another entry.
    AddressBookGump* book = new AddressBookGump(box, 0, 0, 0, 0);
    book->addressList->Select(0);
    Take();
    EXPECT_TRUE(book->OnDialogResult(DialogPurpose::kEditDescription, u"pal) (x\r\n", 0));
    sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, MessengerCommand::kAddAddress);
    EXPECT_EQ(N(sent[0].text), "<77@mail.test> <carol@mail> \"Carol\" (pal   x)");
    EXPECT_EQ(N(Store::Address(0)->description), "pal   x");
    EXPECT_EQ(book->addressList->SelectedIndex(), 0);  // the entry keeps its selection
}

TEST_F(MessengerWindowsTest, ComposeRecipientIsHeldByKeyAcrossANewBook) {
    MessagesGump* box = Mailbox();
    LoadBook({"<b@mail> \"Bea\" ()", "<c@mail> \"Cid\" ()"});
    auto* compose = new ComposeMessageGump(box, 5, 5, 0, 0, -1, -1, -1);
    compose->OnCommand(MailFlag::kRecipientValue);  // the TO line clicked
    auto* picker = static_cast<AddressPickerGump*>(MessengerWindows::Picker());
    ASSERT_NE(picker, nullptr);
    picker->addressList->Select(1);
    Click(picker, kOk);
    EXPECT_TRUE(picker->IsClosed());
    EXPECT_EQ(N(compose->toBox->EditedText()), "Cid");
    HTMLBox* body = compose->contentBox;
    body->HandleLButtonDown(body->textRect.left + 1, body->textRect.top + 1);
    body->InsertText(u"x");
    // A book sorted another way: the mail still goes to Cid.
    LoadBook({"<a@mail> \"Abe\" ()", "<c@mail> \"Cid\" ()", "<b@mail> \"Bea\" ()"});
    EXPECT_NE(N(compose->MailTextNow()).find("<c@mail> \"Cid\""), std::string::npos);
    // Cid leaves the book: nothing is sent and send is disabled.
    LoadBook({"<a@mail> \"Abe\" ()"});
    compose->Draw(Rect{0, 0, 1, 1});
    EXPECT_EQ(compose->Button(kSend)->disabled, 1);
    Take();
    compose->OnCommand(kSend);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(compose->IsClosed());
}

TEST_F(MessengerWindowsTest, ReplyWaitsForItsBodyByMessageId) {
    MessagesGump* box = Mailbox();
    LoadList(kMailbox);
    Press(box->messageList->captionsAbove.at(1));  // Alice's
    Take();
    Click(box, kReply);
    std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, u"11");
    // The list is replaced before the body comes: the compose window replies to mail 11 still.
    LoadList({{1, "Aaron", "X", "x@mail", "other", 1, 1}, kMailbox[0]});
    SetBody(11, "original");
    Messenger::CompleteBodyRequest(Store::FindMessage(11));
    auto* reply = static_cast<ComposeMessageGump*>(MessengerWindows::Compose());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->replyId, 11);
    EXPECT_EQ(N(reply->title), "Reply To Message");
    EXPECT_EQ(N(reply->subjectBox->EditedText()), "Re: first");
    // A body for another mail completes nothing.
    CGumpManager::DeleteGump(reply);
    Messenger::CompleteBodyRequest(Store::FindMessage(1));
    EXPECT_EQ(MessengerWindows::Compose(), nullptr);
}

TEST_F(MessengerWindowsTest, MailboxCloseTakesItsWindowsAndSaysSo) {
    MessagesGump* box = Mailbox();
    LoadBook({"<b@mail> \"Bea\" ()"});
    auto* compose = new ComposeMessageGump(box, 5, 5, 0, 0, -1, -1, -1);
    compose->OnCommand(MailFlag::kRecipientValue);
    Click(box, kAddressBook);
    ASSERT_NE(MessengerWindows::AddressBook(), nullptr);
    ASSERT_NE(MessengerWindows::Picker(), nullptr);
    Take();
    CGumpManager::DeleteGump(box);
    EXPECT_EQ(MessengerWindows::Compose(), nullptr);
    EXPECT_EQ(MessengerWindows::Picker(), nullptr);
    EXPECT_EQ(MessengerWindows::AddressBook(), nullptr);
    std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, MessengerCommand::kMailboxClosed);
}

// Through the mouse as the program drives it: the press on a link leaves the capture with the
// page's text, so the release comes back to it and follows the link; the capture goes after.
TEST_F(MessengerWindowsTest, ALinkIsFollowedByAPressAndAReleaseOfTheMouse) {
    MouseManager::startup();
    mvtest::ScopedWindowMouse windowMouse;
    auto* page = static_cast<WebPageGump*>(Messenger::OpenWebPageWindow(Rect{0, 0, 640, 480}));
    Messenger::ShowWebPage(u"<TITLE>Home</TITLE><BODY>Read the <A INT HREF=\"news.html\">news</A>.</BODY>");
    page->Draw(Rect{0, 0, 640, 480});  // the link's place comes from the drawing
    HTMLBox* box = page->contentBox;
    ASSERT_FALSE(box->document->links().empty());
    ASSERT_FALSE(box->document->links()[0]->rects.empty());
    const Rect r = box->document->links()[0]->rects[0];
    Point at{r.left + 2, r.top + 2};
    for (CGump* g = box; g; g = g->parent) at = {at.x + g->x, at.y + g->y};
    Take();
    MouseManager::OnLButtonDown(at.x, at.y);
    EXPECT_EQ(MouseManager::GetCapture(), box);
    MouseManager::OnLButtonUp(at.x, at.y);
    const std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, MessengerCommand::kPage);
    EXPECT_EQ(sent[0].text, u"news.html");
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    CGumpManager::DeleteGump(page);
    MouseManager::shutdown();
}

TEST_F(MessengerWindowsTest, WebPageHistory) {
    g_inGame = true;
    auto* page = static_cast<WebPageGump*>(Messenger::OpenWebPageWindow(Rect{0, 0, 640, 480}));
    EXPECT_EQ(N(page->title), "LOADING");
    Messenger::ShowWebPage(u"<TITLE>Home</TITLE><BODY>hi</BODY>");
    EXPECT_EQ(N(page->title), "Home");
    // Only the home page: back sends it once, then stays disabled.
    Take();
    Click(page, kBack);
    page->Draw(Rect{0, 0, 1, 1});
    EXPECT_EQ(page->Button(kBack)->disabled, 1);
    Click(page, kBack);
    std::vector<Sent> sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, MessengerCommand::kPage);
    EXPECT_EQ(sent[0].text, u"home.html");
    // A followed link: back alternates between the two most recent pages.
    FollowedLinks::Add(u"a.html");
    for (const char16_t* expected : {u"home.html", u"a.html", u"home.html"}) {
        page->Draw(Rect{0, 0, 1, 1});  // the buttons follow the history at each draw
        Click(page, kBack);
        sent = Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].text, expected);
    }
    CGumpManager::DeleteGump(page);
    sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, MessengerCommand::kEcho);
    EXPECT_EQ(sent[0].text, u"leaving");
    g_inGame = false;
}

// The rows of a window's frame picture, within columns [left, right), that hold the text colour,
// as bands of consecutive rows (top, bottom).
std::vector<std::pair<int32_t, int32_t>> TextBands(const Bitmap16& b, int32_t left, int32_t right) {
    std::vector<std::pair<int32_t, int32_t>> bands;
    for (int32_t y = 0; y < b.height; ++y) {
        bool text = false;
        for (int32_t x = std::max(left, 0); x < std::min<int32_t>(right, b.width) && !text; ++x)
            text = b.row(y)[x] == 1;  // the windows' text colour
        if (!text) continue;
        if (!bands.empty() && bands.back().second == y)
            bands.back().second = y + 1;
        else
            bands.push_back({y, y + 1});
    }
    return bands;
}

// Over the forged frame a box shows its whole text between its corners, above its buttons.
TEST_F(MessengerWindowsTest, BoxTextShowsOverTheForgedFrame) {
    Messenger::OpenGMRequestBox();
    auto* ask = Find<ConfirmBoxGump>(nullptr);
    ASSERT_NE(ask, nullptr);
    ASSERT_FALSE(ask->frames.empty());
    const auto lines = TextBands(*ask->frames[0], 0, ask->width);
    // "A GM is requesting a chat session." takes two lines or more at this width.
    EXPECT_GE(lines.size(), 2u) << "the box is " << ask->width << " x " << ask->height;
    const int32_t buttonTop = ask->Button(kOk)->y;
    for (const auto& [top, bottom] : lines) EXPECT_LE(bottom, buttonTop) << "a text row under the buttons at " << top;
    Click(ask, kCancel);
}

// Over the forged art a new mail's edit lines (TO, SUBJECT) keep to their rows: the FROM line that
// the frame draws between them shows whole, not under the edit line above it.
TEST_F(MessengerWindowsTest, ComposeRowsShowWholeOverTheForgedArt) {
    MessagesGump* box = Mailbox();
    auto* compose = new ComposeMessageGump(box, 5, 5, 0, 0, -1, -1, -1);
    ASSERT_NE(compose->toBox, nullptr);
    ASSERT_NE(compose->subjectBox, nullptr);
    ASSERT_FALSE(compose->frames.empty());
    const HTMLBox* to = compose->toBox;
    const HTMLBox* subject = compose->subjectBox;
    EXPECT_LE(to->y + to->height, subject->y) << "the edit lines overlap";
    // The frame's text where the edit lines stand: the FROM line's value, between the two.
    const auto rows = TextBands(*compose->frames[0], to->x, to->x + to->width);
    ASSERT_FALSE(rows.empty());
    for (const auto& [top, bottom] : rows) {
        for (const HTMLBox* line : {to, subject})
            EXPECT_TRUE(bottom <= line->y || top >= line->y + line->height)
                << "the text rows " << top << " to " << bottom << " under the edit line at " << line->y << ", "
                << line->height << " high";
    }
}

TEST_F(MessengerWindowsTest, GMRequestBoxOpensTheChatOnYesOnly) {
    Messenger::OpenGMRequestBox();
    auto* ask = Find<ConfirmBoxGump>(nullptr);
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(N(ask->headerText), "A GM is requesting a chat session.");
    Click(ask, kCancel);
    EXPECT_EQ(hooks.gmChats, 0);
    Messenger::OpenGMRequestBox();
    Click(Find<ConfirmBoxGump>(nullptr), kOk);
    EXPECT_EQ(hooks.gmChats, 1);
    Messenger::OpenGMEndedNotice(Rect{100, 100, 400, 300});
    auto* notice = Find<NoticeBoxGump>(nullptr);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->x, 100 + (300 - 150) / 2);
    Click(notice, kOk);
    EXPECT_TRUE(notice->IsClosed());
}

}  // namespace
