// The browsing windows of the messenger: WebPageGump (pages the messenger fetches, with a back
// button over the followed-link history), MessagesGump (the mailbox), AddressBookGump and
// AddressPickerGump (the recipient chooser of the compose windows). Each keeps one live instance;
// the mailbox takes the compose, read, book and picker windows with it when it closes.
//
// Map of the messenger windows:
//   the base: frame, header, buttons, icon, mouse     html_gump.h
//   the lists and their rows                          message_list_box.h
//   web page, mailbox, address book, picker           messages_gump.h (here)
//   compose, new message, read, the boxes, editor     messages_gump.h (below)
#pragma once
#include <cstdint>
#include <string>

#include "messenger/html_gump.h"

// Messenger commands the windows send (the link formats them).
namespace MessengerCommand {
constexpr int32_t kEcho = 0, kPage = 1, kBookRequest = 2, kAddAddress = 3, kDeleteReceivedCard = 4,
                  kDeleteGivenCard = 5, kBody = 6, kMail = 7, kDeleteMessage = 8, kList = 9, kMailboxClosed = 13,
                  kMarkRead = 14;
constexpr int32_t kOpenMessage = 49;  // sent by a mailbox row to its window
}  // namespace MessengerCommand

// Dialog purposes between the windows and their boxes.
namespace DialogPurpose {
constexpr int32_t kDiscard = 4, kDeleteMessage = 8, kDeleteCard = 9, kEditDescription = 11, kDeleteMessages = 47,
                  kDeleteCards = 48, kPicked = 50, kGMRequest = 51;
constexpr int32_t kBoxWidth = 260, kBoxHeight = 190;
}  // namespace DialogPurpose

namespace MessengerText {
inline constexpr char16_t kLoadingPage[] = u"<TITLE>LOADING</TITLE><BODY>Loading page, please wait...</BODY>";
inline constexpr char16_t kDeleteOne[] = u"Are you sure you want to delete this message?";
inline constexpr char16_t kDeleteMany[] = u"Are you sure you want to delete these messages?";
inline constexpr char16_t kDeleteCardsMany[] = u"This will permanently delete all of these greeting cards";
inline constexpr char16_t kDeleteCardGave[] = u"This will permanently delete the greeting card you gave ";
inline constexpr char16_t kDeleteCardReceived[] = u"This will permanently delete the greeting card you received from ";
inline constexpr char16_t kAreYouSure[] = u". Are you sure you want to do this?";
}  // namespace MessengerText

class WebPageGump : public HTMLGump {
  public:
    WebPageGump(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetPage(const std::u16string& html);
    void OnCommand(int32_t command) override;
    void UpdateFrameButtons() override;
    void OnClose() override;
};

class MessagesGump : public HTMLGump {
  public:
    MessagesGump(int32_t x, int32_t y, int32_t width, int32_t height);
    void OnCommand(int32_t command) override;
    bool OnDialogResult(int32_t purpose, const char16_t* text, int32_t index) override;
    void UpdateFrameButtons() override;
    void OnClose() override;

  private:
    void OpenOrRequest(int32_t command);
    void DeleteCardOf(int32_t messageId);
};

class AddressBookGump : public HTMLGump {
  public:
    AddressBookGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height);
    void OnCommand(int32_t command) override;
    bool OnDialogResult(int32_t purpose, const char16_t* text, int32_t index) override;
    void UpdateFrameButtons() override;
    void OnClose() override;
};

class AddressPickerGump : public HTMLGump {
  public:
    AddressPickerGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height);
    void OnCommand(int32_t command) override;
    void OnClose() override;

    GumpHandle owner;
};

// A confirmation box owned by window (top level when null) at the window's centre.
void AskInWindow(HTMLGump* window, int32_t purpose, const std::u16string& text, int32_t height = 190);
// The address line of an entry (its parts cleaned).
std::u16string AddressLineOf(int32_t index);
// The record marked read: read 1, "/j id 1", the windows refreshed.
void MarkMessageRead(int32_t messageId);
std::u16string Decimal(int64_t n);

// ---- the mail windows ----
// The mail windows of the messenger: ComposeMessageGump (new mail, reply, forward),
// NewMessageGump (a mail whose fields a caller presets and may lock), ReadMessageGump, and the
// three small windows: ConfirmBoxGump (OK and Cancel), NoticeBoxGump (OK) and EditDescriptionGump
// (one line). Mail leaves as one command 7 with the mail text (messenger_mail.h).
//
// The windows hold what they show by key: the read, replied or forwarded mail by its message id,
// the recipient by its address and name. They look the record up when they use it, so a list that
// arrives meanwhile cannot turn a reply into a mail to someone else.
#include <cstdint>
#include <string>

