/*
 * Builds, lays out and closes the prompt dialog. The constructor fills the text boxes before it
 * places anything, because the height comes from the measured title and the inputs start where
 * their prompts end. Keys go to the focused box; OK and a text entry merely clear cancelled and
 * delete the gump, and OnClose then reads the inputs and passes the answer to the owner or to the
 * server. Two file-level handles let other code find the name dialog and the newest dialog without
 * keeping pointers.
 */
#include "chat/chat_dialog.h"

#include <algorithm>

#include "chat/chat_art.h"
#include "chat/chat_strings.h"
#include "chat/chat_text_box.h"
#include "controls/button_gump.h"
#include "core/files/config.h"
#include "core/gfx/gump_art.h"
#include "gumps/gump_callbacks.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/window_builders.h"

namespace {

GumpHandle g_nameDialog;
GumpHandle g_newestDialog;

// The value is what reaches OnCommand on a click: 0 from the cancel button, 1 from OK.
CButtonGump* CommandButton(CGump* parent, int32_t up, int32_t down, int32_t value) {
    CButtonGump* b = new CButtonGump(0, 0, 0, CButtonGump::kPush, 0, &BtnSendCommand, up, down, 0);
    b->passesValue = 1;
    b->parentValue = value;
    CGumpManager::AddGump(b, parent);
    return b;
}

void Place(CGump* g, int32_t x, int32_t y) {
    g->x = g->normalX = x;
    g->y = g->normalY = y;
}

int32_t BorderH() { return GetGumpSize(ChatArt::kBorderH).height; }
int32_t BorderV() { return GetGumpSize(ChatArt::kBorderV).width; }

}  // namespace

ChatDialog* ChatDialog::OpenNameDialog() {
    // The handle may still resolve while the dialog is closing, so IsClosed is tested as well.
    CGump* g = g_nameDialog.get();
    return g && !g->IsClosed() ? static_cast<ChatDialog*>(g) : nullptr;
}

ChatDialog* ChatDialog::Newest() {
    CGump* g = g_newestDialog.get();
    return g && !g->IsClosed() ? static_cast<ChatDialog*>(g) : nullptr;
}

ChatDialog::ChatDialog(CGump* owner, int32_t purpose_, const char16_t* title, const char16_t* prompt,
                       const char16_t* secondPrompt)
    : ChatControl(owner, 1), purpose(purpose_), owned_(owner != nullptr) {
    debugName = "ChatDialog";
    if (!owner && purpose == -1) g_nameDialog = handle();
    g_newestDialog = handle();
    const int32_t H = BorderH(), V = BorderV();
    const int32_t background = g_settings.ChatColorDialogBackground;
    // The seventh border divides the second input from the buttons, so without a second prompt
    // borders[6] stays null and Layout has to test it.
    const size_t borderCount = secondPrompt ? 7 : 6;
    for (size_t i = 0; i < borderCount; ++i) borders[i] = new ChatBorder(this);
    cancelButton = CommandButton(this, ChatWindowArt::kClose, ChatWindowArt::kClosePressed, 0);
    okButton = CommandButton(this, ChatWindowArt::kOk, ChatWindowArt::kOkPressed, 1);
    titleBox = new ChatTextBox(this, 1, 0, 1, 0, background);
    promptBox = new ChatTextBox(this, 1, 0, 1, 0, background);
    firstInput = new ChatTextBox(this, 1, 0, 1, 0, background);
    if (secondPrompt) {
        secondPromptBox = new ChatTextBox(this, 1, 0, 1, 0, background);
        secondInput = new ChatTextBox(this, 1, 0, 1, 0, background);
    }
    titleBox->AddLine(title ? title : u"", kChatDialogTitleColor, 0, -1, -1, nullptr);
    promptBox->AddLine(prompt ? prompt : u"", kChatDialogPromptColor, 0, -1, -1, nullptr);
    firstInput->AddLine(u"", kChatDialogInputColor, 0, -1, -1, nullptr);
    if (secondPrompt) {
        secondPromptBox->AddLine(secondPrompt, kChatDialogPromptColor, 0, -1, -1, nullptr);
        secondInput->AddLine(u"", kChatDialogInputColor, 0, -1, -1, nullptr);
    }
    // Gives the title its final inner width before its height is read; the 480 is only room for
    // measuring, and Layout sets the real height.
    titleBox->SetRect(0, 0, kChatDialogWidth - 2 * V, 480);
    titleHeight_ = titleBox->GetLastLineHeight();
    // Title, one 18-pixel input row, the buttons and four borders. With a title of 18, buttons of
    // 20 and borders of 4 that is 72; a second row adds a border and 18 more, giving 94.
    int32_t h = titleHeight_ + okButton->height + 4 * H + 18;
    if (secondPrompt) h += H + 18;
    SetHeight(h);
    Layout();
    if (owner)
        Place(this, owner->width / 2 - kChatDialogWidth / 2, owner->height / 2 - height / 2);
    else
        Place(this, 320 - kChatDialogWidth / 2, 240 - height / 2);
    CGumpManager::KillFocus();
    CGumpManager::SetFocus(this);
    focused = firstInput;
    firstInput->MoveCaretToEnd();
}

ChatDialog::~ChatDialog() = default;

void ChatDialog::SetHeight(int32_t h) { NewFrame(kChatDialogWidth, std::max(h, 1)); }

