// The rows of the messenger's lists: MessageRowBox (one mail: sender, subject, date),
// MessageCaptionBox (the caption line of one group of the mailbox) and AddressRowBox (one
// address-book entry). Each is a chat control with text boxes as children; the list makes them
// for the visible lines only, anew at every rebuild. A row knows the record it shows by its table
// index at build time and by its message id, and hands clicks to its list. Main thread only.
#pragma once
#include <cstdint>
#include <string_view>

#include "controls/chat_control.h"
#include "core/gfx/geometry.h"

class HTMLBox;
class MessageListBox;
class AddressListBox;

namespace RowFlag {
constexpr int32_t kRead = 0x01B7, kUnread = 0x11B7;  // frameless one-line read-only plain text, fitted
}

constexpr int32_t kMessageRowHeight = 18;

class MessageRowBox : public ChatControl {
  public:
    MessageRowBox(MessageListBox* list, int32_t index, int32_t id, std::u16string_view sender,
                  std::u16string_view subject, std::u16string_view date, int32_t isRead);
    ~MessageRowBox() override;
    void SetRect(const Rect& rect, int32_t senderX, int32_t subjectX, int32_t dateX);

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override { ForwardLButtonUp(px, py); }
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void OnKey(uint32_t key) override { (void)key; }

    int32_t index = -1;
    int32_t id = -1;
    HTMLBox* boxes[3] = {};
    Rect rect;
    int32_t columns[3] = {};
    uint8_t selected = 0;

  private:
    MessageListBox* list_;
};

class MessageCaptionBox : public ChatControl {
  public:
    MessageCaptionBox(MessageListBox* list, int32_t index, int32_t id, std::u16string_view text, int32_t allRead);
    ~MessageCaptionBox() override;
    void SetRect(const Rect& rect);

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override { ForwardLButtonUp(px, py); }
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void OnKey(uint32_t key) override { (void)key; }

    int32_t index = -1;  // the group's first record
    int32_t id = -1;
    HTMLBox* box = nullptr;
    Rect rect;
    uint8_t isOpenGroup = 0;

  private:
    MessageListBox* list_;
};

class AddressRowBox : public ChatControl {
  public:
    AddressRowBox(AddressListBox* list, int32_t index, std::u16string_view text);
    ~AddressRowBox() override;
    void SetRect(const Rect& rect);

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override { ForwardLButtonUp(px, py); }
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void OnKey(uint32_t key) override { (void)key; }

    int32_t index = -1;
    HTMLBox* box = nullptr;
    Rect rect;
    uint8_t selected = 0;

  private:
    AddressListBox* list_;
};
