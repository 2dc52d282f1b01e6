// The entry points of the messenger's windows that the link, the store and the framework's hooks
// call. The windows' own files define them (web page, mailbox, book, picker, compose, read, the
// boxes); each does nothing when its window is not open.
#pragma once
#include <cstdint>
#include <string>

#include "core/gfx/geometry.h"

class CGump;

namespace Messenger {
struct MailFields;

// Make the window at the placement and link it at the top level; null when it cannot.
CGump* OpenWebPageWindow(const Rect& placement);
CGump* OpenMailboxWindow(const Rect& placement);

// "/h" (a page text) and "/f" (kPageFailed): WebPageGump::SetPage on the open web page window.
void ShowWebPage(const std::u16string& text);
// After a new list: the mailbox's list rebuilt (MessageListBox::Refresh).
void RebuildMailboxList();
// After a new address book: the book's and the picker's lists redrawn (AddressListBox::Redraw).
void RedrawAddressLists();
// RefreshMessengerWindows' window part: the mailbox, the read window and the live compose or
// new-message window relaid at their size.
void RelayoutMailWindows();
// A body arrived for the record at index (its id is the body request's): the pending action of
// PendingBody() finishes (reply or forward compose window, read window).
void CompleteBodyRequest(int32_t index);
// A mail with a mode flag (or asked by the server): NewMessageGump owned by the mailbox.
void OpenNewMessageWindow(const MailFields& fields);
// "/i": the yes/no box (ConfirmBoxGump, no owner, purpose 51, 150 x 100, kGMRequest); its yes
// opens the GM chat window (CGumpManager::OpenGMChatGump).
void OpenGMRequestBox();
// "/e": the notice (NoticeBoxGump, no owner, purpose 0, 150 x 100, kGMEnded) centred on the GM
// chat window's rectangle (screen), before that window goes.
void OpenGMEndedNotice(const Rect& gmChatRect);
}  // namespace Messenger
