/*
 * Runs the messenger's windows: web page, mailbox, address book, recipient picker, mail reader,
 * two compose windows and small dialogs. A button press arrives in OnCommand, which acts at once,
 * opens a window, or puts up a box whose answer returns through the owner's OnDialogResult. They
 * share the store's mails, addresses and single pending body request, and the live slots that name
 * the open windows. A mail without its body is requested first, and CompleteBodyRequest opens the
 * wanted window once the body is there. Every constructor ends with Finish, after its buttons and
 * boxes exist.
 */
#include "messenger/messages_gump.h"

#include <algorithm>
#include <vector>

#include "audio/sound_manager.h"
#include "gumps/gump_manager.h"
#include "html/html_box.h"
#include "html/html_document.h"
#include "messenger/message_list_box.h"
#include "messenger/messenger_lines.h"
#include "messenger/messenger_mail.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_windows.h"
#include "net/client_sock.h"
#include "controls/button_gump.h"

namespace {

using namespace FrameButton;
using namespace MessengerCommand;
using namespace MessengerText;
namespace Store = MessengerStore;

void Send(int32_t command, const std::u16string& text) { CGumpManager::MessengerSendCommand(command, text); }

// The slot is emptied even when its window has already gone, so no stale handle stays behind.
void CloseLive(GumpHandle& slot) {
    if (CGump* g = slot.get()) CGumpManager::DeleteGump(g);
    slot = GumpHandle{};
}

// Resize with -1 for both sizes is how these windows lay themselves out again after their text or
// state has changed. A null window is skipped, so callers can pass a slot's result directly.
void Relayout(HTMLGump* g) {
    if (g) g->Resize(-1, -1);
}

// The kind is checked before the cast. Null and gumps of another kind both give null, so callers
// need one test only.
HTMLGump* AsHTML(CGump* g) { return g && g->IsHTMLGump() ? static_cast<HTMLGump*>(g) : nullptr; }

}  // namespace

// Digits and the minus sign are ASCII, so widening them one by one gives correct UTF-16.
std::u16string Decimal(int64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The box becomes a child of the window, and its OK comes back to that window's OnDialogResult
// with the same purpose. The offsets are fixed and don't follow boxHeight: a 600 by 400 window
// puts the box at 170, 105. Nobody keeps a pointer to the box, as it deletes itself or goes with
// its owner.
void AskInWindow(HTMLGump* window, int32_t purpose, const std::u16string& text, int32_t boxHeight) {
    const int32_t w = window ? window->width : 0, h = window ? window->height : 0;
    new ConfirmBoxGump(window, w / 2 - 130, h / 2 - 95, DialogPurpose::kBoxWidth, boxHeight, purpose, text);
}

// Gives an empty string for an index without an entry. Callers that delete the entry must take the
// line first, since it is built from the stored record.
std::u16string AddressLineOf(int32_t index) {
    const Store::MessengerAddress* a = Store::Address(index);
    return a ? Messenger::AddressLine(a->address, a->name, a->description) : std::u16string();
}

// The local mark is set before the refresh, so the windows are refreshed with the mail already
// read. For mail 42 the command text is "42 1". An unknown id sends nothing.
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
    // This text stands in until SetPage brings the real page. The title is taken from the parsed
    // document, so it can only be read after SetHTML.
    contentBox->SetHTML(kLoadingPage);
    title = Cut(contentBox->document->title);
    centreTitle = 1;
    // The history starts at the home page: index 0 of one entry.
    if (FollowedLinks::Count() == 0) {
        const std::string home = CGumpManager::MessengerStartPage();
        std::u16string units;
        // Going through unsigned char keeps bytes above 0x7f from being sign-extended where char
        // is signed: 0xE9 becomes 0x00E9, not 0xFFE9.
        for (char c : home) units.push_back(char16_t(static_cast<unsigned char>(c)));
        FollowedLinks::Add(units);
        FollowedLinks::SetHistoryPosition(0);
    }
    AddFrameButton(kClose, 0);
    AddFrameButton(kGrip, 0);
    AddFrameButton(kBack, 5);
    Finish(w, h);
}

