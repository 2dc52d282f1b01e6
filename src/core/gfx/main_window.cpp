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
#include "core/gfx/graphic_manager.h"
#include "core/gfx/presentation.h"
#include "platform/display_lock.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/signals.h"
#include "platform/video.h"

namespace {

WindowMessageSink* g_sink = nullptr;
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

// Saturates at the largest multiple of 4: a size asked near INT32_MAX must not wrap negative.
int32_t RoundUp4(int32_t v) {
    return static_cast<int32_t>(std::min<int64_t>((int64_t(v) + 3) & ~int64_t(3), INT32_MAX & ~3));
}

platform::VideoBackend& V() { return platform::Video(); }

// The largest client area the screen allows around the window's frame.
Size MaxClientSize() {
    platform::DisplayMode m = V().DesktopMode();
    const platform::WindowBorders b = V().GetBorders();
    return {std::max(0, m.width - b.left - b.right), std::max(0, m.height - b.top - b.bottom)};
}

ClientSizeRule CurrentSizeRule() {
    ClientSizeRule rule;
    rule.gameView = GetGameViewSize();
    rule.maxClient = MaxClientSize();
    rule.allowResize = g_settings.AllowWindowResize;
    return rule;
}

// What the game side does with a message; false when there is no sink or it left the message.
bool HandToSink(const WindowMessage& m) { return g_sink && g_sink->OnWindowMessage(m); }

// The program's icon: a gold ring on a dark blue tile, made here so that no resource file is
// needed.
void SetProgramIcon() {
    constexpr int kSide = 32;
    uint32_t pixels[kSide * kSide];
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int dx = 2 * x - (kSide - 1), dy = 2 * y - (kSide - 1);
            const int d2 = dx * dx + dy * dy;  // (2 r)^2
            uint32_t c = 0xFF18284Au;  // the tile
            if (d2 >= 22 * 22 && d2 < 28 * 28) c = 0xFFE0B040u;  // the ring
            if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1) c = 0xFF0C1430u;
            pixels[y * kSide + x] = c;
        }
    }
    V().SetIcon(pixels, kSide, kSide);
}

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
    const Size view = GetGameViewSize();
    const int32_t gw = view.width, gh = view.height;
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

void ToggleFullScreen() {
    g_flags.suppressQuit = true;
    if (GetDisplayState().fullScreen)
        LeaveFullScreen();
    else
        EnterFullScreen();
    g_flags.suppressQuit = false;
}

// The window's share of a button: the capture follows the left or right button, and a press
// takes the focus. Client coordinates travel as signed 16-bit values.
WindowMessage OnButton(const WindowMessage& m) {
    if (m.kind == WindowMessageKind::LButtonDown || m.kind == WindowMessageKind::RButtonDown) {
        V().CaptureMouse(true);
        V().TakeFocus();
    } else {
        V().CaptureMouse(false);
    }
    WindowMessage out = m;
    out.x = static_cast<int16_t>(m.x);
    out.y = static_cast<int16_t>(m.y);
    return out;
}

// A size event of the video layer. The desktop cannot be told beforehand which sizes the window
// may take, so a size outside the rules is corrected afterwards.
void OnResizedEvent(int32_t w, int32_t h) {
    if (GetDisplayState().fullScreen || !g_windowExists) return;  // the display mode fixes the frame
    int32_t cw = g_frame.size.width, ch = g_frame.size.height;
    if (!g_flags.introPlaying) {
        const Size c = ApplyClientSizeRule(CurrentSizeRule(), {w, h});
        cw = c.width;
        ch = c.height;
    }
    if (cw != w || ch != h) V().SetClientSize(cw, ch);
    // The corrected size comes back as another size event; build the frame only once.
    const Size view = GetGameViewSize();
    const int32_t gw = view.width, gh = view.height;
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
            case K::Restored:
                m.kind = WindowMessageKind::Restore;
                break;
            case K::None:
                continue;
        }
        g_queue.push_back(m);
    }
}

}  // namespace

void SetWindowMessageSink(WindowMessageSink* sink) { g_sink = sink; }
MainWindowFlags& MainWindowState() { return g_flags; }
bool MainWindowExists() { return g_windowExists; }

