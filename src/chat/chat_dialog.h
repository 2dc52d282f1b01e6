// The chat's small prompt dialog: a title, a prompt with an input box, optionally a second
// prompt and input (the join dialog's password, shown as "*" per unit), OK and cancel. It asks
// for the chat name (no owner: the answer is sent as ChatOpen), a conference to join or make,
// and a menu command's argument (the owner, a chat window, hears the answer).
//
// The answer goes out once, from OnClose while the inputs still live; a dialog closed because
// its owner closed answers nothing.
#pragma once
#include <array>
#include <cstdint>

#include "controls/chat_control.h"
#include "world/gump_handle.h"

class CButtonGump;
class ChatTextBox;

constexpr int32_t kChatDialogWidth = 200;
// The dialog's fixed text colours.
constexpr int32_t kChatDialogTitleColor = 0x7c1f, kChatDialogPromptColor = 0x7fe0, kChatDialogInputColor = 0x7fff;

class ChatDialog : public ChatControl {
  public:
    // owner null: centred on a 640 x 480 screen at the top level; else centred on the owner, as
    // its child. secondPrompt null: one input only.
    ChatDialog(CGump* owner, int32_t purpose, const char16_t* title, const char16_t* prompt,
               const char16_t* secondPrompt);
    ~ChatDialog() override;

    // The open chat-name dialog (purpose -1 without an owner), or null.
    static ChatDialog* OpenNameDialog();
    // The newest chat dialog still open, or null.
    static ChatDialog* Newest();

    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    void OnKey(uint32_t key) override;
    void OnCommand(int32_t value) override;
    int32_t OnTextEntered(const char16_t* text, CGump* child) override;
    void OnFocusLost() override;
    void OnClose() override;

    void SetHeight(int32_t h);
    void Layout();
    // The second input's real text (its box shows one "*" per unit).
    const std::u16string& secret() const { return secret_; }

    int32_t purpose = -1;
    bool cancelled = true;
    bool pressed = false;
    ChatTextBox* titleBox = nullptr;
    ChatTextBox* promptBox = nullptr;
    ChatTextBox* firstInput = nullptr;
    ChatTextBox* secondPromptBox = nullptr;
    ChatTextBox* secondInput = nullptr;
    ChatTextBox* focused = nullptr;
    std::array<ChatBorder*, 7> borders{};
    CButtonGump* cancelButton = nullptr;
    CButtonGump* okButton = nullptr;

  private:
    bool owned_ = false;
    bool answered_ = false;
    int32_t titleHeight_ = 18;
    std::u16string secret_;
};