void ChatDialog::Layout() {
    const int32_t H = BorderH(), V = BorderV(), D = height, T = titleHeight_, W = kChatDialogWidth;
    const int32_t okH = okButton->height;
    borders[0]->SetPiece(0, ChatArt::kBorderH, 0, 0, W);
    borders[1]->SetPiece(0, ChatArt::kBorderH, 0, D - H, W);
    borders[2]->SetPiece(1, ChatArt::kBorderV, 0, H, D - 2 * H);
    borders[3]->SetPiece(1, ChatArt::kBorderV, W - V, H, D - 2 * H);
    borders[4]->SetPiece(0, ChatArt::kBorderH, 0, T + H, W);
    borders[5]->SetPiece(0, ChatArt::kBorderH, 0, T + 2 * H + 18, W);
    if (borders[6]) borders[6]->SetPiece(0, ChatArt::kBorderH, 0, D - 2 * H - okH, W);
    titleBox->SetRect(V, H, W - 2 * V, T);
    titleBox->ScrollTo(0);
    const int32_t P = promptBox->GetTextWidth();
    promptBox->SetRect(V, T + 2 * H, P, 18);
    firstInput->SetRect(V + P, T + 2 * H, W - 2 * V - P, 18);
    if (secondInput) {
        const int32_t P2 = secondPromptBox->GetTextWidth();
        // The second row is counted up from the buttons. In the 94-pixel example it starts at 94 -
        // 8 - 20 - 18 = 48, just under the border that closes the first row at 44 to 48.
        const int32_t y2 = D - 2 * H - okH - 18;
        secondPromptBox->SetRect(V, y2, P2, 18);
        secondInput->SetRect(V + P2, y2, W - 2 * V - P2, 18);
    }
    Place(cancelButton, W - cancelButton->width - V, D - okH - H);
    Place(okButton, cancelButton->x - okButton->width, D - okH - H);
}

void ChatDialog::HandleLButtonDown(int32_t, int32_t) {
    CGump::BringToFront(this, CGumpManager::GetFocus() == this);
    pressed = true;
}

void ChatDialog::HandleLButtonUp(int32_t, int32_t py) {
    pressed = false;
    // OnFocusLost sets focused to null, so the input is chosen only after the focus calls.
    CGumpManager::KillFocus();
    CGumpManager::SetFocus(this);
    focused = secondInput && py > firstInput->y + firstInput->height ? secondInput : firstInput;
    focused->MoveCaretToEnd();
    MouseManager::SetCapture(nullptr);
}

void ChatDialog::HandleRButtonUp(int32_t, int32_t) { CGumpManager::DeleteGump(this); }

void ChatDialog::HandleMouseIdle() {
    if (parent) parent->HandleMouseIdle();
}

void ChatDialog::OnKey(uint32_t key) {
    if (!focused) return;
    // The first input edits itself. For the second, secret_ and the stars must change in step, one
    // unit for one star, because the box cannot give the password back.
    if (focused != secondInput) return focused->OnKey(key);
    // The password shows one "*" per unit; the box only ever edits at its end.
    if (key == 8) {
        if (secret_.empty()) return;
        secret_.pop_back();
        focused->MoveCaretToEnd();
        focused->OnKey(8);
    } else if (key == 13) {
        focused->OnKey(13);
    } else if (key >= 32 && key < 0xE000 && key != 127 && secret_.size() < kChatLineUnits) {
        // Units below 32, 127 and those from 0xE000 up were dropped by the test, so the cast to
        // char16_t loses nothing.
        secret_.push_back(char16_t(key));
        focused->MoveCaretToEnd();
        focused->OnKey(u'*');
    }
}

void ChatDialog::OnCommand(int32_t value) {
    // A dialog starts as cancelled, so the cancel button and a right click need no flag of their
    // own.
    if (value == 1) cancelled = false;
    CGumpManager::DeleteGump(this);
}

int32_t ChatDialog::OnTextEntered(const char16_t*, CGump*) {
    // An entry in either input accepts the whole dialog; the text passed in is ignored, since
    // OnClose reads both inputs itself.
    cancelled = false;
    CGumpManager::DeleteGump(this);
    return 0;
}

void ChatDialog::OnFocusLost() {
    if (focused) focused->OnFocusLost();
    focused = nullptr;
}

void ChatDialog::OnClose() {
    if (answered_) return;
    answered_ = true;
    // Cleared only while it still names this dialog, as a later name dialog may have taken the
    // handle over.
    if (g_nameDialog.get() == this) g_nameDialog = GumpHandle{};
    // Closed with its owner, or in a teardown of every window: nobody is answered.
    if ((parent && parent->IsClosed()) || CGumpManager::Quiet()) return;
    const char16_t* first = firstInput ? firstInput->GetText() : u"";
    if (owned_) {
        ChatControl* owner = ChatControl::AsChatControl(parent);
        if (!owner) return;
        if (cancelled)
            owner->OnDialogCancelled(this);
        else
            owner->OnDialogAccepted(this, first, secondInput ? secret_.c_str() : nullptr);
        return;
    }
    // Without an owner the first input is the chat name; a builder result of 0 bytes is not sent.
    if (cancelled || !g_clientSock) return;
    uint8_t message[64];
    const size_t n = BuildChatOpen(message, sizeof message, first);
    if (n) g_clientSock->sendPacket(message, n);
}
