// The two lists of the messenger windows. MessageListBox is the mailbox: the mail table cut into
// groups by correspondent, one caption line per group, the rows of the open group (the one that
// holds the selection) under its caption, with the status line on top. AddressListBox is the
// address list of the address book and the picker.
//
// Selections are held by key, not by table position, because the tables are replaced whole by every
// list the messenger sends: the mailbox holds the message ids of its anchor and end, the address
// list the address and name of its entry. Each is looked up when used; a record that has gone
// clears the selection. Rows exist only for the visible lines (18 pixels each). Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "controls/chat_control.h"
#include "core/gfx/geometry.h"
#include "html/html_frame.h"

class MessageRowBox;
class MessageCaptionBox;
class AddressRowBox;

namespace MessageListText {
inline constexpr char16_t kNotAvailable[] = u"Moravel Messenger not available";
inline constexpr char16_t kWaiting[] = u"Waiting for messages...";
inline constexpr char16_t kProcessing[] = u"Processing...";
inline constexpr char16_t kNoMessages[] = u"You have no messages.";
constexpr uint16_t kNotAvailableColour = 0x3C00, kGreyColour = 0x3DEF, kTextColour = 1;
constexpr uint32_t kStatusStyle = 4, kCaptionStyle = 36, kColumnStyle = 2;
}  // namespace MessageListText

constexpr size_t kListRowCapacity = 500;

class MessageListBox : public ChatControl {
  public:
    MessageListBox(CGump* window, int32_t value);
    ~MessageListBox() override;

    // -1 for a column takes the default.
    void SetRect(const Rect& rect, int32_t senderX, int32_t subjectX, int32_t dateX);
    void Refresh();
    void BuildRows();

    // The selection as table indices now (-1: none); a selection whose record has gone is cleared.
    int32_t AnchorIndex();
    int32_t EndIndex();
    // Both ends by table index (-1 clears); stored as message ids.
    void Select(int32_t anchorIndex, int32_t endIndex);
    void ClearSelection() { anchorId = endId = -1; }

    // A row was pressed: the selection rules of a click (shift: extend).
    void RowClicked(int32_t index, bool shift);
    void CaptionClicked(int32_t index, bool isOpen);

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void OnKey(uint32_t key) override;
    bool IsMessengerBox() override { return true; }
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) override;
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override;

    int32_t value = 0;
    std::vector<CGump*> captionsAbove, openRows, captionsBelow;
    int32_t anchorId = -1, endId = -1;  // message ids
    Rect inner;
    int32_t senderX = 0, subjectX = 0, dateX = 0;
    int32_t contentHeight = 1;
    int32_t scrollY = 0;
    FrameArts frameArt{};
    ChatScrollBar* scrollBar = nullptr;

  private:
    void DeleteRows();
    int32_t IndexOfId(int32_t id) const;
};

class AddressListBox : public ChatControl {
  public:
    AddressListBox(CGump* window, int32_t value, int32_t mode);
    ~AddressListBox() override;

    void SetRect(const Rect& rect);
    void Redraw();
    void Refresh();

    // The selected entry as a table index now, -1 when none or when it has gone (then cleared).
    int32_t SelectedIndex();
    void Select(int32_t index);

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void OnKey(uint32_t key) override;
    bool IsMessengerBox() override { return true; }
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) override;
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override;

    int32_t value = 0;
    std::vector<CGump*> rows;
    // The selected entry's key; selectedValid false: none.
    bool selectedValid = false;
    std::u16string selectedAddress, selectedName;
    int32_t mode = 0;
    Rect inner;
    int32_t contentHeight = 1;
    int32_t scrollY = 0;
    FrameArts frameArt{};
    ChatScrollBar* scrollBar = nullptr;

  private:
    void DeleteRows();
};

// The text of one address entry in a list or a TO line: the name, then " (" description ")" when
// the description is shown (not empty and its first unit above 5).
std::u16string AddressDisplayText(std::u16string_view name, std::u16string_view description);

// ---- the rows ----
// The rows of the messenger's lists: MessageRowBox (one mail: sender, subject, date),
// MessageCaptionBox (the caption line of one group of the mailbox) and AddressRowBox (one
// address-book entry). Each is a chat control with text boxes as children; the list makes them
// for the visible lines only, anew at every rebuild (a caption unchanged since the last build
// copies its picture from the old one instead of laying its text out again). A row knows the
// record it shows by its table index at build time and by its message id, and hands clicks to
// its list. Main thread only.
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
    // drawn: the caption of the last build with this text and colour, whose picture is taken when
    // the size is the same.
    void SetRect(const Rect& rect, const MessageCaptionBox* drawn = nullptr);

    void Draw(const Rect& dirty) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override { ForwardLButtonUp(px, py); }
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void OnKey(uint32_t key) override { (void)key; }

    int32_t index = -1;  // the group's first record
    int32_t id = -1;
    std::u16string text;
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