Size GetGameViewSize() {
    return {GraphicManager::getGameplayWindowPixelWidth(), GraphicManager::getGameplayWindowPixelHeight()};
}

Size ApplyClientSizeRule(const ClientSizeRule& rule, Size asked) {
    if (!rule.allowResize) return rule.gameView;
    int32_t cw = RoundUp4(std::max(asked.width, rule.gameView.width));
    int32_t ch = RoundUp4(std::max(asked.height, rule.gameView.height));
    // The screen bounds the window; stay on a multiple of 4 below it.
    if (rule.maxClient.width > 0 && cw > rule.maxClient.width) cw = std::max(4, rule.maxClient.width & ~3);
    if (rule.maxClient.height > 0 && ch > rule.maxClient.height) ch = std::max(4, rule.maxClient.height & ~3);
    return {cw, ch};
}

Point GetLastMousePosition() {
    const uint64_t v = g_mousePos.load(std::memory_order_relaxed);
    return {static_cast<int32_t>(static_cast<uint32_t>(v >> 32)), static_cast<int32_t>(static_cast<uint32_t>(v))};
}

int GetDesktopBitsPerPixel() {
    const platform::DisplayMode m = V().DesktopMode();
    if (m.bitsPerPixel <= 0) MVReport::error("GetDesktopBitsPerPixel: no display could be opened.\n");
    return m.bitsPerPixel;
}

ClientSizeRule CurrentClientSizeRule() { return CurrentSizeRule(); }

Size GetScreenSize() {
    const platform::DisplayMode m = V().DesktopMode();
    return {m.width, m.height};
}

bool CreateMainWindow() {
    if (g_windowExists) return true;
    // The game view decides the client size from the start, so that no part of an 800 x 600 view
    // lies outside the window (and, with resizing off, out of the player's reach).
    const platform::DisplayMode screen = V().DesktopMode();
    Size asked{640, 480};
    if (screen.width > 0) asked.width = std::min(asked.width, screen.width);
    if (screen.height > 0) asked.height = std::min(asked.height, screen.height);
    const Size client = ApplyClientSizeRule(CurrentSizeRule(), asked);
    const int32_t cw = client.width, ch = client.height;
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
    SetProgramIcon();
    g_windowLock = platform::NamedLock::TryTake(kMainWindowLockName);
    if (!g_windowLock) MVReport::warning("CreateMainWindow: the lock '%s' is held elsewhere.\n", kMainWindowLockName);
    g_windowedWidth = cw;
    g_windowedHeight = ch;
    MainWndProc(MakeMessage(WindowMessageKind::Create));
    // The first size message builds the frame buffer.
    const platform::WindowSize made = V().GetClientSize();
    MainWndProc(MakeMessage(WindowMessageKind::Size, 0, made.width, made.height));
    if (g_settings.FullScreen) MainWndProc(MakeMessage(WindowMessageKind::Command, kCmdToggleFullScreen));
    return true;
}

intptr_t MainWndProc(const WindowMessage& m) {
    UpdateSystemCursor();
    switch (m.kind) {
        case WindowMessageKind::Create:
            HandToSink(m);
            return 0;
        case WindowMessageKind::Close:
            // Default handling: the window goes, and with it the program unless a mode switch
            // is under way.
            ReleaseWindow();
            return MainWndProc(MakeMessage(WindowMessageKind::Destroy, m.wParam));
        case WindowMessageKind::Destroy:
            if (g_flags.suppressQuit) return 0;
            HandToSink(m);  // the desktop is saved while the window's state is still whole
            g_flags.closing = true;
            PostWindowMessage(MakeMessage(WindowMessageKind::Quit, m.wParam));
            return 0;
        case WindowMessageKind::Size:
            OnSize(m.x, m.y);
            return 0;
        case WindowMessageKind::Activate:
            g_flags.applicationActive = m.wParam != 0;
            HandToSink(m);
            return 0;
        case WindowMessageKind::Paint:
        case WindowMessageKind::MouseMove:
            return 0;
        case WindowMessageKind::KeyDown:
        case WindowMessageKind::SysKeyDown:
            if (!HandToSink(m)) DefaultKeyHandling(m);
            return 0;
        case WindowMessageKind::KeyUp:
        case WindowMessageKind::SysKeyUp:
        case WindowMessageKind::Char:
        case WindowMessageKind::DisplayChanged:
            HandToSink(m);
            return 0;
        case WindowMessageKind::Command:
            if (m.wParam == kCmdToggleFullScreen)
                ToggleFullScreen();
            else if (m.wParam == kCmdToggleFootsteps)
                g_settings.Footsteps = !g_settings.Footsteps;
            else if (m.wParam == kCmdToggleMusic || m.wParam == kCmdToggleSound)
                HandToSink(m);
            return 0;
        case WindowMessageKind::MciNotify:
            HandToSink(m);
            return 0;
        case WindowMessageKind::Restore:
            return 0;  // the desktop restores the window itself
        case WindowMessageKind::LButtonDown:
        case WindowMessageKind::LButtonUp:
        case WindowMessageKind::RButtonDown:
        case WindowMessageKind::RButtonUp:
            HandToSink(OnButton(m));
            return 0;
        case WindowMessageKind::Quit:
            return 0;
    }
    return 0;
}

