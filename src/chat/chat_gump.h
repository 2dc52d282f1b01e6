// The conference chat window: a header row (the conference line with its drop-down of
// conferences, the command line with its drop-down of commands), the chat log, the input box
// below it and the user list on the right, all built from the chat controls. At most one window
// is live: Singles().chat holds the newest one and is cleared when it closes; the chat messages,
// the macro and the desktop reach it through there. Its prompt dialog is chat_dialog.h.
//
// The window closes deferred, and its children may be freed before it: what must happen while
// the children live (the leave command, forgetting the live handle) runs once in OnClose.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chat/chat_art.h"
#include "controls/chat_control.h"
#include "gumps/gump.h"
#include "world/gump_handle.h"

class CButtonGump;
class ChatTextBox;


// The default split: a 200-pixel user list and a 120-pixel input area; the log keeps at least
// a 34-pixel column and the input divider never rises above 90.
constexpr int32_t kChatUserListWidth = 200, kChatInputHeight = 120;
constexpr int32_t kChatMinLogColumn = 34, kChatMinInputTop = 90;
constexpr int32_t kChatDefaultWidth = 640, kChatDefaultHeight = 480;
constexpr size_t kChatCommandCount = 10;

class ChatGump : public ChatControl {
  public:
    // Box ids the boxes report their scroll range with.
    enum BoxId : int32_t { kConferenceLine = 0, kCommandLine = 1, kLog = 2, kInput = 3, kUserList = 4 };

    ChatGump(int32_t x, int32_t y, int32_t width, int32_t height, const char16_t* ownName);
    ~ChatGump() override;

    // The live window, or null.
    static ChatGump* Live();

    CGump* GetGumpAt(int32_t px, int32_t py, CGump* excluded) override;
    void SaveUnder(const Rect& dirty) override;
    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t px, int32_t py) override;
    void HandleLButtonDown(int32_t px, int32_t py) override;
    void HandleLButtonUp(int32_t px, int32_t py) override;
    void HandleMouseDrag(int32_t px, int32_t py) override;
    void HandleMouseIdle() override;
    // userData 1 (the pane grip's outline): w x h is the log pane's new size.
    void Resize(int32_t w, int32_t h, int32_t userData) override;
    void OnKey(uint32_t key) override;
    void OnCommand(int32_t value) override;
    bool IsChatGump() override { return true; }
    void OnClose() override;

    void OnChildNotify(const char16_t* text, CGump* child) override;
    void OnContentRangeChanged(int32_t position, int32_t range, int32_t boxId) override;
    int32_t OnTextEntered(const char16_t* text, CGump* child) override;
    void OnScrollTo(int32_t position, int32_t range, ChatScrollBar* bar) override;
    void OnScrollStep(int32_t down, ChatScrollBar* bar) override;
    void OnDialogAccepted(CGump* dialog, const char16_t* first, const char16_t* second) override;
    void OnFocusLost() override;

    // A line of the log in the colours of its kind; [start, end] in the name colour.
    void AddLine(const char16_t* text, int32_t kind, int32_t start, int32_t end, const char* language);
    void AddConference(const std::u16string& name, bool hasPassword);
    void RemoveConference(const std::u16string& name);
    void OnMenuClosed(CGump* menu) override;
    // The new-message mark on a minimised window (message 39).
    void Alert();
    void SetOwnName(const std::u16string& name) { ownName = name; }

    void BuildCommandMenu();
    void LayoutBorders();
    void LayoutControls();
    // The split positions: the log pane's width and the input divider's height.
    int32_t GetMinPaneWidth() const;
    int32_t GetMinPaneHeight() const;

    struct Entry {
        std::u16string name, templ;
    };

    CButtonGump* minimiseButton = nullptr;
    CButtonGump* windowGrip = nullptr;
    CButtonGump* paneGrip = nullptr;
    CButtonGump* closeButton = nullptr;
    CButtonGump* conferenceArrow = nullptr;
    CButtonGump* commandArrow = nullptr;
    ChatTextBox* conferenceLine = nullptr;
    ChatTextBox* commandLine = nullptr;
    ChatTextBox* input = nullptr;
    ChatTextBox* userList = nullptr;
    ChatTextBox* log = nullptr;
    ChatScrollBar* logBar = nullptr;
    ChatScrollBar* userBar = nullptr;
    std::array<ChatBorder*, 9> borders{};
    GumpHandle conferenceMenu, commandMenu;
    int32_t inputHeight = kChatInputHeight;
    int32_t userListWidth = kChatUserListWidth;
    bool dragging = false;
    int32_t clickState = 0;
    uint32_t clickTime = 0;
    bool longPress = false;
    int32_t pressX = 0, pressY = 0;
    std::vector<Entry> conferences;
    std::array<Entry, kChatCommandCount> commands;
    std::u16string ownName;
    bool alerted = false;

  private:
    void FocusInput();
    void DrawMinimisedPicture(int32_t art);
    void OpenMenu(bool conference);
    bool closed_ = false;
};

// The translation of a chat line arrives for the window of that handle id; a window that is
// gone by then gets nothing.
void OnChatTranslated(void* userData, uint32_t windowId, const char16_t* prefix, const char16_t* text);
// Asks for a translation of a line in another language for the live window's log; false when
// nothing was asked (the line is then shown as it is). line, kind, from and to are the line as
// it shows untranslated: so it shows when no translation comes in time.
bool RequestChatTranslation(ChatGump& window, const char* language, const char16_t* prefix, const char16_t* text,
                            const std::u16string& line, int32_t kind, int32_t from, int32_t to);
// The two switches: every incoming user line, and a log line on a click (the translation link's,
// which speech reads too and the options screen sets).
bool& ChatTranslateAutomatic();
bool& ChatTranslateOnClick();
