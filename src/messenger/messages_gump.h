// The browsing windows of the messenger: WebPageGump (pages the messenger fetches, with a back
// button over the followed-link history), MessagesGump (the mailbox), AddressBookGump and
// AddressPickerGump (the recipient chooser of the compose windows). Each keeps one live instance;
// the mailbox takes the compose, read, book and picker windows with it when it closes.
//
// Map of the messenger windows:
//   the base: frame, header, buttons, icon, mouse     html_gump.h
//   the lists and their rows                          message_list_box.h, message_rows.h
//   web page, mailbox, address book, picker           messages_gump.h (here)
//   compose, new message, read, the boxes, editor     compose_message_gump.h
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
