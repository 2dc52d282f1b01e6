// The GM chat window: a one-to-one chat with a game master, carried by the messenger link instead
// of the game connection. It announces itself to the messenger when made (command 10), sends every
// line the player enters (12), shows the lines the messenger delivers (AddMessage) and says goodbye
// once when it closes (11). Its shape follows the conference chat window without user list, menus
// or command line, built from GM variants of the chat controls. At most one lives:
// Singles().gmChat. The messenger module makes it (MessengerWindowHooks::MakeGMChat).
//
// The GM parts answer IsGMChatPart and, like every chat control, IsChatControl: the focus manager
// then tells the input box that the focus left (its caret goes), and the parts' notifications
// reach the window.
#pragma once
#include <cstdint>
#include <string>

#include "chat/chat_text_box.h"
#include "controls/chat_control.h"

class CButtonGump;

namespace GMChat {
constexpr int32_t kMinimisedArt = 2642;
constexpr int32_t kMinimiseUp = 2710, kMinimiseDown = 2711, kGrip = 2703, kCloseUp = 2708, kCloseDown = 2709;
constexpr int32_t kTitlePieceArt = 256;
constexpr int32_t kInputAreaHeight = 120, kMinLogBottom = 90;
constexpr int32_t kLogLines = 256, kInputLines = 12;
constexpr size_t kMaxNameUnits = 255;
constexpr size_t kMaxLineUnits = 32000;  // the line sent, command text included
constexpr int32_t kJoin = 10, kEnd = 11, kSay = 12;
constexpr int32_t kTitleBoxId = 0, kLogBoxId = 1, kInputBoxId = 2;
inline constexpr char16_t kTitle[] = u"MORAVEL GM CHAT";
inline constexpr char16_t kWelcome[] = u"Welcome to Moravel GM chat!";
}  // namespace GMChat

class GMChatBorder : public ChatBorder {
  public:
    explicit GMChatBorder(CGump* parent) : ChatBorder(parent) { debugName = "GMChatBorder"; }
    bool IsGMChatPart() override { return true; }
};

// Measures and draws with compact glyph spacing off whatever ChatAntiAlias says: every way into a
// GM box (its window's operations, the keys and the focus loss that reach the box itself) holds a
// GMChatSpacing scope.
class GMChatTextBox : public ChatTextBox {
  public:
    GMChatTextBox(CGump* parent, int32_t wrap, int32_t listMode, int32_t maxLines, int32_t id, int32_t background);
    bool IsGMChatPart() override { return true; }
    void OnKey(uint32_t key) override;
    void OnFocusLost() override;
    // The box's own measuring and drawing, as called on a GM box.
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
    void Render();
    int32_t GetTextWidth();
};

// While it lives, ChatAntiAlias reads as off (the text boxes' font selection reads it).
class GMChatSpacing {
  public:
    GMChatSpacing();
    ~GMChatSpacing();
    GMChatSpacing(const GMChatSpacing&) = delete;
    GMChatSpacing& operator=(const GMChatSpacing&) = delete;

  private:
    bool was_;
};

// Two pixels wider than the track art; the track is tiled from x 0, so its two rightmost columns
// stay 0.
class GMChatScrollBar : public ChatScrollBar {
  public:
    explicit GMChatScrollBar(CGump* parent) : ChatScrollBar(parent) { debugName = "GMChatScrollBar"; }
    bool IsGMChatPart() override { return true; }
    void SetRect(int32_t x, int32_t y, int32_t height);
};

class GMChatGump : public ChatControl {
  public:
    // Links itself at the top level, takes Singles().gmChat and sends the join (command 10).
    GMChatGump(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t gmId, const char16_t* gmName);
    ~GMChatGump() override;

    // A delivered line, coloured by its kind as conference lines are (0: ChatColorText).
    void AddMessage(const char16_t* text, int32_t kind, int32_t rangeStart, int32_t rangeEnd, const char* language);

    CGump* GetGumpAt(int32_t px, int32_t py, CGump* excluded) override;
    void SaveUnder(const Rect& dirty) override;
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    void Resize(int32_t w, int32_t h, int32_t userData) override;
    void OnKey(uint32_t key) override;
    void OnCommand(int32_t value) override { (void)value; }
    bool IsGMChatGump() override { return true; }
    bool IsGMChatPart() override { return true; }
    // The end (command 11) goes here, once, while the children still live.
    void OnClose() override;

    void OnChildNotify(const char16_t* text, CGump* child) override;
    int32_t OnTextEntered(const char16_t* text, CGump* child) override;
    void OnFocusLost() override;
    // The log's scroll bar works as the conference window's does.
    void OnContentRangeChanged(int32_t position, int32_t range, int32_t boxId) override;
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) override;
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override;

    void LayoutBorders();
    void LayoutControls();
    int32_t LogBottom() const;  // sy

    CButtonGump* minimiseButton = nullptr;
    CButtonGump* grip = nullptr;
    CButtonGump* closeButton = nullptr;
    GMChatTextBox* title = nullptr;
    GMChatTextBox* input = nullptr;
    GMChatTextBox* log = nullptr;
    GMChatScrollBar* scrollBar = nullptr;
    GMChatBorder* top = nullptr;
    GMChatBorder* bottom = nullptr;
    GMChatBorder* headerDivider = nullptr;
    GMChatBorder* inputDivider = nullptr;
    GMChatBorder* left = nullptr;
    GMChatBorder* right = nullptr;
    GMChatBorder* titlePiece = nullptr;
    int32_t inputHeight = GMChat::kInputAreaHeight;
    uint32_t gmId = 0;
    std::u16string gmName;
    uint8_t dragging = 0;
    int32_t clickState = 0;
    uint32_t clickTime = 0;
    uint8_t longPress = 0;
    uint8_t alerted = 0;
    int32_t pressX = 0, pressY = 0;

  private:
    std::u16string IdAndName() const;
    bool ended_ = false;
};
