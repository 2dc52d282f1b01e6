/*
 * Joins the messenger link to the game's windows and stores. Text lines from the link enter
 * through the sink and are dispatched by their second unit, which fills the address and message
 * stores, opens windows or feeds the GM chat. In the other direction, the window hooks pass
 * commands from the gumps back to the link. A greeting card packet from the game server either
 * sends out a card for another character or supplies the user id with which the messenger is
 * launched. Install has to run before any of these paths is connected.
 */
#include "messenger/messenger_lines.h"

#include "chat/gm_chat_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/text/language_manager.h"
#include "dialogs/text/unicode_bark_gump.h"
#include "gumps/gump_manager.h"
#include "input/screen_messages.h"
#include "login/login_state.h"
#include "messenger/messenger_mail.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_windows.h"
#include "net/general_messages.h"
#include "net/gms_sock.h"
#include "net/packet_manager.h"
#include "world/mobile.h"

namespace {
constexpr uint8_t kGreetingCard = 0xBB;

// Each byte becomes one unit of the same value. The step through unsigned char matters where char
// is signed: without it byte 0xE9 would widen to 0xFFE9 instead of 0x00E9.
std::u16string Widen(const std::string& s) {
    std::u16string w;
    for (char c : s) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return w;
}

std::u16string Decimal(int64_t v) { return Widen(std::to_string(v)); }

// Folds A to Z only; other units come back unchanged, whatever the locale.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// The text of a line after its two-unit command and one blank (the GM lines, "/K").
std::u16string AfterCommand(const std::u16string& line) {
    // One blank at most is dropped, so further blanks stay part of the text; a bare two-unit
    // command gives an empty string.
    size_t at = 2;
    if (at < line.size() && line[at] == u' ') ++at;
    return at < line.size() ? line.substr(at) : std::u16string();
}

// The text of a list, body, book or page line: from its fifth unit.
std::u16string_view FromFifth(const std::u16string& line) {
    // The view points into the caller's line and must not outlive it. Units 0 to 3 are skipped
    // unchecked, and a line of four units or fewer gives an empty view.
    return line.size() > 4 ? std::u16string_view(line).substr(4) : std::u16string_view();
}

class LinkSink final : public MessengerSink {
  public:
    void HandleLine(const std::u16string& line) override { PacketManager::handleMessengerCommand(line); }
    // Both credentials are read from the login state at the time of the call, so no second copy is
    // held here.
    std::string AccountName() override { return Login::state().account; }
    std::string AccountPassword() override { return Login::state().password; }
};

class WindowHooks final : public MessengerWindowHooks {
  public:
    bool Connected() override { return g_gmsSock && g_gmsSock->isConnected(); }
    void SendCommand(int32_t command, const std::u16string& text) override {
        PacketManager::sendMessengerCommand(command, text);
    }
    void SendCommandA(int32_t command, const std::string& text) override {
        PacketManager::sendMessengerCommandA(command, text);
    }
    CGump* MakeGMChat(const Rect& placement, int32_t channel, const std::u16string& name) override {
        return new GMChatGump(placement.left, placement.top, placement.width(), placement.height(),
                              static_cast<uint32_t>(channel), name.c_str());
    }
    CGump* MakeWebPage(const Rect& placement) override { return Messenger::OpenWebPageWindow(placement); }
    CGump* MakeMailbox(const Rect& placement) override { return Messenger::OpenMailboxWindow(placement); }
    std::string StartPage() override { return g_settings.MessengerHomePage; }
    void ResetStores() override {
        MessengerStore::ResetAddresses();
        MessengerStore::ResetMessages();
    }
};

// The server's help mail: a server's text to a server's address in the player's name goes only
// when the player sends it, from the compose window that shows it; without a link to send it
// with, it is only logged.
class HelpMailWindow final : public HelpMailSink {
  public:
    void HelpMailArrived(const HelpMail& mail) override {
        if (!g_gmsSock || !g_gmsSock->isConnected()) return HelpMailSink::HelpMailArrived(mail);
        Messenger::MailFields f;
        f.recipientAddress = Widen(mail.address);
        f.recipientName = Widen(mail.name);
        f.subject = Widen(mail.subject);
        f.body = Widen(mail.body);
        f.title = u"Help Email";
        f.askedByServer = true;
        PacketManager::sendMessengerMail(f);
    }
};

// Install hands out the addresses of these three objects. They have static storage, so whoever
// receives a pointer must not delete it.
LinkSink g_sink;
WindowHooks g_hooks;
HelpMailWindow g_helpMails;

// Splits the line into a channel number and a name, then opens the request box: "/i 12 Ann" gives
// channel 12 and name "Ann". While a GM chat is open the request is dropped, which leaves the
// stored channel and name alone.
void GMRequest(const std::u16string& line) {
    if (CGumpManager::Singles().gmChat.get()) return;
    const std::u16string rest = AfterCommand(line);
    size_t i = 0;
    int64_t id = 0;
    while (i < rest.size() && rest[i] >= u'0' && rest[i] <= u'9') {
        id = id * 10 + (rest[i] - u'0');
        // Clamping after each digit keeps the next multiplication far inside 64 bits and lets the
        // later cast to int32_t keep the value.
        if (id > INT32_MAX) id = INT32_MAX;
        ++i;
    }
    while (i < rest.size() && rest[i] == u' ') ++i;
    std::u16string name = Messenger::CleanLine(rest.substr(i));
    if (name.size() > GMChat::kMaxNameUnits) name.resize(GMChat::kMaxNameUnits);
    CGumpManager::GMChatChannel() = static_cast<int32_t>(id);
    CGumpManager::GMChatName() = name;
    Messenger::OpenGMRequestBox();
}

void GMEnded() {
    CGump* g = CGumpManager::Singles().gmChat.get();
    if (!g) return;
    // The notice takes edges, not sizes: a chat at 100,50 measuring 300 by 200 gives
    // 100,50,400,250. It must open before the delete, since the rectangle is read from the chat
    // gump.
    Messenger::OpenGMEndedNotice({g->x, g->y, g->x + g->width, g->y + g->height});
    CGumpManager::DeleteGump(g);
}
}  // namespace

