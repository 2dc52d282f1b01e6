// The common base of the messenger windows (web page, mailbox, address book and picker, compose,
// new message, read, the two message boxes and the description editor): a frame tiled from gump
// art 2600-2608, a title, a word-wrapped header text, the mail header lines, a row of frame buttons
// chosen by kind and placed by a placement code, one content area (a text box or a list), the
// recipient and subject edit lines, a labelled toggle, a minimum size, the minimised mail icon
// (4000 while unread mail waits, else 4001, chosen at every draw) and dragging.
//
// Two operations beyond the chat family: OnDialogResult, through which a message box owned by the
// window hands back its answer, and UpdateFrameButtons, run at the start of every draw to enable
// or disable buttons by state. Main thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/chat_control.h"
#include "html/html_frame.h"

class CButtonGump;
class HTMLBox;
class MessageListBox;
class AddressListBox;

namespace MessengerArt {
constexpr int32_t kFrame = 2600;  // 2600-2608: the nine tiles of a window
constexpr int32_t kUnreadIcon = 4000, kIcon = 4001;
constexpr int32_t kToggleOff = 211, kToggleOn = 210;
constexpr int32_t kEditLineArt = 2700;  // an edit line is 2 x its height + 18 high
constexpr int32_t kRestoreSound = 81;
}  // namespace MessengerArt

// Frame-button kinds; 3 to 13 send their own number to the window's OnCommand.
namespace FrameButton {
constexpr int32_t kGrip = 0, kMinimise = 1, kClose = 2, kOk = 3, kCancel = 4, kBack = 5, kSend = 6, kReply = 7,
                  kDelete = 8, kDeleteCard = 9, kForward = 10, kEditDescription = 11, kNewMessage = 12,
                  kAddressBook = 13, kQuoteToggle = 14;
constexpr int32_t kCount = 15;
}  // namespace FrameButton

constexpr size_t kHTMLGumpTextUnits = 255;  // every text field keeps 256 units with its end

class HTMLGump : public ChatControl {
  public:
    // An empty window linked under parent (top level when null); the derived constructor does
    // the rest of the set-up and ends with Finish.
    explicit HTMLGump(CGump* parent = nullptr);
    ~HTMLGump() override;

    void AddFrameButton(int32_t kind, int32_t placement);
    // Width or height of 0 or less keeps the current one; both are raised to the minimum.
    void Resize(int32_t w, int32_t h);
    void DrawHeader();
    void LayoutContent();

    // A message box owned by the window was answered; true lets the box close.
    virtual bool OnDialogResult(int32_t purpose, const char16_t* text, int32_t index) {
        return (void)purpose, (void)text, (void)index, true;
    }
    virtual void UpdateFrameButtons() {}

    // ---- the gump's operations ----
    CGump* GetGumpAt(int32_t px, int32_t py, CGump* excluded) override;
    void SaveUnder(const Rect& dirty) override;
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    void Resize(int32_t w, int32_t h, int32_t userData) override { (void)userData, Resize(w, h); }
    void OnKey(uint32_t key) override;
    bool IsHTMLGump() override { return true; }
    int32_t OnTextEntered(const char16_t* text, CGump* child) override { return (void)text, (void)child, 1; }
    void OnChildNotify(const char16_t* text, CGump* child) override { (void)text, (void)child; }

    // Where a button of the kind sits now (its x, y), for tests and the layouts.
    CButtonGump* Button(int32_t kind) const;
    void EnableButton(int32_t kind, bool enabled);

    // Texts are cut to 255 units.
    static std::u16string Cut(std::u16string_view text, size_t units = kHTMLGumpTextUnits);

    std::array<CButtonGump*, FrameButton::kCount> buttons{};
    std::array<int32_t, FrameButton::kCount> placements{};
    uint8_t centreTitle = 0;
    uint8_t singleLineContent = 0;
    std::u16string title, headerText;
    uint8_t showTo = 0, showFrom = 0, showDate = 0, showSubject = 0;
    std::u16string toText, fromText, dateText, subjectText;
    std::u16string toggleLabel;
    AddressListBox* addressList = nullptr;
    MessageListBox* messageList = nullptr;
    HTMLBox* toBox = nullptr;
    HTMLBox* subjectBox = nullptr;
    HTMLBox* contentBox = nullptr;
    int32_t minWidth = 320, minHeight = 160;
    int32_t mouseDown = 0;
    int32_t clickState = 0;
    uint32_t pressTick = 0;
    int32_t dragged = 0;
    int32_t spare = 0;

  protected:
    // The common set-up steps: position, the minimised picture (4001), and after the derived
    // class's title, lines, content and buttons: the size clamped, header, layout.
    void Place(int32_t px, int32_t py);
    void Finish(int32_t w, int32_t h);

  private:
    void PlaceButton(int32_t kind);
    int32_t pressX_ = 0, pressY_ = 0;
};

// Every messenger window opened and closed through the same few places.
namespace MessengerWindows {
struct LiveSlots {
    GumpHandle compose, reader, addressBook, picker;
};
LiveSlots& Live();
// The live compose window (a ComposeMessageGump or a NewMessageGump), the read window, the address
// book and the picker; null when none is open. The mailbox and the web page window are the gump
// manager's one-of-a-kind handles.
HTMLGump* Compose();
HTMLGump* Reader();
HTMLGump* AddressBook();
HTMLGump* Picker();
HTMLGump* Mailbox();
HTMLGump* WebPage();
}  // namespace MessengerWindows
