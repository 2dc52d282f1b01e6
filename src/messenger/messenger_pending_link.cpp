// Stand-ins for the windows' entry points until the windows' files define them (each does nothing).
#include "messenger/messenger_mail.h"
#include "messenger/messenger_windows.h"

namespace Messenger {
CGump* OpenWebPageWindow(const Rect&) { return nullptr; }
CGump* OpenMailboxWindow(const Rect&) { return nullptr; }
void ShowWebPage(const std::u16string&) {}
void RebuildMailboxList() {}
void RedrawAddressLists() {}
void RelayoutMailWindows() {}
void CompleteBodyRequest(int32_t) {}
void OpenNewMessageWindow(const MailFields&) {}
void OpenGMRequestBox() {}
void OpenGMEndedNotice(const Rect&) {}
}  // namespace Messenger