namespace PacketManager {
void handleMessengerCommand(const std::u16string& line) {
    // The length test also guards the read of the second unit below.
    if (line.size() < 2 || line[0] != u'/') return;
    // Only "/r" and "/K" are taken in either case; every other letter as the messenger sends it.
    const char16_t letter = Lower(line[1]) == u'r' || Lower(line[1]) == u'k' ? Lower(line[1]) : line[1];
    switch (letter) {
        case u'h':
            Messenger::ShowWebPage(std::u16string(FromFifth(line)));
            break;
        case u'f':
            Messenger::ShowWebPage(Messenger::kPageFailed);
            break;
        case u'e':
            GMEnded();
            break;
        case u'i':
            GMRequest(line);
            break;
        case u'm':
            if (CGump* g = CGumpManager::Singles().gmChat.get())
                static_cast<GMChatGump*>(g)->AddMessage(AfterCommand(line).c_str(), 0, 0, 0, nullptr);
            break;
        case u'p':
            // The link's "/p" is answered with command 9, the list request, carrying the account
            // name.
            sendMessengerCommand(9, Messenger::AccountName());
            break;
        case u'b':
            // Emptied first so that the new book replaces the old entries instead of joining them.
            MessengerStore::ResetAddresses();
            MessengerStore::ParseAddressBook(FromFifth(line));
            break;
        case u's':
            MessengerStore::ResetMessages();
            MessengerStore::ParseMessageList(FromFifth(line));
            // Status and refresh follow the parse, so the windows redraw from the new table. The
            // unread count is also taken from it, and the notice appears for each list that holds
            // unread mail.
            MessengerStore::ListStatus() = MessengerLink::kListReceived;
            RefreshMessengerWindows();
            if (MessengerStore::CountUnread() > 0) ShowSystemLine(Messenger::kNewMessage);
            break;
        case u'r':
            // A body is used only while the mailbox is open. A negative index means no message
            // took the body, so no request is completed.
            if (CGumpManager::Singles().mailbox.get()) {
                const int32_t index = MessengerStore::SetMessageBody(FromFifth(line));
                if (index >= 0) Messenger::CompleteBodyRequest(index);
            }
            break;
        case u'k': {
            std::u16string text = AfterCommand(line);
            // Only the first line is shown: "/K Hello\r\nBye" puts up "Hello".
            const size_t end = text.find_first_of(u"\r\n");
            if (end != std::u16string::npos) text.resize(end);
            ShowUnicodeScreenMessage(43, 3, text.c_str(), LanguageManager::getUserLanguageCodeString());
            break;
        }
        default:
            break;
    }
}

void handleGreetingCard(MessageView message, CClientSock& connection) {
    (void)connection;
    if (!g_settings.EnableMessenger) return;
    size_t at = 0;
    uint32_t serial = 0, id = 0;
    if (!getLong(message, at, serial) || !getLong(message, at, id)) {
        MVReport::warning("PacketManager::handleGreetingCard: a short message; ignored.\n");
        return;
    }
    // An id of 0xFFFFFFFF becomes -1 here, which the next test treats as no user, just like serial
    // 0.
    const int32_t userId = static_cast<int32_t>(id);
    if (serial == 0 || userId == -1) {
        ShowSystemLine(Messenger::kNpcCard);
        return;
    }
    if (!pPlayerObject) return;
    if (serial != pPlayerObject->serial) {
        const std::u16string host = Messenger::HostUnits();
        // The packet names the other character only by serial and id, hence the fixed "Unknown".
        // For id 7 the text starts with "Unknown"<7@host>, followed by the player's own name and
        // address.
        std::u16string card = u"\"Unknown\"<" + Decimal(userId) + u"@" + host + u"> \"" + Messenger::PlayerFrom() +
                              u"\"<" + Messenger::OwnAddress() + u">";
        sendMessengerCommand(15, card);
        ShowSystemLine(Messenger::kCardGiven);
        return;
    }
    if (MessengerUserId() != -1) return;  // a second card launches nothing
    // Set before the launch, because a value other than -1 is what turns later cards away.
    MessengerUserId() = userId;
    LaunchMessenger(static_cast<uint16_t>(g_settings.MessengerPort));
}
}  // namespace PacketManager

namespace Messenger {
void Install() {
    // The stores start before the sink is set, so they are ready when the first line arrives.
    MessengerStore::startup();
    SetMessengerSink(&g_sink);
    SetHelpMailSink(&g_helpMails);
    CGumpManager::SetMessengerHooks(&g_hooks);
    PacketManager::SetHandler(kGreetingCard, PacketManager::handleGreetingCard);
}

void Uninstall() {
    SetMessengerSink(nullptr);
    SetHelpMailSink(nullptr);
    CGumpManager::SetMessengerHooks(nullptr);
}

}  // namespace Messenger
