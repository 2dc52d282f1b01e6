#include "core/gfx/main_window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/app/exit_list.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/presentation.h"
#include "platform/display_lock.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/signals.h"
#include "platform/video.h"

namespace {

MainWindowCalls g_calls;
MainWindowFlags g_flags;
bool g_windowExists = false;
std::unique_ptr<platform::NamedLock> g_windowLock;
std::deque<WindowMessage> g_queue;
bool g_quitSignalHandled = false;
// Remembered on entering full screen, given back on leaving.
int32_t g_windowedWidth = 640, g_windowedHeight = 480;
std::string g_title;

// x in the high half, y in the low half, so that a reader never sees half of a move.
std::atomic<uint64_t> g_mousePos{0};

void StoreMousePosition(int32_t x, int32_t y) {
    g_mousePos.store((uint64_t(uint32_t(x)) << 32) | uint32_t(y), std::memory_order_relaxed);
}

int32_t RoundUp4(int32_t v) { return static_cast<int32_t>((int64_t(v) + 3) & ~int64_t(3)); }

platform::VideoBackend& V() { return platform::Video(); }

// The largest client area the screen allows around the window's frame.
void MaxClientSize(int32_t* w, int32_t* h) {
    platform::DisplayMode m = V().DesktopMode();
    const platform::WindowBorders b = V().GetBorders();
    *w = std::max(0, m.width - b.left - b.right);
    *h = std::max(0, m.height - b.top - b.bottom);
}

ClientSizeRule CurrentSizeRule() {
    ClientSizeRule rule;
    GetGameViewSize(&rule.gameViewWidth, &rule.gameViewHeight);
    MaxClientSize(&rule.maxClientWidth, &rule.maxClientHeight);
    rule.allowResize = g_settings.AllowWindowResize;
    return rule;
}

bool IsFocusNavigationKey(uint32_t key) {
    return (key >= platform::vk::Prior && key <= platform::vk::Down) || key == platform::vk::Insert ||
           key == platform::vk::Delete;
}

FocusKind CurrentFocus() { return g_calls.focusKind ? g_calls.focusKind() : FocusKind::None; }

void ReleaseWindow() {
    if (g_windowExists) V().DestroyWindow();
    g_windowExists = false;
    g_windowLock.reset();
}

// The system cursor is hidden over the picture of the focused window (the software cursor is
// drawn there) and shown everywhere else.
void UpdateSystemCursor() {
    if (g_flags.introPlaying || !g_windowExists) return;
    const std::optional<platform::WindowPoint> mouse = V().GetMousePosition();
    if (!mouse) return;
    const int x = mouse->x, y = mouse->y;
    StoreMousePosition(x, y);
    const bool overPicture =
        GetDisplayState().fullScreen || (x >= 0 && y >= 0 && x < g_frame.size.width && y < g_frame.size.height);
    if (overPicture && V().HasKeyboardFocus()) {
        if (g_flags.systemCursorShown) {
            g_flags.systemCursorShown = false;
            V().ShowSystemCursor(false);
        }
    } else if (!g_flags.systemCursorShown) {
        g_flags.systemCursorShown = true;
        V().ShowSystemCursor(true);
    }
}

void OnSize(int32_t w, int32_t h) {
    if (w == 0 || h == 0) return;
    int32_t gw = 0, gh = 0;
    GetGameViewSize(&gw, &gh);
    if (g_settings.AllowWindowResize) {
        g_frame.size = {RoundUp4(std::max(w, gw)), RoundUp4(std::max(h, gh))};
        if (g_gameAreaOffset.x < 0) g_gameAreaOffset.x = 0;
        if (g_gameAreaOffset.y < 0) g_gameAreaOffset.y = 0;
    } else {
        g_frame.size = {gw, gh};
        g_gameAreaOffset = {};
    }
    RecreateDrawContext();
}

// What the desktop does with a key nobody used: Alt+F4 closes the window.
void DefaultKeyHandling(const WindowMessage& m) {
    if (m.kind == WindowMessageKind::SysKeyDown && m.key.virtualKey == platform::vk::F1 + 3 && m.key.alt)
        PostWindowMessage(MakeMessage(WindowMessageKind::Close));
}

// Keys of key down and system key down, in the order the window procedure tries them.
void OnKeyDown(const WindowMessage& m) {
    const uint32_t key = m.key.virtualKey;
    if (key == platform::vk::Tab) {
        if (g_settings.HoldTabForCombat) {
            const bool war = g_calls.isWarModeOn && g_calls.isWarModeOn();
            if (!war && g_calls.requestWarMode) g_calls.requestWarMode(1);
        } else if (!platform::KeyDataIsRepeat(m.key.keyData) && g_calls.requestWarMode) {
            g_calls.requestWarMode(-1);
        }
    }
    if (g_calls.offerToKeyCaptureField && g_calls.offerToKeyCaptureField(key, m.key.keyData)) return;
    if (g_calls.findMacro) {
        const int index = g_calls.findMacro(key, m.key.ctrl, m.key.alt, m.key.shift);
        if (index >= 0) {
            if (g_calls.playMacro) g_calls.playMacro(index);
            return;
        }
    }
    if (CurrentFocus() != FocusKind::None) {
        if (!IsFocusNavigationKey(key))
            DefaultKeyHandling(m);
        else if (g_calls.sendKeyToFocus)
            g_calls.sendKeyToFocus(kFocusKeyBase + key);
        return;
    }
    if (g_calls.inputWindowKeyDown && g_calls.inputWindowKeyDown(key, m.key.keyData)) return;
    DefaultKeyHandling(m);
}

void ToggleFullScreen() {
    g_flags.suppressQuit = true;
    if (GetDisplayState().fullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
    g_flags.suppressQuit = false;
}

void OnButton(WindowMessageKind kind, int32_t x, int32_t y) {
    // Client coordinates travel as signed 16-bit values.
    const int32_t sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
    switch (kind) {
        case WindowMessageKind::LButtonDown:
        case WindowMessageKind::RButtonDown:
            V().CaptureMouse(true);
            V().TakeFocus();
            if (kind == WindowMessageKind::LButtonDown) {
                if (g_calls.lButtonDown) g_calls.lButtonDown(sx, sy);
            } else if (g_calls.rButtonDown) {
                g_calls.rButtonDown(sx, sy);
            }
            break;
        default:
            V().CaptureMouse(false);
            if (kind == WindowMessageKind::LButtonUp) {
                if (g_calls.lButtonUp) g_calls.lButtonUp(sx, sy);
            } else if (g_calls.rButtonUp) {
                g_calls.rButtonUp(sx, sy);
            }
            break;
    }
}

// A size event of the video layer. The desktop cannot be told beforehand which sizes the window
// may take, so a size outside the rules is corrected afterwards.
void OnResizedEvent(int32_t w, int32_t h) {
    if (GetDisplayState().fullScreen || !g_windowExists) return;  // the display mode fixes the frame
    int32_t cw = w, ch = h;
    if (g_flags.introPlaying) {
        cw = g_frame.size.width;
        ch = g_frame.size.height;
    } else {
        ApplyClientSizeRule(CurrentSizeRule(), &cw, &ch);
    }
    if (cw != w || ch != h) V().SetClientSize(cw, ch);
    // The corrected size comes back as another size event; build the frame only once.
    int32_t gw = 0, gh = 0;
    GetGameViewSize(&gw, &gh);
    const int32_t fw = g_settings.AllowWindowResize ? RoundUp4(std::max(cw, gw)) : gw;
    const int32_t fh = g_settings.AllowWindowResize ? RoundUp4(std::max(ch, gh)) : gh;
    if (g_frame.exists() && fw == g_frame.size.width && fh == g_frame.size.height) return;
    g_queue.push_back(MakeMessage(WindowMessageKind::Size, 0, cw, ch));
}

// Turn waiting video events into messages until at least one message is queued.
void PumpVideoEvents() {
    platform::VideoEvent e;
    while (g_queue.empty() && V().PollEvent(&e)) {
        using K = platform::VideoEvent::Kind;
        WindowMessage m;
        switch (e.kind) {
            case K::CloseRequested:
                m.kind = WindowMessageKind::Close;
                break;
            case K::Resized:
                OnResizedEvent(e.x, e.y);
                continue;
            case K::Exposed:
                OnWindowExposed();
                m.kind = WindowMessageKind::Paint;
                break;
            case K::FocusGained:
            case K::FocusLost:
                m.kind = WindowMessageKind::Activate;
                m.wParam = e.kind == K::FocusGained ? 1 : 0;
                break;
            case K::MouseEntered:
            case K::MouseLeft:
            case K::MouseMoved:
                if (e.kind == K::MouseMoved) StoreMousePosition(e.x, e.y);
                m.kind = WindowMessageKind::MouseMove;
                break;
            case K::ButtonDown:
            case K::ButtonUp: {
                if (e.button == platform::MouseButton::Middle) continue;
                StoreMousePosition(e.x, e.y);
                const bool left = e.button == platform::MouseButton::Left;
                m.kind = e.kind == K::ButtonDown
                             ? (left ? WindowMessageKind::LButtonDown : WindowMessageKind::RButtonDown)
                             : (left ? WindowMessageKind::LButtonUp : WindowMessageKind::RButtonUp);
                m.x = e.x;
                m.y = e.y;
                break;
            }
            case K::KeyDown:
                m.kind = e.key.system ? WindowMessageKind::SysKeyDown : WindowMessageKind::KeyDown;
                m.key = e.key;
                break;
            case K::KeyUp:
                m.kind = e.key.system ? WindowMessageKind::SysKeyUp : WindowMessageKind::KeyUp;
                m.key = e.key;
                break;
            case K::Char:
                m.kind = WindowMessageKind::Char;
                m.wParam = e.ch;
                break;
            case K::RenderReset:
                OnTexturesLost();
                continue;
            case K::None:
                continue;
        }
        g_queue.push_back(m);
    }
}

// The accelerator table: Alt+Enter and Ctrl+Shift+F. A held key's auto-repeat does not switch
// the display back and forth.
bool TranslateAccelerator(const WindowMessage& m) {
    if (m.kind != WindowMessageKind::KeyDown && m.kind != WindowMessageKind::SysKeyDown) return false;
    const platform::KeyEvent& k = m.key;
    uint32_t command = 0;
    if (k.virtualKey == platform::vk::Return && k.alt && !k.ctrl && !k.shift)
        command = kCmdToggleFullScreen;
    else if (k.virtualKey == 'F' && k.ctrl && k.shift && !k.alt)
        command = kCmdToggleFootsteps;
    if (command == 0 || (command == kCmdToggleFullScreen && platform::KeyDataIsRepeat(k.keyData))) return false;
    MainWndProc(MakeMessage(WindowMessageKind::Command, command));
    return true;
}

void GameViewFromSetting(int32_t* w, int32_t* h) {
    int rw = 0, rh = 0;
    if (std::sscanf(g_settings.GamePlayWindowSize.c_str(), "%dx%d", &rw, &rh) == 2 && rw == 800 && rh == 600) {
        *w = 800;
        *h = 600;
    } else {
        *w = 640;
        *h = 480;
    }
}

}  // namespace

MainWindowCalls& MainWindowCallPoints() { return g_calls; }
MainWindowFlags& MainWindowState() { return g_flags; }
bool MainWindowExists() { return g_windowExists; }

void GetGameViewSize(int32_t* w, int32_t* h) {
    if (g_calls.gameViewSize)
        g_calls.gameViewSize(w, h);
    else
        GameViewFromSetting(w, h);
}

void ApplyClientSizeRule(const ClientSizeRule& rule, int32_t* w, int32_t* h) {
    if (!rule.allowResize) {
        *w = rule.gameViewWidth;
        *h = rule.gameViewHeight;
        return;
    }
    int32_t cw = RoundUp4(std::max(*w, rule.gameViewWidth));
    int32_t ch = RoundUp4(std::max(*h, rule.gameViewHeight));
    // The screen bounds the window; stay on a multiple of 4 below it.
    if (rule.maxClientWidth > 0 && cw > rule.maxClientWidth) cw = std::max(4, rule.maxClientWidth & ~3);
    if (rule.maxClientHeight > 0 && ch > rule.maxClientHeight) ch = std::max(4, rule.maxClientHeight & ~3);
    *w = cw;
    *h = ch;
}

void GetLastMousePosition(int32_t* x, int32_t* y) {
    const uint64_t v = g_mousePos.load(std::memory_order_relaxed);
    *x = static_cast<int32_t>(static_cast<uint32_t>(v >> 32));
    *y = static_cast<int32_t>(static_cast<uint32_t>(v));
}

int GetDesktopBitsPerPixel() {
    const platform::DisplayMode m = V().DesktopMode();
    if (m.bitsPerPixel <= 0) MVReport::error("GetDesktopBitsPerPixel: no display could be opened.\n");
    return m.bitsPerPixel;
}

void GetScreenSize(int32_t* w, int32_t* h) {
    const platform::DisplayMode m = V().DesktopMode();
    *w = m.width;
    *h = m.height;
}

bool CreateMainWindow() {
    if (g_windowExists) return true;
    const platform::DisplayMode screen = V().DesktopMode();
    const int32_t cw = screen.width > 0 ? std::min(640, screen.width) : 640;
    const int32_t ch = screen.height > 0 ? std::min(480, screen.height) : 480;
    std::string title = kMainWindowClass;
    if (!g_settings.AcctID.empty() && !g_settings.AcctLastName.empty())
        title += " - " + g_settings.AcctID + " " + g_settings.AcctLastName;
    if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
    if (!V().CreateWindow(platform::Windows1252ToUtf8(title), cw, ch, g_settings.AllowWindowResize)) {
        MVReport::error("CreateMainWindow: the main window cannot be made.\n");
        return false;
    }
    g_title = title;
    g_windowExists = true;
    g_windowLock = platform::NamedLock::TryTake(kMainWindowLockName);
    if (!g_windowLock) MVReport::warning("CreateMainWindow: the lock '%s' is held elsewhere.\n", kMainWindowLockName);
    g_windowedWidth = cw;
    g_windowedHeight = ch;
    MainWndProc(MakeMessage(WindowMessageKind::Create));
    // The first size message builds the frame buffer.
    const platform::WindowSize client = V().GetClientSize();
    MainWndProc(MakeMessage(WindowMessageKind::Size, 0, client.width, client.height));
    if (g_settings.FullScreen) MainWndProc(MakeMessage(WindowMessageKind::Command, kCmdToggleFullScreen));
    return true;
}

intptr_t MainWndProc(const WindowMessage& m) {
    UpdateSystemCursor();
    switch (m.kind) {
        case WindowMessageKind::Create:
            if (g_settings.MouseThread && g_calls.startCursorTimer) g_calls.startCursorTimer();
            return 0;
        case WindowMessageKind::Close:
            // Default handling: the window goes, and with it the program unless a mode switch
            // is under way.
            ReleaseWindow();
            return MainWndProc(MakeMessage(WindowMessageKind::Destroy));
        case WindowMessageKind::Destroy:
            if (g_flags.suppressQuit) return 0;
            if (g_calls.saveDesktop) g_calls.saveDesktop();
            g_flags.closing = true;
            PostWindowMessage(MakeMessage(WindowMessageKind::Quit, 0));
            return 0;
        case WindowMessageKind::Size:
            OnSize(m.x, m.y);
            return 0;
        case WindowMessageKind::Activate:
            g_flags.applicationActive = m.wParam != 0;
            if (m.wParam != 0 && g_calls.isTargeting && g_calls.isTargeting() && g_calls.setCursorKind)
                g_calls.setCursorKind(17);
            return 0;
        case WindowMessageKind::Paint:
        case WindowMessageKind::MouseMove:
            return 0;
        case WindowMessageKind::KeyDown:
        case WindowMessageKind::SysKeyDown:
            OnKeyDown(m);
            return 0;
        case WindowMessageKind::KeyUp:
        case WindowMessageKind::SysKeyUp:
            if (m.key.virtualKey == platform::vk::Tab && g_settings.HoldTabForCombat && g_calls.isWarModeOn &&
                g_calls.isWarModeOn() && g_calls.requestWarMode)
                g_calls.requestWarMode(0);
            return 0;
        case WindowMessageKind::Char:
            if (g_calls.handleKeyCommand) g_calls.handleKeyCommand(m.wParam & 0xFF);
            return 0;
        case WindowMessageKind::Command:
            if (m.wParam == kCmdToggleFullScreen)
                ToggleFullScreen();
            else if (m.wParam == kCmdToggleFootsteps)
                g_settings.Footsteps = !g_settings.Footsteps;
            return 0;
        case WindowMessageKind::LButtonDown:
        case WindowMessageKind::LButtonUp:
        case WindowMessageKind::RButtonDown:
        case WindowMessageKind::RButtonUp:
            OnButton(m.kind, m.x, m.y);
            return 0;
        case WindowMessageKind::Quit:
            return 0;
    }
    return 0;
}

void PostWindowMessage(const WindowMessage& m) { g_queue.push_back(m); }

bool PeekAndDispatchMessage(bool* quit, int* exitCode) {
    *quit = false;
    if (platform::QuitSignalled() && !g_quitSignalHandled) {
        // A quit signal closes the window as the desktop's close does, so shutdown runs normally.
        g_quitSignalHandled = true;
        if (g_windowExists)
            g_queue.push_back(MakeMessage(WindowMessageKind::Close));
        else
            g_queue.push_back(MakeMessage(WindowMessageKind::Quit, 0));
    }
    if (g_queue.empty()) PumpVideoEvents();
    if (g_queue.empty()) {
        PresentScreenCopyIfFlagged();
        return false;
    }
    const WindowMessage m = g_queue.front();
    g_queue.pop_front();
    if (m.kind == WindowMessageKind::Quit) {
        *quit = true;
        *exitCode = static_cast<int>(m.wParam);
        return true;
    }
    TranslateAccelerator(m);
    MainWndProc(m);
    return true;
}

void WaitForMessage(uint32_t timeoutMs) {
    if (!g_queue.empty() || (platform::QuitSignalled() && !g_quitSignalHandled)) return;
    PresentScreenCopyIfFlagged();
    V().WaitEvent(timeoutMs);
}

void SetMainWindowTitle(const char* text) {
    std::string title = kMainWindowClass;
    if (text) title += std::string(" - ") + text;
    if (title.size() > kMaxTitleBytes) title.resize(kMaxTitleBytes);
    g_title = title;
    V().SetTitle(platform::Windows1252ToUtf8(title));
}

std::string GetMainWindowTitle() { return g_title; }

void PostToggleFullScreen() { MainWndProc(MakeMessage(WindowMessageKind::Command, kCmdToggleFullScreen)); }

void EnterFullScreen() {
    {
        std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
        V().SetResizable(false);
        g_windowedWidth = g_frame.size.width;
        g_windowedHeight = g_frame.size.height;
        StartDirectDraw();
    }
    g_settings.FullScreen = true;
    if (g_calls.saveConfigOptions) g_calls.saveConfigOptions();
}

void LeaveFullScreen() {
    {
        std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
        StopDirectDraw();
        V().SetResizable(g_settings.AllowWindowResize);
        V().SetClientSize(g_windowedWidth, g_windowedHeight);
    }
    g_settings.FullScreen = false;
    if (g_calls.saveConfigOptions) g_calls.saveConfigOptions();
    // The size event that follows sets the frame size.
}

void EnsureWindowed() {
    if (GetDisplayState().fullScreen) PostToggleFullScreen();
    g_gameAreaOffset = {};
    GetPresentationHost().invalidateView();
}

void SetFullScreen(bool on) {
    if (on != GetDisplayState().fullScreen) PostToggleFullScreen();
    g_gameAreaOffset = {};
    GetPresentationHost().invalidateView();
}

void SetMainWindowRect(int32_t x, int32_t y, int32_t cw, int32_t ch) {
    const platform::WindowBorders b = V().GetBorders();
    V().SetPosition(x + b.left, y + b.top);
    V().SetClientSize(cw, ch);
}

void GetMainWindowPos(int32_t* x, int32_t* y) {
    const platform::WindowPoint p = V().GetPosition();
    const platform::WindowBorders b = V().GetBorders();
    *x = p.x - b.left;
    *y = p.y - b.top;
}

void PasteClipboardText() {
    std::string text;
    if (!V().GetClipboardText(&text)) return;
    // Line ends become CR whatever the desktop uses (CR LF, LF).
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        lines.push_back(text[i] == '\n' ? '\r' : text[i]);
    }
    const FocusKind focus = CurrentFocus();
    size_t limit = 1000;
    bool keepCr = true;
    if (focus == FocusKind::None) {
        limit = 240;
        keepCr = false;
    } else if (focus == FocusKind::InputLine) {
        limit = 80;
        keepCr = false;
    }
    if (!keepCr) lines = lines.substr(0, lines.find('\r'));
    if (lines.size() > limit) lines.resize(limit);
    if (!g_calls.handleKeyCommand) return;
    // Only printable bytes (and CR where lines are kept): a pasted ESC or TAB would cancel a
    // target, answer a prompt or move the focus.
    for (char c : lines) {
        const uint8_t b = static_cast<uint8_t>(c);
        const bool printable =
            (b >= 0x20 && b != 0x7F) && (b >= 0xA0 || b < 0x80 || platform::Windows1252ToUnicode(b) != 0);
        if (printable || (b == '\r' && keepCr)) g_calls.handleKeyCommand(b);
    }
}

void ResetCursor(int kind) {
    if (!g_calls.setCursorKind) return;
    const bool arrow = (kind >= 1 && kind <= 8) || (kind >= 31 && kind <= 38);
    g_calls.setCursorKind(arrow ? 0 : 17);
}

void SetSystemCursorShown(bool shown) {
    g_flags.systemCursorShown = shown;
    V().ShowSystemCursor(shown);
}

void ShowErrorBox(const char* text, const char* caption, bool exitFlag) {
    platform::ShowMessageBox(caption ? caption : "", text ? text : "", platform::BoxIcon::None);
    if (exitFlag) ExitList::Exit(1);
}

void ResetMainWindowForTest() {
    ReleaseWindow();
    g_calls = MainWindowCalls{};
    g_flags = MainWindowFlags{};
    g_queue.clear();
    g_quitSignalHandled = false;
    g_windowedWidth = 640;
    g_windowedHeight = 480;
    g_title.clear();
    g_mousePos = 0;
}
