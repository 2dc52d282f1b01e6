// The client's one top-level window: its creation and title, the window procedure that turns
// the video layer's events into calls of the mouse manager, the keyboard path, the macro player
// and the war-mode request, the size rules that keep the frame buffer in step with the window,
// the system cursor over the picture, and the switch between window and full screen.
//
// Main thread only, except GetLastMousePosition (any thread: the cursor timer reads it).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/keyboard.h"

constexpr const char* kMainWindowClass = "Moravel";
// Held while the main window exists: a second client sees that "a window of the class exists".
constexpr const char* kMainWindowLockName = "window-Moravel";
// The commands of the accelerator table: Alt+Enter and Ctrl+Shift+F.
constexpr uint32_t kCmdToggleFullScreen = 40089;
constexpr uint32_t kCmdToggleFootsteps = 40143;
// A focused control receives these keys as kFocusKeyBase + virtual key.
constexpr uint32_t kFocusKeyBase = 0xE000;
constexpr size_t kMaxTitleBytes = 500;

enum class WindowMessageKind {
    Create,
    Destroy,
    Close,
    Size,  // x, y: the new client size
    Activate,  // wParam 1 activated, 0 deactivated
    Paint,
    MouseMove,  // only for the cursor check that precedes every message
    KeyDown,
    SysKeyDown,
    KeyUp,
    SysKeyUp,
    Char,  // wParam: the Windows-1252 code
    Command,  // wParam: the command id
    LButtonDown,
    LButtonUp,
    RButtonDown,
    RButtonUp,
    Quit,  // wParam: the exit code
};

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::Paint;
    uint32_t wParam = 0;
    int32_t x = 0, y = 0;
    platform::KeyEvent key;
};
inline WindowMessage MakeMessage(WindowMessageKind kind, uint32_t wParam = 0, int32_t x = 0, int32_t y = 0) {
    WindowMessage m;
    m.kind = kind;
    m.wParam = wParam;
    m.x = x;
    m.y = y;
    return m;
}

// What holds the keyboard focus, as the key and paste paths need to know it.
enum class FocusKind { None, InputLine, OtherControl };

// The calls the window procedure makes into the subsystems above it. An empty one does the least
// (nothing, or "not used"); the program's entry installs the real ones as the subsystems exist.
struct MainWindowCalls {
    std::function<void()> startCursorTimer;  // creation with MouseThread on
    std::function<void()> saveDesktop;  // CGumpManager::SaveDesktop, on destroy
    std::function<void()> saveConfigOptions;  // SaveConfigOptions, after a mode switch
    // GraphicManager::getGameplayWindowPixelWidth/Height; empty: GamePlayWindowSize as read.
    std::function<void(int32_t* width, int32_t* height)> gameViewSize;
    std::function<bool()> isTargeting;  // targeting on
    std::function<void(int kind)> setCursorKind;  // MouseManager::SetCursorKind
    std::function<bool()> isWarModeOn;  // last unanswered request, else the player's flag
    std::function<void(int mode)> requestWarMode;  // RequestWarMode: 1 war, 0 peace, -1 toggle
    // The focused key-capture field takes the key (true: done).
    std::function<bool(uint32_t virtualKey, uint32_t keyData)> offerToKeyCaptureField;
    // The index of the macro bound to this key and modifiers, or -1.
    std::function<int(uint32_t virtualKey, bool ctrl, bool alt, bool shift)> findMacro;
    std::function<void(int index)> playMacro;
    std::function<FocusKind()> focusKind;
    std::function<void(uint32_t code)> sendKeyToFocus;  // the focused control's OnKey
    std::function<bool(uint32_t virtualKey, uint32_t keyData)> inputWindowKeyDown;  // CInputWindow::OnKeyDown
    std::function<void(uint32_t code)> handleKeyCommand;  // HandleKeyCommand
    std::function<void(int32_t x, int32_t y)> lButtonDown, lButtonUp, rButtonDown, rButtonUp;  // MouseManager
};
MainWindowCalls& MainWindowCallPoints();

// The flags of the window procedure. applicationActive and suppressQuit are also set by the
// program's entry before the window exists; introPlaying by the intro movie.
struct MainWindowFlags {
    bool systemCursorShown = true;
    bool applicationActive = false;
    bool suppressQuit = false;
    bool introPlaying = false;
    bool closing = false;  // the quit was posted; a lost connection is no longer reported
};
MainWindowFlags& MainWindowState();

bool CreateMainWindow();
bool MainWindowExists();
// The window procedure; returns the message's result (0 where the messages say so).
intptr_t MainWndProc(const WindowMessage& msg);
// Queue a message for the main loop (PostMessage).
void PostWindowMessage(const WindowMessage& msg);
// Take ONE pending message (the video layer's events become messages here; a SIGINT/SIGTERM
// becomes the window's close), translate accelerators, then dispatch the same message. False
// when nothing is pending. On the quit message *quit is set with its exit code.
bool PeekAndDispatchMessage(bool* quit, int* exitCode);
// Block until an event arrives or the time passes.
void WaitForMessage(uint32_t timeoutMs);

int GetDesktopBitsPerPixel();
void GetScreenSize(int32_t* width, int32_t* height);

void SetMainWindowTitle(const char* text);
std::string GetMainWindowTitle();
void PostToggleFullScreen();
void EnterFullScreen();
void LeaveFullScreen();
void EnsureWindowed();
void SetFullScreen(bool on);
void SetMainWindowRect(int32_t x, int32_t y, int32_t clientWidth, int32_t clientHeight);
void GetMainWindowPos(int32_t* x, int32_t* y);
void PasteClipboardText();
void ResetCursor(int kind);
// Show or hide the system cursor and keep the window procedure's flag in step (start-up hides it
// once the window exists; the window procedure then follows the mouse).
void SetSystemCursorShown(bool shown);
void ShowErrorBox(const char* text, const char* caption, bool exitFlag);

// The last mouse position in client coordinates, written by the event pump; any thread.
void GetLastMousePosition(int32_t* x, int32_t* y);

// The client size a window may have: with resizing allowed at least the game view, each side
// raised to a multiple of 4, at most the largest multiple of 4 the screen allows; otherwise the
// game view itself.
struct ClientSizeRule {
    int32_t gameViewWidth = 640, gameViewHeight = 480;
    int32_t maxClientWidth = 0, maxClientHeight = 0;
    bool allowResize = true;
};
void ApplyClientSizeRule(const ClientSizeRule& rule, int32_t* width, int32_t* height);
// The game view's size (see MainWindowCalls::gameViewSize).
void GetGameViewSize(int32_t* width, int32_t* height);

// For tests: destroy the window without messages and forget all state and calls.
void ResetMainWindowForTest();