#include "messenger/html_gump.h"
#include "messenger/messenger_store.h"

namespace Messenger {
struct MailFields;
}

namespace MailText {
inline constexpr char16_t kPickRecipient[] = u"[Click here to select recipient.]";
inline constexpr char16_t kSubjectPrompt[] = u"[Enter message subject here.]";
inline constexpr char16_t kBodyPromptNew[] = u"[Enter message body here.]\n";
inline constexpr char16_t kBodyPromptQuoted[] = u"[Enter message body here.]\n\n";
inline constexpr char16_t kBodyPromptPreset[] = u"[Enter message body here.]";
inline constexpr char16_t kDiscardQuestion[] =
    u"You have not sent this message. Are you sure you want to discard it?";
inline constexpr char16_t kIncludeOriginal[] = u"Include Original Message";
inline constexpr char16_t kSendTitle[] = u"Send Message";
inline constexpr char16_t kForwardTitle[] = u"Forward Message";
inline constexpr char16_t kReplyTitle[] = u"Reply To Message";
inline constexpr char16_t kReadTitle[] = u"Read Message";
inline constexpr char16_t kEditTitle[] = u"Edit Description";
}  // namespace MailText

namespace MailFlag {
constexpr int32_t kRecipientLine = 0x0337, kSubjectLine = 0x0135, kSubjectReadOnly = 0x0137;
constexpr int32_t kDescriptionLine = 0x0135;
constexpr int32_t kRecipientValue = 50;
}  // namespace MailFlag

// The FROM value: the account name for a flagged entry or when asked, else the player's name and
// server.
std::u16string FromLine(bool flaggedOrAccount);

class ComposeMessageGump : public HTMLGump {
  public:
    // recipient: an address-book index; replyTo, forwardOf: mail-table indices; -1 when not used.
    ComposeMessageGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t recipient,
                       int32_t replyTo, int32_t forwardOf);
    void OnCommand(int32_t command) override;
    bool OnDialogResult(int32_t purpose, const char16_t* text, int32_t index) override;
    void UpdateFrameButtons() override;
    void OnTab() override;
    void OnClose() override;

    // The mail text of a send now (empty when the mail cannot go: no recipient, an empty body).
    std::u16string MailTextNow();
    bool CanSend();

    MessengerStore::AddressKey recipient;
    int32_t replyId = -1, forwardId = -1;  // message ids
    uint8_t includeQuote = 0;
    bool hasOwner = false;

  private:
    void ShowRecipient();
};

class NewMessageGump : public HTMLGump {
  public:
    NewMessageGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height, const Messenger::MailFields& f);
    void OnCommand(int32_t command) override;
    bool OnDialogResult(int32_t purpose, const char16_t* text, int32_t index) override;
    void UpdateFrameButtons() override;
    void OnTab() override;
    void OnClose() override;

    std::u16string MailTextNow();
    bool CanSend();

    std::u16string presetAddress;
    MessengerStore::AddressKey recipient;
    bool signWithAccount = false;
    int32_t spare = 0;
};

class ReadMessageGump : public HTMLGump {
  public:
    ReadMessageGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t message);
    void OnCommand(int32_t command) override;
    bool OnDialogResult(int32_t purpose, const char16_t* text, int32_t index) override;
    void UpdateFrameButtons() override;
    void OnClose() override;

    int32_t messageId = -1;
};

class ConfirmBoxGump : public HTMLGump {
  public:
    ConfirmBoxGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t purpose,
                   const std::u16string& text);
    void OnCommand(int32_t command) override;
    int32_t purpose = 0;
};

class NoticeBoxGump : public HTMLGump {
  public:
    NoticeBoxGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t purpose,
                  const std::u16string& text);
    void OnCommand(int32_t command) override;
    int32_t purpose = 0;
};

class EditDescriptionGump : public HTMLGump {
  public:
    EditDescriptionGump(CGump* owner, int32_t x, int32_t y, int32_t width, int32_t height, int32_t purpose,
                        const std::u16string& name, const std::u16string& description);
    void OnCommand(int32_t command) override;
    int32_t purpose = 0;
};
