// The client's one top-level window: its creation, title and icon, the event pump that turns the
// video layer's events into window messages, the size rules that keep the frame buffer in step
// with the window, the system cursor over the picture, and the switch between window and full
// screen. What the game does with keys, characters and clicks is the installed sink's business.
//
// Main thread only, except GetLastMousePosition (any thread: the cursor timer reads it).
#pragma once
#include <cstdint>
#include <string>

#include "core/gfx/geometry.h"
#include "platform/keyboard.h"
#include "platform/socket_watch.h"

constexpr const char* kMainWindowClass = "Moravel";
// Held while the main window exists: a second client sees that "a window of the class exists".
constexpr const char* kMainWindowLockName = "window-Moravel";
// The commands of the accelerator table: Alt+Enter and Ctrl+Shift+F.
constexpr uint32_t kCmdToggleFullScreen = 40089;
constexpr uint32_t kCmdToggleFootsteps = 40143;
// The music and sound toggles: commands no key sends; the routing above core acts on them.
constexpr uint32_t kCmdToggleMusic = 40073;
constexpr uint32_t kCmdToggleSound = 40074;
// A focused control receives these keys as kFocusKeyBase + virtual key.
constexpr uint32_t kFocusKeyBase = 0xE000;
constexpr size_t kMaxTitleBytes = 500;

enum class WindowMessageKind {
    Create,
    Destroy,  // wParam: the exit code of the quit that follows
    Close,  // wParam: the exit code the program then ends with (0 for a normal close)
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
    DisplayChanged,  // after a switch between window and full screen; wParam 1 full screen
    MciNotify,  // a song's sequencer notified: wParam its device id, x 1 when the song ended
    Restore,  // the window menu's restore command (the video layer's restored window)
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

// Where the window hands the game's share of its messages: keys, characters, buttons,
// activation, the destroy and the display switch. The routing of these (key path, war mode,
// macros, focus, paste, accelerators) lives above core; the program's entry installs the one sink
// at start-up. Without a sink those messages get default handling only.
class WindowMessageSink {
  public:
    virtual ~WindowMessageSink() = default;
    // The accelerator table: true when the message is one of its keys (the command is sent to the
    // window; the message is still dispatched afterwards).
    virtual bool TranslateAccelerator(const WindowMessage& msg) = 0;
    // A message after the window's own handling of it. False asks for default handling (Alt+F4
    // closes the window).
    virtual bool OnWindowMessage(const WindowMessage& msg) = 0;
};
// Null removes the sink. The caller keeps ownership; the sink must outlive the window.
void SetWindowMessageSink(WindowMessageSink* sink);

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
// Take ONE pending message without dispatching it (the intro movie's pump looks at each first);
// false when nothing is pending.
bool PeekWindowMessage(WindowMessage* out);
// Translate accelerators and dispatch a message taken by PeekWindowMessage.
void DispatchWindowMessage(const WindowMessage& msg);
// No window, or it is minimised or hidden.
bool IsMainWindowMinimized();
// Block until an event arrives, a watched socket is ready, the main thread's wake-up rings or
// the time passes.
void WaitForMessage(uint32_t timeoutMs, const platform::SocketWatch& sockets);
void WaitForMessage(uint32_t timeoutMs);

int GetDesktopBitsPerPixel();
Size GetScreenSize();

void SetMainWindowTitle(const char* text);
std::string GetMainWindowTitle();
void PostToggleFullScreen();
void EnterFullScreen();
void LeaveFullScreen();
void EnsureWindowed();
void SetFullScreen(bool on);
// Place the window's outer top-left corner and size its client area.
void SetMainWindowRect(Point topLeft, Size client);
Point GetMainWindowPos();
// Give the main window the keyboard focus.
void FocusMainWindow();
// The system wait cursor while start-up loads; off restores the cursor shown before.
void ShowWaitCursor(bool on);
// Show or hide the system cursor and keep the window procedure's flag in step (start-up hides it
// once the window exists; the window procedure then follows the mouse).
void SetSystemCursorShown(bool shown);
void ShowErrorBox(const char* text, const char* caption, bool exitFlag);

// The last mouse position in client coordinates, written by the event pump; any thread.
Point GetLastMousePosition();

// The client size a window may have: with resizing allowed at least the game view, each side
// raised to a multiple of 4, at most the largest multiple of 4 the screen allows; otherwise the
// game view itself.
// A side of maxClient that is 0 does not bound.
struct ClientSizeRule {
    Size gameView{640, 480};
    Size maxClient;
    bool allowResize = true;
};
Size ApplyClientSizeRule(const ClientSizeRule& rule, Size asked);
// The rule in force now (game view, screen, AllowWindowResize).
ClientSizeRule CurrentClientSizeRule();
// The game view's size (the graphic manager's: 640 x 480 unless GamePlayWindowSize or code set 800 x 600).
Size GetGameViewSize();

// For tests: destroy the window without messages and forget all state and the sink.
void ResetMainWindowForTest();
