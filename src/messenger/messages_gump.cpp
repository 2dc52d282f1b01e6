#include "messenger/messages_gump.h"

#include <algorithm>
#include <vector>

#include "audio/sound_manager.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "messenger/compose_message_gump.h"
#include "messenger/message_list_box.h"
#include "messenger/messenger_lines.h"
#include "messenger/messenger_mail.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_windows.h"
#include "net/client_sock.h"

namespace {

using namespace FrameButton;
using namespace MessengerCommand;
using namespace MessengerText;
namespace Store = MessengerStore;

void Send(int32_t command, const std::u16string& text) { CGumpManager::MessengerSendCommand(command, text); }

void CloseLive(GumpHandle& slot) {
    if (CGump* g = slot.get()) CGumpManager::DeleteGump(g);
    slot = GumpHandle{};
}

void Relayout(HTMLGump* g) {
    if (g) g->Resize(-1, -1);
}

HTMLGump* AsHTML(CGump* g) { return g && g->IsHTMLGump() ? static_cast<HTMLGump*>(g) : nullptr; }

}  // namespace

std::u16string Decimal(int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

void AskInWindow(HTMLGump* window, int32_t purpose, const std::u16string& text, int32_t boxHeight) {
    const int32_t w = window ? window->width : 0, h = window ? window->height : 0;
    new ConfirmBoxGump(window, w / 2 - 130, h / 2 - 95, DialogPurpose::kBoxWidth, boxHeight, purpose, text);
}

std::u16string AddressLineOf(int32_t index) {
    const Store::MessengerAddress* a = Store::Address(index);
    return a ? Messenger::AddressLine(a->address, a->name, a->description) : std::u16string();
}

void MarkMessageRead(int32_t messageId) {
    const Store::MailRecord* r = Store::MessageById(messageId);
    if (!r) return;
    // The store lends its records read-only; the read mark is the one field the windows set.
    const_cast<Store::MailRecord*>(r)->read = 1;
    Send(kMarkRead, Decimal(messageId) + u" 1");
    RefreshMessengerWindows();
}

// ---- WebPageGump ----

WebPageGump::WebPageGump(int32_t px, int32_t py, int32_t w, int32_t h) {
    debugName = "WebPageGump";
    CGumpManager::Singles().webPage = handle();
    Place(px, py);
    contentBox = new HTMLBox(this, 0, 0, 0);
    contentBox->SetHTML(kLoadingPage);
    title = Cut(contentBox->document->title);
    centreTitle = 1;
    // The history starts at the home page: index 0 of one entry.
    if (FollowedLinks::Count() == 0) {
        const std::string home = CGumpManager::MessengerStartPage();
        std::u16string units;
        for (char c : home) units.push_back(char16_t(static_cast<unsigned char>(c)));
        FollowedLinks::Add(units);
        FollowedLinks::SetHistoryPosition(0);
    }
    AddFrameButton(kClose, 0);
    AddFrameButton(kGrip, 0);
    AddFrameButton(kBack, 5);
    Finish(w, h);
}

void WebPageGump::SetPage(const std::u16string& html) {
    if (!contentBox) return;
    contentBox->SetHTML(html);
    contentBox->placeholderShown = 0;
    title = Cut(contentBox->document->title);
    Resize(-1, -1);
}

void WebPageGump::OnCommand(int32_t command) {
    if (command != kBack) return;
    const int32_t index = FollowedLinks::HistoryPosition();
    if (index < 0) return;
    Send(kPage, FollowedLinks::At(index % kHtmlFollowedCapacity));
    if (index == FollowedLinks::Count() - 1)
        FollowedLinks::SetHistoryPosition(index - 1);
    else
        FollowedLinks::SetHistoryPosition(index + 1);
}

void WebPageGump::UpdateFrameButtons() {
    for (int32_t k = kOk; k <= kAddressBook; ++k) EnableButton(k, true);
    EnableButton(kBack, FollowedLinks::HistoryPosition() >= 0);
}

void WebPageGump::OnClose() {
    if (g_inGame) Send(kEcho, u"leaving");
}

// ---- MessagesGump ----

MessagesGump::MessagesGump(int32_t px, int32_t py, int32_t w, int32_t h) {
    debugName = "MessagesGump";
    CGumpManager::Singles().mailbox = handle();
    Store::PendingBody() = Store::BodyRequest{};
    Place(px, py);
    title = u"Messages";
    messageList = new MessageListBox(this, 0);
    AddFrameButton(kMinimise, 0);
    AddFrameButton(kClose, 0);
    AddFrameButton(kGrip, 0);
    AddFrameButton(kNewMessage, 1);
    AddFrameButton(kReply, 6);
    AddFrameButton(kDeleteCard, 7);
    AddFrameButton(kForward, 8);
    AddFrameButton(kDelete, 9);
    AddFrameButton(kAddressBook, 5);
    minWidth = 400;
    minHeight = 300;
    Finish(w, h);
    SoundManager::Play(MessengerArt::kRestoreSound, 0, 0, 0, 0, 0);
}

void MessagesGump::OnClose() {
    Store::PendingBody() = Store::BodyRequest{};
    MessengerWindows::LiveSlots& live = MessengerWindows::Live();
    CloseLive(live.compose);
    CloseLive(live.reader);
    CloseLive(live.addressBook);
    CloseLive(live.picker);
    Send(kMailboxClosed, u"");
}

void MessagesGump::OpenOrRequest(int32_t command) {
    const int32_t anchor = messageList ? messageList->AnchorIndex() : -1;
    const Store::MailRecord* r = Store::Message(anchor);
    if (!r) return;
    if (r->bodyLoaded) {
        if (command == kOpenMessage)
            new ReadMessageGump(this, 0, 0, width, height, anchor);
        else
            new ComposeMessageGump(this, 5, 5, width, height, -1, command == kReply ? anchor : -1,
                                   command == kForward ? anchor : -1);
        return;
    }
    Store::BodyRequest& request = Store::PendingBody();
    request.fromMailbox = 1;
    request.fromReadWindow = 0;
    request.pendingCommand = command;
    request.messageId = r->id;
    Send(kBody, Decimal(r->id));
}

void MessagesGump::OnCommand(int32_t command) {
    const int32_t anchor = messageList ? messageList->AnchorIndex() : -1;
    const int32_t end = messageList ? messageList->EndIndex() : -1;
    switch (command) {
    case kReply:
    case kForward:
    case kOpenMessage: OpenOrRequest(command); return;
    case kDelete:
        if (anchor < 0) return;
        if (end >= 0 && end != anchor)
            AskInWindow(this, DialogPurpose::kDeleteMessages, kDeleteMany);
        else
            AskInWindow(this, DialogPurpose::kDeleteMessage, kDeleteOne);
        return;
    case kDeleteCard: {
        if (anchor < 0) return;
        if (end >= 0 && end != anchor) {
            AskInWindow(this, DialogPurpose::kDeleteCards, std::u16string(kDeleteCardsMany) + kAreYouSure);
        } else {
            const Store::MailRecord* r = Store::Message(anchor);
            AskInWindow(this, DialogPurpose::kDeleteCard,
                        std::u16string(kDeleteCardGave) + (r ? r->fromName : u"") + kAreYouSure);
        }
        return;
    }
    case kNewMessage: new ComposeMessageGump(this, 5, 5, width, height, -1, -1, -1); return;
    case kAddressBook: new AddressBookGump(this, width / 4, height / 4, width / 2, height / 2); return;
    default: return;
    }
}

// The address-book entry of the sender of that mail (its given card) goes, then the mail.
void MessagesGump::DeleteCardOf(int32_t messageId) {
    const Store::MailRecord* r = Store::MessageById(messageId);
    if (!r) return;
    for (int32_t i = 0; i < Store::AddressCount(); ++i) {
        const Store::MessengerAddress* a = Store::Address(i);
        if (a && a->address == r->fromAddress) {
            Send(kDeleteGivenCard, AddressLineOf(i));
            Store::DeleteAddress(i);
            break;
        }
    }
    Store::DeleteMessageById(messageId);
    RefreshMessengerWindows();
}

bool MessagesGump::OnDialogResult(int32_t purpose, const char16_t*, int32_t) {
    const int32_t anchor = messageList ? messageList->AnchorIndex() : -1;
    const int32_t end = messageList ? messageList->EndIndex() : -1;
    // The ids of the selection, collected before anything is deleted: a delete moves the later
    // records down.
    std::vector<int32_t> ids;
    if (anchor >= 0) {
        const int32_t lo = std::min(anchor, end < 0 ? anchor : end), hi = std::max(anchor, end);
        const bool range = purpose == DialogPurpose::kDeleteMessages || purpose == DialogPurpose::kDeleteCards;
        for (int32_t i = lo; i <= (range ? hi : lo); ++i)
            if (const Store::MailRecord* r = Store::Message(range ? i : anchor)) ids.push_back(r->id);
    }
    switch (purpose) {
    case DialogPurpose::kDeleteMessage:
    case DialogPurpose::kDeleteMessages:
        for (int32_t id : ids) {
            if (!Store::MessageById(id)) continue;
            Send(kDeleteMessage, Decimal(id));
            Store::DeleteMessageById(id);
            RefreshMessengerWindows();
        }
        if (messageList) messageList->ClearSelection();
        break;
    case DialogPurpose::kDeleteCard:
    case DialogPurpose::kDeleteCards:
        for (int32_t id : ids) DeleteCardOf(id);
        if (!ids.empty()) Send(kList, u"");
        if (messageList) messageList->ClearSelection();
        break;
    default: break;
    }
    Resize(-1, -1);
    return true;
}

void MessagesGump::UpdateFrameButtons() {
    const bool composing = MessengerWindows::Compose() != nullptr;
    const bool named = messageList && messageList->AnchorIndex() >= 0;
    for (int32_t k = kOk; k <= kAddressBook; ++k) EnableButton(k, true);
    EnableButton(kReply, !composing && named);
    EnableButton(kForward, !composing && named);
    EnableButton(kDelete, named);
    EnableButton(kDeleteCard, named);
    EnableButton(kNewMessage, !composing);
}

// ---- AddressBookGump ----

AddressBookGump::AddressBookGump(CGump*, int32_t px, int32_t py, int32_t w, int32_t h) {
    debugName = "AddressBookGump";
    CloseLive(MessengerWindows::Live().addressBook);
    MessengerWindows::Live().addressBook = handle();
    Place(px, py);
    title = u"Addresses";
    addressList = new AddressListBox(this, 0, 0);
    AddFrameButton(kClose, 0);
    AddFrameButton(kGrip, 0);
    AddFrameButton(kSend, 1);
    AddFrameButton(kDeleteCard, 2);
    AddFrameButton(kEditDescription, 5);
    minWidth = 400;
    minHeight = 400;
    Finish(w, h);
}

void AddressBookGump::OnClose() {
    if (MessengerWindows::Live().addressBook.get() == this) MessengerWindows::Live().addressBook = GumpHandle{};
}

void AddressBookGump::OnCommand(int32_t command) {
    const int32_t sel = addressList ? addressList->SelectedIndex() : -1;
    const Store::MessengerAddress* a = Store::Address(sel);
    switch (command) {
    case kSend:
        if (a) new ComposeMessageGump(this, 5, 5, width, height, sel, -1, -1);
        return;
    case kDeleteCard:
        if (a)
            AskInWindow(this, DialogPurpose::kDeleteCard,
                        std::u16string(kDeleteCardGave) + AddressDisplayText(a->name, a->description) + kAreYouSure);
        return;
    case kDelete:  // no button sends it: a received card
        if (a)
            AskInWindow(this, DialogPurpose::kDeleteMessage,
                        std::u16string(kDeleteCardReceived) + AddressDisplayText(a->name, a->description) +
                            kAreYouSure,
                        220);
        return;
    case kEditDescription:
        if (a)
            new EditDescriptionGump(this, width / 2 - 125, height / 2 - 75, 250, 150, DialogPurpose::kEditDescription,
                                    a->name, a->description);
        return;
    default: return;
    }
}

bool AddressBookGump::OnDialogResult(int32_t purpose, const char16_t* text, int32_t) {
    const int32_t sel = addressList ? addressList->SelectedIndex() : -1;
    const Store::MessengerAddress* a = Store::Address(sel);
    if (a) {
        switch (purpose) {
        case DialogPurpose::kDeleteCard:
            Send(kDeleteGivenCard, AddressLineOf(sel));
            Store::DeleteAddress(sel);
            Send(kList, u"");
            break;
        case DialogPurpose::kDeleteMessage:
            Send(kDeleteReceivedCard, AddressLineOf(sel));
            Store::DeleteAddress(sel);
            break;
        case DialogPurpose::kEditDescription: {
            std::u16string description = Messenger::CleanNamePart(text ? std::u16string(text) : std::u16string());
            description = Cut(description);
            const std::u16string line = Messenger::AddressLine(a->address, a->name, description);
            Send(kAddAddress, u"<" + Messenger::OwnAddress() + u"> " + line);
            // The entry takes the new description and its place in the order again.
            Store::DeleteAddress(sel);
            Store::AddAddress(line);
            break;
        }
        default: break;
        }
    }
    Resize(-1, -1);
    return true;
}

void AddressBookGump::UpdateFrameButtons() {
    const int32_t sel = addressList ? addressList->SelectedIndex() : -1;
    const Store::MessengerAddress* a = Store::Address(sel);
    for (int32_t k = kOk; k <= kAddressBook; ++k) EnableButton(k, true);
    EnableButton(kSend, a && !MessengerWindows::Compose());
    EnableButton(kDeleteCard, a && !a->flagged);
    EnableButton(kEditDescription, a && !a->flagged);
}

// ---- AddressPickerGump ----

AddressPickerGump::AddressPickerGump(CGump* owner_, int32_t px, int32_t py, int32_t w, int32_t h) {
    debugName = "AddressPickerGump";
    CloseLive(MessengerWindows::Live().picker);
    MessengerWindows::Live().picker = handle();
    owner = owner_ ? owner_->handle() : GumpHandle{};
    Place(px, py);
    title = u"Addresses";
    addressList = new AddressListBox(this, 0, 0);
    AddFrameButton(kClose, 0);
    AddFrameButton(kGrip, 0);
    AddFrameButton(kOk, 1);
    AddFrameButton(kCancel, 5);
    minWidth = 400;
    minHeight = 200;
    Finish(w, h);
}

void AddressPickerGump::OnClose() {
    if (MessengerWindows::Live().picker.get() == this) MessengerWindows::Live().picker = GumpHandle{};
}

void AddressPickerGump::OnCommand(int32_t command) {
    if (command == kOk) {
        const int32_t sel = addressList ? addressList->SelectedIndex() : -1;
        if (HTMLGump* o = AsHTML(owner.get()); o && Store::Address(sel)) o->OnDialogResult(DialogPurpose::kPicked, nullptr, sel);
        CGumpManager::DeleteGump(this);
    } else if (command == kCancel) {
        CGumpManager::DeleteGump(this);
    }
}

// ---- the entry points ----

namespace Messenger {

CGump* OpenWebPageWindow(const Rect& placement) {
    return new WebPageGump(placement.left, placement.top, placement.width(), placement.height());
}

CGump* OpenMailboxWindow(const Rect& placement) {
    return new MessagesGump(placement.left, placement.top, placement.width(), placement.height());
}

void ShowWebPage(const std::u16string& text) {
    if (auto* w = static_cast<WebPageGump*>(MessengerWindows::WebPage())) w->SetPage(text);
}

void RebuildMailboxList() {
    if (HTMLGump* m = MessengerWindows::Mailbox(); m && m->messageList) m->messageList->Refresh();
}

void RedrawAddressLists() {
    for (HTMLGump* g : {MessengerWindows::AddressBook(), MessengerWindows::Picker()})
        if (g && g->addressList) g->addressList->Redraw();
}

void RelayoutMailWindows() {
    // A read window whose mail has gone closes rather than show (and act on) another one.
    if (auto* r = static_cast<ReadMessageGump*>(MessengerWindows::Reader()); r && !Store::MessageById(r->messageId))
        CGumpManager::DeleteGump(r);
    Relayout(MessengerWindows::Mailbox());
    Relayout(MessengerWindows::Reader());
    Relayout(MessengerWindows::Compose());
}

void CompleteBodyRequest(int32_t index) {
    HTMLGump* mailbox = MessengerWindows::Mailbox();
    const Store::MailRecord* r = Store::Message(index);
    const Store::BodyRequest request = Store::PendingBody();
    if (!mailbox || !r || r->id != request.messageId) return;
    const int32_t command = request.pendingCommand;
    HTMLGump* reader = MessengerWindows::Reader();
    if (command == kReply || command == kForward) {
        HTMLGump* owner = request.fromMailbox ? mailbox : (request.fromReadWindow ? reader : nullptr);
        if (!owner) return;
        new ComposeMessageGump(owner, 0, 0, owner->width, owner->height, -1, command == kReply ? index : -1,
                               command == kForward ? index : -1);
    } else if (command == kOpenMessage && request.fromMailbox) {
        new ReadMessageGump(mailbox, 0, 0, mailbox->width, mailbox->height, index);
    }
}

void OpenNewMessageWindow(const MailFields& fields) {
    HTMLGump* mailbox = MessengerWindows::Mailbox();
    new NewMessageGump(mailbox, 0, 0, mailbox ? mailbox->width : 0, mailbox ? mailbox->height : 0, fields);
}

void OpenGMRequestBox() {
    new ConfirmBoxGump(nullptr, 0, 0, kBoxWidth, kBoxHeight, kGMRequestPurpose, kGMRequest);
}

void OpenGMEndedNotice(const Rect& r) {
    new NoticeBoxGump(nullptr, r.left + (r.width() - kBoxWidth) / 2, r.top + (r.height() - kBoxHeight) / 2, kBoxWidth,
                      kBoxHeight, 0, kGMEnded);
}

}  // namespace Messenger