// The title belongs to the new document and is therefore read again after SetHTML; the relayout
// comes last so that it sees both.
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
    // The position counts on past the capacity, and the modulo turns it into a slot. The entry is
    // requested before the position moves. With the home page alone, position 0 of one entry, a
    // press requests that page and leaves the position at -1, which turns the Back button off.
    Send(kPage, FollowedLinks::At(index % kHtmlFollowedCapacity));
    if (index == FollowedLinks::Count() - 1)
        FollowedLinks::SetHistoryPosition(index - 1);
    else
        FollowedLinks::SetHistoryPosition(index + 1);
}

// Switches the whole range on first and then narrows it, so a button turned off earlier comes back
// by itself. The loop depends on the constants from kOk to kAddressBook being consecutive.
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
    // A request left by an earlier mailbox must not open a window in this one.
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

// The mailbox takes its dependent windows with it. The request is reset first, so that a body
// which arrives later is not matched to a command given in this mailbox.
void MessagesGump::OnClose() {
    Store::PendingBody() = Store::BodyRequest{};
    MessengerWindows::LiveSlots& live = MessengerWindows::Live();
    CloseLive(live.compose);
    CloseLive(live.reader);
    CloseLive(live.addressBook);
    CloseLive(live.picker);
    Send(kMailboxClosed, u"");
}

// Acts on the anchor of the selection, even if a range is selected. A loaded mail opens at once;
// otherwise the command and the asking window are noted and the body is requested. There is a
// single request, so a second one replaces the first, and the first mail's body then fails the id
// test in CompleteBodyRequest.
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
    // An end of -1, or one equal to the anchor, means that one mail is selected; anything else is
    // a range and gets the plural question and purpose.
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
            // The record may be missing although the anchor is not negative; the question then
            // simply has no name in it.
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
    // The address line is taken before DeleteAddress, which removes the entry it is built from.
    // The loop stops at the first match, so indexes that shift after the delete are not used.
    // Without a matching entry only the mail goes.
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
        // The range can be selected in either direction: anchor 5 and end 2 give 2 to 5. With no
        // end, both limits are the anchor.
        const int32_t lo = std::min(anchor, end < 0 ? anchor : end), hi = std::max(anchor, end);
        const bool range = purpose == DialogPurpose::kDeleteMessages || purpose == DialogPurpose::kDeleteCards;
        // The single purposes run the loop once and take the anchor, not lo: with anchor 5 and end
        // 2 that is record 5.
        for (int32_t i = lo; i <= (range ? hi : lo); ++i)
            if (const Store::MailRecord* r = Store::Message(range ? i : anchor)) ids.push_back(r->id);
    }
    switch (purpose) {
    case DialogPurpose::kDeleteMessage:
    case DialogPurpose::kDeleteMessages:
        for (int32_t id : ids) {
            // Looked up again for each id, so a mail that has gone since the ids were collected is
            // neither sent nor deleted.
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
        // One list request after the last card, not one for each.
        if (!ids.empty()) Send(kList, u"");
        if (messageList) messageList->ClearSelection();
        break;
    default: break;
    }
    Resize(-1, -1);
    // True tells the confirm box to delete itself, as this window stays open.
    return true;
}

// Reply, Forward and New are off while a compose window is open, because a new one would take the
// single compose slot and close the one being written. The buttons that act on a mail also need an
// anchor.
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
    // The previous address book goes before the new handle is stored; the other way round,
    // CloseLive would delete this window.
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
    // Clears the slot only if it still names this window, so a replaced address book can't wipe
    // the handle of its successor.
    if (MessengerWindows::Live().addressBook.get() == this) MessengerWindows::Live().addressBook = GumpHandle{};
}

