// The popup help window: a server's help text for a world object (0xB7) in a small framed,
// scrollable window that can be dragged. At most one is open (Singles().helpText); the mouse
// manager closes it when the mouse leaves it unless popup help is sticky, and a sticky window opens
// where the last one was dragged to (Desktop().popupHelp, kept in the desktop file).
#pragma once
#include <cstdint>
#include <string>

#include "controls/chat_control.h"
#include "net/popup_help_sink.h"

class ChatTextBox;

class PopupHelpGump : public ChatControl {
  public:
    static constexpr int32_t kWidth = 160, kHeight = 100;

    // The window at (x, y) of w x h with text in the popup-help colour, linked at the top level;
    // sticky: then moved to the remembered position.
    PopupHelpGump(int32_t x, int32_t y, int32_t w, int32_t h, const char16_t* text);
    ~PopupHelpGump() override;

    void Draw(const Rect& dirty) override { DrawChildren(dirty); }
    bool HitTest(int32_t px, int32_t py) override { return HitTestChildren(px, py); }
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override { ForwardMouseIdle(); }

    // The text shown.
    std::u16string Text() const;

    void OnContentRangeChanged(int32_t position, int32_t range, int32_t boxId) override;
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) override;
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override;

    ChatTextBox* textBox = nullptr;
    ChatScrollBar* scrollBar = nullptr;
    ChatBorder* top = nullptr;
    ChatBorder* bottom = nullptr;
    ChatBorder* left = nullptr;
    ChatBorder* right = nullptr;
    uint8_t dragging = 0;
    int32_t dragX = 0, dragY = 0;
};

// The sink the client installs for 0xB7: a persistent window that is open keeps its text; any
// other open window is replaced by a new one at the mouse, centred on it unless sticky.
class PopupHelpWindowSink : public PopupHelpSink {
  public:
    void OpenPopupHelp(const PopupHelpRecord& help) override;
};
// Installs the sink above (once at start-up).
void InstallPopupHelpWindow();
