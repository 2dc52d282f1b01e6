// The drop-down list of the chat window: four borders, a list-mode text box and a scroll bar, with
// no frame of its own (it draws and hit-tests only its children). A click on an item reaches the
// owner as OnChildNotify (item text, menu); a right-button release on the menu closes it, and a
// closing menu tells its owner OnMenuClosed once, while its children still live.
#pragma once
#include <cstdint>

#include "controls/chat_control.h"

class ChatTextBox;

// An item: the text shown and the owner's own value for it.
struct ChatMenuItem {
    const char16_t* text = nullptr;
    const char16_t* value = nullptr;
};

class ChatMenu : public ChatControl {
  public:
    static constexpr int32_t kMaxShownItems = 11;
    static constexpr int32_t kListLines = 2048;
    static constexpr int32_t kRowHeight = 18;

    // Sized for the items within the owner (less the header's room), laid out, linked to the owner;
    // the owner places it. Items without text are left out.
    ChatMenu(CGump* owner, const ChatMenuItem* items, int32_t count, int32_t background);
    ~ChatMenu() override;

    // The size for items, at most the owner's width and maxHeight high.
    static Size ComputeSize(const ChatMenuItem* items, int32_t count, int32_t ownerWidth, int32_t maxHeight);
    // The owner was resized: the menu shrinks to fit it and is laid out again when it had to.
    void FitToOwner();
    // The borders, scroll bar and list for the menu's width and height; the list back at its top.
    void Layout();

    void Draw(const Rect& dirty) override { DrawChildren(dirty); }
    bool HitTest(int32_t px, int32_t py) override { return HitTestChildren(px, py); }
    void HandleLButtonDown(int32_t px, int32_t py) override { ForwardLButtonDown(px, py); }
    void HandleLButtonUp(int32_t px, int32_t py) override { ForwardLButtonUp(px, py); }
    void HandleRButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override { ForwardMouseDrag(px, py); }
    void HandleMouseIdle() override { ForwardMouseIdle(); }
    void OnContentRangeChanged(int32_t position, int32_t range, int32_t boxId) override;
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) override;
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override;
    void OnClose() override;

    ChatBorder* topBorder = nullptr;
    ChatBorder* bottomBorder = nullptr;
    ChatBorder* leftBorder = nullptr;
    ChatBorder* rightBorder = nullptr;
    ChatTextBox* list = nullptr;
    ChatScrollBar* scrollBar = nullptr;
};