void AddressBookGump::OnCommand(int32_t command) {
    const int32_t sel = addressList ? addressList->SelectedIndex() : -1;
    const Store::MessengerAddress* a = Store::Address(sel);
    switch (command) {
    case kSend:
        // The selected index goes in as the recipient; the two -1 values say that nothing is
        // replied to or forwarded.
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

// The selection is read when the answer comes, not when the question was asked. If no entry is
// selected by then, the box is closed and nothing is changed.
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
            // The line is finished before the delete below, because a points at the stored entry
            // and must not be read once that is gone. Null text from the dialog counts as an empty
            // description.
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

// Without a selection all three buttons are off. A flagged entry can be written to, but neither
// deleted nor given another description.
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
    // Kept as a handle, not a pointer: the owner may close while the picker is open, and get()
    // then gives null instead of a dead window.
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

// The picked index travels as the third argument, with no text. The result is delivered only to a
// living HTML window and for an existing entry, but OK closes the picker in either case. It is
// delivered before the delete, while the members can still be read.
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
    // The cast relies on the web page slot holding a WebPageGump, whose constructor fills it.
    // Without such a window the text is dropped.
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
    // The reader is asked for again, since the window held above may just have been deleted.
    Relayout(MessengerWindows::Reader());
    Relayout(MessengerWindows::Compose());
}

// Takes the table index of the mail whose body has come and finishes the command that was waiting
// for it. The mailbox must still be open, even for a request made in the read window.
void CompleteBodyRequest(int32_t index) {
    HTMLGump* mailbox = MessengerWindows::Mailbox();
    const Store::MailRecord* r = Store::Message(index);
    // A copy, because the read window's constructor changes the shared request while this function
    // still works from it.
    const Store::BodyRequest request = Store::PendingBody();
    // Compares ids, so a body that belongs to another mail than the one last asked for opens
    // nothing.
    if (!mailbox || !r || r->id != request.messageId) return;
    const int32_t command = request.pendingCommand;
    HTMLGump* reader = MessengerWindows::Reader();
    if (command == kReply || command == kForward) {
        // The new window takes its size from the one that asked. If the read window asked and has
        // closed since, its OnClose has cleared fromReadWindow, the owner is null and the reply is
        // dropped.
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
    // There is no owner to report to, so ConfirmBoxGump handles the OK itself.
    new ConfirmBoxGump(nullptr, 0, 0, kBoxWidth, kBoxHeight, kGMRequestPurpose, kGMRequest);
}

void OpenGMEndedNotice(const Rect& r) {
    // Adds half of the spare room to the corner: a left edge of 100 with 50 spare pixels gives
    // 125. A box larger than the rect sticks out evenly on both sides.
    new NoticeBoxGump(nullptr, r.left + (r.width() - kBoxWidth) / 2, r.top + (r.height() - kBoxHeight) / 2, kBoxWidth,
                      kBoxHeight, 0, kGMEnded);
}

}  // namespace Messenger

// ---- the rest of the module ----


namespace {

using namespace MailText;

// The compose slot is taken by the new window: the old one goes, the windows whose buttons follow
// it are relaid.
void TakeComposeSlot(HTMLGump* window) {
    MessengerWindows::LiveSlots& live = MessengerWindows::Live();
    // The old window is deleted before the slot is filled. LeaveComposeSlot clears the slot only
    // for the window it names, so closing the old one can't remove the new handle.
    if (CGump* old = live.compose.get()) CGumpManager::DeleteGump(old);
    live.compose = window->handle();
    for (HTMLGump* g : {MessengerWindows::Mailbox(), MessengerWindows::Reader(), MessengerWindows::AddressBook(),
                        MessengerWindows::Picker()})
        if (g) g->Resize(-1, -1);
}

// The picker goes along, since it serves the compose window and would have nobody to report to.
void LeaveComposeSlot(HTMLGump* window) {
    MessengerWindows::LiveSlots& live = MessengerWindows::Live();
    if (live.compose.get() == window) live.compose = GumpHandle{};
    if (CGump* picker = live.picker.get()) CGumpManager::DeleteGump(picker);
    live.picker = GumpHandle{};
}

// With real false the placeholder state stays as HTMLBox set it, for text that is only a prompt;
// with real true the text counts as content and FocusBody leaves it alone.
HTMLBox* MakeBox(HTMLGump* window, int32_t value, int32_t flags, int32_t tab, const std::u16string& text,
                 bool real) {
    auto* box = new HTMLBox(window, value, flags, tab);
    box->SetHTML(text);
    if (real) box->placeholderShown = 0;
    return box;
}

// An untouched prompt must not be mailed as the subject, so it reads as empty.
std::u16string SubjectNow(HTMLBox* box) {
    if (!box) return {};
    std::u16string s(box->EditedText());
    return s == kSubjectPrompt ? std::u16string() : s;
}

// A missing box or document counts as a prompt, which keeps Send off and lets the callers use the
// box without testing it again. presetToo adds the second prompt, which NewMessageGump shows.
bool BodyIsPrompt(HTMLBox* box, bool presetToo) {
    if (!box || !box->document) return true;
    const std::u16string_view t = box->EditedText();
    return t == kBodyPromptNew || (presetToo && t == kBodyPromptPreset);
}

void FocusBody(HTMLBox* box) {
    if (!box) return;
    if (box->placeholderShown) {
        box->placeholderShown = 0;
        // Replaces the first run only: in a reply or forward the quoted mail follows in later runs
        // and must survive the prompt. The flag is cleared with it, so text typed afterwards isn't
        // blanked at the next Tab.
        if (box->document) box->document->ReplaceFirstRun(std::u16string());
    }
    // Both ends at 0 put the caret at the start with nothing selected.
    box->caret = box->selectionEnd = 0;
    box->Redraw();
    CGumpManager::KillFocus();
    CGumpManager::SetFocus(box);
}

void Picker(HTMLGump* window) {
    new AddressPickerGump(window, window->width / 4, window->height / 4, window->width / 2, window->height / 2);
}

void StandardButtons(HTMLGump* g) {
    g->AddFrameButton(kMinimise, 0);
    g->AddFrameButton(kClose, 0);
    g->AddFrameButton(kGrip, 0);
}

}  // namespace

// True signs with the account name, used for flagged recipients and for mails that ask for it;
// false signs with the player's own line.
std::u16string FromLine(bool flaggedOrAccount) {
    return HTMLGump::Cut(flaggedOrAccount ? Messenger::AccountName() : Messenger::PlayerFrom());
}

// ---- ComposeMessageGump ----

ComposeMessageGump::ComposeMessageGump(CGump* owner, int32_t px, int32_t py, int32_t w, int32_t h, int32_t to,
                                       int32_t replyTo, int32_t forwardOf) {
    debugName = "ComposeMessageGump";
    hasOwner = owner != nullptr;
    TakeComposeSlot(this);
    Place(px, py);
    // The callers give at most one of to, replyTo and forwardOf and pass -1 for the others, for
    // which the store has no record. If both mails were given, the reply would win. Ids are kept
    // from here on, because indexes move when a mail is deleted.
    const Store::MailRecord* replied = Store::Message(replyTo);
    const Store::MailRecord* forwarded = Store::Message(forwardOf);
    const Store::MailRecord* quoted = replied ? replied : forwarded;
    replyId = replied ? replied->id : -1;
    forwardId = forwarded ? forwarded->id : -1;
    recipient = Store::KeyOf(to);
    if (replied) {
        const Store::AddressKey sender{replied->fromAddress, replied->fromName};
        // A reply can go only to a sender who is in the address book. Otherwise the recipient
        // finds no entry, and Send stays off.
        if (Store::FindAddress(sender) >= 0) recipient = sender;
    }
    title = replied ? kReplyTitle : forwarded ? kForwardTitle : kSendTitle;
    showTo = showFrom = showSubject = 1;
    // A reply has no recipient box: its recipient is fixed and ShowRecipient puts it into toText,
    // so the picker can't be opened.
    if (!replied) toBox = MakeBox(this, MailFlag::kRecipientValue, MailFlag::kRecipientLine, 0, u"", false);
    ShowRecipient();
    const std::u16string subject = replied     ? u"Re: " + replied->subject
                                   : forwarded ? u"Fwd: " + forwarded->subject
                                               : std::u16string(kSubjectPrompt);
    subjectBox = MakeBox(this, 0, MailFlag::kSubjectLine, 1, Cut(subject), quoted != nullptr);
    if (!owner || !quoted) {
        contentBox = MakeBox(this, 0, HTMLBoxFlag::kLinksOff, 0, kBodyPromptNew, false);
    } else {
        const int32_t flags = quoted->toName.empty() ? HTMLBoxFlag::kLinksOff : 0;
        // The quote follows the prompt as a run of its own. That lets FocusBody blank the prompt
        // alone, the toggle hide the quote, and MailTextNow collect it separately from the typed
        // text.
        contentBox = MakeBox(this, 0, flags, 0, kBodyPromptQuoted + (u"<BQ>" + quoted->body + u"\n</BQ>"), false);
    }
    StandardButtons(this);
    // Only a reply can leave the quote out; a forward gets no toggle and keeps includeQuote at 1.
    if (replied) {
        AddFrameButton(kQuoteToggle, 1);
        toggleLabel = kIncludeOriginal;
        AddFrameButton(kSend, 4);
    } else {
        AddFrameButton(kSend, 1);
    }
    AddFrameButton(kCancel, 5);
    // The toggle's up picture (211) is the ticked box: the quote is included until it is pressed.
    includeQuote = (replied || forwarded) ? 1 : 0;
    minWidth = 450;
    minHeight = 300;
    // Comes after title, subject and quote have been copied from the record, because it refreshes
    // the messenger windows and the record is not used again.
    if (quoted) MarkMessageRead(quoted->id);
    Finish(w, h);
}

// TO and FROM by the recipient entry as it stands now.
void ComposeMessageGump::ShowRecipient() {
    // The recipient is held as a key and looked up each time, so moves in the address table don't
    // matter. If the entry has gone, the key is reset, the prompt comes back and CanSend turns
    // false.
    const Store::MessengerAddress* a = Store::Address(Store::FindAddress(recipient));
    if (!a) recipient = {};
    const std::u16string to = a ? Cut(AddressDisplayText(a->name, a->description)) : std::u16string(kPickRecipient);
    if (toBox) {
        toBox->SetHTML(to);
        toBox->placeholderShown = a ? 0 : 1;
    } else {
        toText = to;
    }
    fromText = FromLine(a && a->flagged);
}

bool ComposeMessageGump::CanSend() {
    return Store::FindAddress(recipient) >= 0 && !BodyIsPrompt(contentBox, false);
}

// An empty result means that the mail can't go yet; kSend then leaves the window open and sends
// nothing.
std::u16string ComposeMessageGump::MailTextNow() {
    const Store::MessengerAddress* a = Store::Address(Store::FindAddress(recipient));
    if (!a || BodyIsPrompt(contentBox, false)) return {};
    std::u16string body(contentBox->EditedText());
    if (includeQuote && (replyId > 0 || forwardId > 0) && contentBox->document) {
        const auto& runs = contentBox->document->runs();
        // Starts at 1 because run 0 is the typed text already in body. Typed "Hi" with a quoted
        // "old" gives "Hi<BQ>old\n</BQ>".
        for (size_t i = 1; i < runs.size(); ++i) body += u"<BQ>" + runs[i]->text + u"\n</BQ>";
    }
    return Messenger::BuildMailText(a->address, a->name, a->description, Messenger::OwnAddress(),
                                    FromLine(a->flagged != 0), SubjectNow(subjectBox), body);
}

void ComposeMessageGump::OnCommand(int32_t command) {
    switch (command) {
    // Only asks; the window is deleted in OnDialogResult once the question is confirmed.
    case kCancel: AskInWindow(this, DialogPurpose::kDiscard, kDiscardQuestion); return;
    case kSend: {
        const std::u16string text = MailTextNow();
        if (text.empty()) return;
        Send(MessengerCommand::kMail, text);
        CGumpManager::DeleteGump(this);
        return;
    }
    case kQuoteToggle:
        includeQuote = includeQuote ? 0 : 1;
        if (contentBox) {
            // The quote is hidden, not removed, so a second press brings it back. The document has
            // flags of its own and must be given the new value as well, before the relayout.
            contentBox->flags = includeQuote ? (contentBox->flags & ~HTMLBoxFlag::kFirstRunOnly)
                                             : (contentBox->flags | HTMLBoxFlag::kFirstRunOnly);
            if (contentBox->document) contentBox->document->setFlags(uint32_t(contentBox->flags));
        }
        Resize(-1, -1);
        return;
    case MailFlag::kRecipientValue: Picker(this); return;
    default: return;
    }
}

bool ComposeMessageGump::OnDialogResult(int32_t purpose, const char16_t*, int32_t index) {
    if (purpose == DialogPurpose::kDiscard) {
        CGumpManager::DeleteGump(this);
        // False, because the confirm box is a child of the window just deleted and must not delete
        // itself on top of that.
        return false;
    }
    if (purpose == DialogPurpose::kPicked && index >= 0) {
        recipient = Store::KeyOf(index);
        ShowRecipient();
        Resize(-1, -1);
    }
    return true;
}

// Runs over all button kinds and then leaves Send to CanSend, so it follows the recipient and the
// body at each update.
void ComposeMessageGump::UpdateFrameButtons() {
    for (int32_t k = 0; k < kCount; ++k) EnableButton(k, true);
    EnableButton(kSend, CanSend());
}

void ComposeMessageGump::OnTab() { FocusBody(contentBox); }

void ComposeMessageGump::OnClose() { LeaveComposeSlot(this); }

// ---- NewMessageGump ----

NewMessageGump::NewMessageGump(CGump* owner, int32_t px, int32_t py, int32_t w, int32_t h,
                               const Messenger::MailFields& f) {
    (void)owner;
    debugName = "NewMessageGump";
    TakeComposeSlot(this);
    Place(px, py);
    signWithAccount = f.signWithAccount;
    title = f.title.empty() ? std::u16string(kSendTitle) : Cut(f.title);
    showTo = showFrom = showSubject = 1;
    // There are two modes: a recipient picked from the address book, shown in toBox, or one preset
    // by the caller in toText and presetAddress. The later methods tell them apart by whether
    // toBox is null.
    if (f.pickRecipient) {
        toBox = MakeBox(this, MailFlag::kRecipientValue, MailFlag::kRecipientLine, 0, kPickRecipient, true);
    } else {
        toText = Cut(Messenger::CleanLine(f.recipientName));
        presetAddress = Cut(Messenger::CleanLine(f.recipientAddress));
    }
    fromText = FromLine(signWithAccount);
    subjectBox = MakeBox(this, 0, f.subjectEditable ? MailFlag::kSubjectLine : MailFlag::kSubjectReadOnly, 1,
                         f.subject.empty() ? std::u16string(kSubjectPrompt) : Cut(f.subject), !f.subject.empty());
    contentBox = MakeBox(this, 0, f.bodyEditable ? 0 : HTMLBoxFlag::kReadOnly, 0,
                         f.body.empty() ? std::u16string(kBodyPromptPreset) : f.body, !f.body.empty());
    StandardButtons(this);
    AddFrameButton(kSend, 1);
    AddFrameButton(kCancel, 5);
    minWidth = 450;
    minHeight = 300;
    Finish(w, h);
}

bool NewMessageGump::CanSend() {
    // The preset prompt has no line end: it counts as an empty body too, so it is never mailed.
    return (!toBox || Store::FindAddress(recipient) >= 0) && !BodyIsPrompt(contentBox, true);
}

std::u16string NewMessageGump::MailTextNow() {
    if (!CanSend()) return {};
    // These values serve the preset mode, where no entry exists to supply a description. With a
    // toBox they are replaced by the entry's fields.
    std::u16string address = presetAddress, name = toText, description = u"dummy";
    bool flagged = false;
    if (toBox) {
        const Store::MessengerAddress* a = Store::Address(Store::FindAddress(recipient));
        if (!a) return {};
        address = a->address, name = a->name, description = a->description;
        flagged = a->flagged != 0;
    }
    return Messenger::BuildMailText(address, name, description, Messenger::OwnAddress(),
                                    FromLine(signWithAccount || flagged), SubjectNow(subjectBox),
                                    std::u16string(contentBox->EditedText()));
}

void NewMessageGump::OnCommand(int32_t command) {
    switch (command) {
    case kCancel: AskInWindow(this, DialogPurpose::kDiscard, kDiscardQuestion); return;
    case kSend: {
        const std::u16string text = MailTextNow();
        if (text.empty()) return;
        Send(MessengerCommand::kMail, text);
        CGumpManager::DeleteGump(this);
        return;
    }
    case MailFlag::kRecipientValue:
        if (toBox) Picker(this);
        return;
    default: return;
    }
}

bool NewMessageGump::OnDialogResult(int32_t purpose, const char16_t*, int32_t index) {
    if (purpose == DialogPurpose::kDiscard) {
        CGumpManager::DeleteGump(this);
        return false;
    }
    // The toBox test keeps a preset recipient from being replaced by a picked one.
    if (purpose == DialogPurpose::kPicked && index >= 0 && toBox) {
        recipient = Store::KeyOf(index);
        const Store::MessengerAddress* a = Store::Address(index);
        toBox->SetHTML(a ? Cut(AddressDisplayText(a->name, a->description)) : std::u16string(kPickRecipient));
        toBox->placeholderShown = 0;
        // Signs with the account name if either the mail asks for it or the picked entry is
        // flagged, the same rule as in MailTextNow.
        fromText = FromLine(signWithAccount || (a && a->flagged));
        Resize(-1, -1);
    }
    return true;
}

void NewMessageGump::UpdateFrameButtons() {
    for (int32_t k = 0; k < kCount; ++k) EnableButton(k, true);
    EnableButton(kSend, CanSend());
}

void NewMessageGump::OnTab() { FocusBody(contentBox); }

void NewMessageGump::OnClose() { LeaveComposeSlot(this); }

// ---- ReadMessageGump ----

ReadMessageGump::ReadMessageGump(CGump*, int32_t px, int32_t py, int32_t w, int32_t h, int32_t message) {
    debugName = "ReadMessageGump";
    MessengerWindows::LiveSlots& live = MessengerWindows::Live();
    // There is one read window at a time, so opening a second mail replaces the first.
    if (CGump* old = live.reader.get()) CGumpManager::DeleteGump(old);
    live.reader = handle();
    Store::PendingBody().fromReadWindow = 0;
    Place(px, py);
    const Store::MailRecord* r = Store::Message(message);
    // The id, not the index, is kept, since deletes move the records. It must be set before the
    // windows are refreshed: RelayoutMailWindows closes a reader whose id finds no mail.
    messageId = r ? r->id : -1;
    title = kReadTitle;
    showTo = showFrom = showDate = showSubject = 1;
    // A mail that names no recipient shows the account name instead.
    toText = Cut(r && !r->toName.empty() ? r->toName : Messenger::AccountName());
    if (r) {
        fromText = Cut(r->fromName);
        dateText = Cut(r->dateText);
        subjectText = Cut(r->subject);
    }
    contentBox = MakeBox(this, 0, r && !r->toName.empty() ? 0x0042 : HTMLBoxFlag::kReadOnly, 0,
                         r ? r->body : std::u16string(), true);
    StandardButtons(this);
    AddFrameButton(kReply, 1);
    AddFrameButton(kForward, 3);
    AddFrameButton(kDelete, 4);
    AddFrameButton(kDeleteCard, 5);
    minWidth = 450;
    minHeight = 300;
    if (r) MarkMessageRead(messageId);
    Finish(w, h);
}

void ReadMessageGump::OnClose() {
    MessengerWindows::LiveSlots& live = MessengerWindows::Live();
    if (live.reader.get() == this) live.reader = GumpHandle{};
    // Withdraws a request made from here: with fromMailbox also 0, CompleteBodyRequest then finds
    // no owner and opens nothing.
    Store::PendingBody().fromReadWindow = 0;
}

void ReadMessageGump::OnCommand(int32_t command) {
    // Looked up by id at each command, so once the mail has gone the buttons do nothing.
    const Store::MailRecord* r = Store::MessageById(messageId);
    if (!r) return;
    switch (command) {
    case kReply:
    case kForward: {
        // ComposeMessageGump wants a table index, so the id is turned into one only now, when it
        // is sure to be current.
        const int32_t index = Store::FindMessage(messageId);
        if (r->bodyLoaded) {
            new ComposeMessageGump(this, 5, 5, width, height, -1, command == kReply ? index : -1,
                                   command == kForward ? index : -1);
            return;
        }
        Store::BodyRequest& request = Store::PendingBody();
        request.fromMailbox = 0;
        request.fromReadWindow = 1;
        request.pendingCommand = command;
        request.messageId = messageId;
        Send(MessengerCommand::kBody, Decimal(messageId));
        return;
    }
    case kDelete: AskInWindow(this, DialogPurpose::kDeleteMessage, MessengerText::kDeleteOne); return;
    case kDeleteCard:
        AskInWindow(this, DialogPurpose::kDeleteCard,
                    std::u16string(MessengerText::kDeleteCardGave) + r->fromName + MessengerText::kAreYouSure);
        return;
    default: return;
    }
}

// An answer with another purpose, or for a mail that has gone, closes the box and leaves this
// window open. Otherwise the mail is deleted, with the sender's address entry if the card was
// meant, and the window closes.
bool ReadMessageGump::OnDialogResult(int32_t purpose, const char16_t*, int32_t) {
    const Store::MailRecord* r = Store::MessageById(messageId);
    if (!r || (purpose != DialogPurpose::kDeleteMessage && purpose != DialogPurpose::kDeleteCard)) return true;
    if (purpose == DialogPurpose::kDeleteMessage) {
        Send(MessengerCommand::kDeleteMessage, Decimal(messageId));
        Store::DeleteMessageById(messageId);
        RefreshMessengerWindows();
    } else {
        // A copy, so the comparison below doesn't depend on the mail record.
        const std::u16string fromAddress = r->fromAddress;
        for (int32_t i = 0; i < Store::AddressCount(); ++i) {
            if (Store::Address(i)->address != fromAddress) continue;
            Send(MessengerCommand::kDeleteGivenCard, AddressLineOf(i));
            Store::DeleteAddress(i);
            break;
        }
        Store::DeleteMessageById(messageId);
        RefreshMessengerWindows();
        Send(MessengerCommand::kList, u"");
    }
    if (HTMLGump* m = MessengerWindows::Mailbox()) m->Resize(-1, -1);
    CGumpManager::DeleteGump(this);
    // This window is being deleted together with its child box, so the box must not delete itself.
    return false;
}

void ReadMessageGump::UpdateFrameButtons() {
    const bool composing = MessengerWindows::Compose() != nullptr;
    for (int32_t k = 0; k < kCount; ++k) EnableButton(k, true);
    EnableButton(kReply, !composing);
    EnableButton(kForward, !composing);
}

// ---- the boxes ----

ConfirmBoxGump::ConfirmBoxGump(CGump* owner, int32_t px, int32_t py, int32_t w, int32_t h, int32_t purpose_,
                               const std::u16string& text)
    : HTMLGump(owner), purpose(purpose_) {
    debugName = "ConfirmBoxGump";
    Place(px, py);
    headerText = Cut(text);
    AddFrameButton(kOk, 1);
    AddFrameButton(kCancel, 5);
    minWidth = 150;
    minHeight = 100;
    Finish(w, h);
}

void ConfirmBoxGump::OnCommand(int32_t command) {
    if (command == kOk) {
        if (HTMLGump* owner = AsHTML(parent)) {
            // The owner decides: true means that it lives on and the box closes itself. After
            // false the owner has been deleted and this box with it, so no member may be touched.
            if (owner->OnDialogResult(purpose, nullptr, 0)) CGumpManager::DeleteGump(this);
            return;
        }
        if (purpose == DialogPurpose::kGMRequest) CGumpManager::OpenGMChatGump();
        CGumpManager::DeleteGump(this);
    } else if (command == kCancel) {
        // Cancel closes the box without telling the owner, so nothing needs to be undone there.
        CGumpManager::DeleteGump(this);
    }
}

NoticeBoxGump::NoticeBoxGump(CGump* owner, int32_t px, int32_t py, int32_t w, int32_t h, int32_t purpose_,
                             const std::u16string& text)
    : HTMLGump(owner), purpose(purpose_) {
    debugName = "NoticeBoxGump";
    Place(px, py);
    headerText = Cut(text);
    AddFrameButton(kOk, 2);
    minWidth = 150;
    minHeight = 100;
    Finish(w, h);
}

// OK is the only answer. An owner may react to it and decides about the delete as in
// ConfirmBoxGump; without one the notice just closes.
void NoticeBoxGump::OnCommand(int32_t command) {
    if (command != kOk) return;
    if (HTMLGump* owner = AsHTML(parent)) {
        if (owner->OnDialogResult(purpose, nullptr, 0)) CGumpManager::DeleteGump(this);
        return;
    }
    CGumpManager::DeleteGump(this);
}

EditDescriptionGump::EditDescriptionGump(CGump* owner, int32_t px, int32_t py, int32_t w, int32_t h, int32_t purpose_,
                                         const std::u16string& name, const std::u16string& description)
    : HTMLGump(owner), purpose(purpose_) {
    debugName = "EditDescriptionGump";
    Place(px, py);
    title = kEditTitle;
    centreTitle = 1;
    headerText = Cut(name);
    singleLineContent = 1;
    contentBox = MakeBox(this, 0, MailFlag::kDescriptionLine, 0, Cut(description), true);
    AddFrameButton(kOk, 1);
    AddFrameButton(kCancel, 5);
    minWidth = 150;
    minHeight = 75;
    Finish(w, h);
}

void EditDescriptionGump::OnCommand(int32_t command) {
    if (command == kOk) {
        HTMLGump* owner = AsHTML(parent);
        if (owner && contentBox && contentBox->document) {
            // Copied into a string because the owner takes a null-terminated pointer, which must
            // also stay valid while it works.
            const std::u16string text(contentBox->EditedText());
            owner->OnDialogResult(purpose, text.c_str(), 0);
        }
        // The box closes whatever the owner returned, and also when there was no owner to take the
        // text.
        CGumpManager::DeleteGump(this);
    } else if (command == kCancel) {
        CGumpManager::DeleteGump(this);
    }
}