void PostWindowMessage(const WindowMessage& m) { g_queue.push_back(m); }

bool PeekWindowMessage(WindowMessage* out) {
    if (platform::QuitSignalled() && !g_quitSignalHandled) {
        // A quit signal closes the window as the desktop's close does, so shutdown runs normally.
        g_quitSignalHandled = true;
        if (g_windowExists)
            g_queue.push_back(MakeMessage(WindowMessageKind::Close));
        else
            g_queue.push_back(MakeMessage(WindowMessageKind::Quit, 0));
    }
    if (g_queue.empty()) PumpVideoEvents();
    if (g_queue.empty()) return false;
    *out = g_queue.front();
    g_queue.pop_front();
    return true;
}

void DispatchWindowMessage(const WindowMessage& m) {
    if (g_sink) g_sink->TranslateAccelerator(m);
    MainWndProc(m);
}

bool IsMainWindowMinimized() { return !g_windowExists || V().IsMinimized(); }

bool PeekAndDispatchMessage(bool* quit, int* exitCode) {
    *quit = false;
    WindowMessage m;
    if (!PeekWindowMessage(&m)) {
        PresentScreenCopyIfFlagged();
        return false;
    }
    if (m.kind == WindowMessageKind::Quit) {
        *quit = true;
        *exitCode = static_cast<int>(m.wParam);
        return true;
    }
    DispatchWindowMessage(m);
    return true;
}

void WaitForMessage(uint32_t timeoutMs, const platform::SocketWatch& sockets) {
    if (!g_queue.empty() || (platform::QuitSignalled() && !g_quitSignalHandled)) return;
    PresentScreenCopyIfFlagged();
    V().WaitEvent(timeoutMs, sockets);
}

void WaitForMessage(uint32_t timeoutMs) { WaitForMessage(timeoutMs, platform::SocketWatch{}); }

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
    MainWndProc(MakeMessage(WindowMessageKind::DisplayChanged, 1));  // the options are saved
}

void LeaveFullScreen() {
    {
        std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
        StopDirectDraw();
        V().SetResizable(g_settings.AllowWindowResize);
        V().SetClientSize(g_windowedWidth, g_windowedHeight);
    }
    g_settings.FullScreen = false;
    MainWndProc(MakeMessage(WindowMessageKind::DisplayChanged, 0));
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

void SetMainWindowRect(Point topLeft, Size client) {
    if (g_flags.introPlaying) return;  // the intro movie keeps the window where and as it is
    const platform::WindowBorders b = V().GetBorders();
    V().SetPosition(topLeft.x + b.left, topLeft.y + b.top);
    V().SetClientSize(client.width, client.height);
}

Point GetMainWindowPos() {
    const platform::WindowPoint p = V().GetPosition();
    const platform::WindowBorders b = V().GetBorders();
    return {p.x - b.left, p.y - b.top};
}

void FocusMainWindow() {
    if (g_windowExists) V().TakeFocus();
}

void ShowWaitCursor(bool on) { V().SetBusyCursor(on); }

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
    g_sink = nullptr;
    g_flags = MainWindowFlags{};
    g_queue.clear();
    g_quitSignalHandled = false;
    g_windowedWidth = 640;
    g_windowedHeight = 480;
    g_title.clear();
    g_mousePos = 0;
}
