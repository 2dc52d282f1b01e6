// The video backend: the one main window, the desktop, the event pump, the presentation texture,
// full-screen switching, the clipboard, the system cursor and mouse capture. The program uses the
// SDL backend; tests install the headless one (video_headless.h), which keeps the presented
// picture in memory and plays scripted events. Everything here runs on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/keyboard.h"

namespace platform {

struct DisplayMode {
    int width = 0, height = 0;
    int bitsPerPixel = 0;
};

enum class PixelFormat { Rgb555, Rgb565 };

enum class MouseButton { Left, Right, Middle };

struct VideoEvent {
    enum class Kind {
        None,
        CloseRequested,  // the desktop (or a quit request) asks the window to close
        Resized,  // new client size in x, y
        Exposed,
        FocusGained,
        FocusLost,
        MouseEntered,
        MouseLeft,
        MouseMoved,  // client position in x, y
        ButtonDown,  // button at client x, y
        ButtonUp,
        KeyDown,  // key
        KeyUp,
        Char,  // one Windows-1252 code in ch
        RenderReset,  // textures were lost and must be made again
    };
    Kind kind = Kind::None;
    int x = 0, y = 0;
    MouseButton button = MouseButton::Left;
    KeyEvent key;
    uint8_t ch = 0;
};

class VideoBackend {
  public:
    virtual ~VideoBackend() = default;

    // The window. Creating it again replaces the old one.
    virtual bool CreateWindow(const std::string& title, int clientWidth, int clientHeight, bool resizable) = 0;
    virtual void DestroyWindow() = 0;
    virtual bool HasWindow() const = 0;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string Title() const = 0;
    virtual void SetResizable(bool on) = 0;
    virtual void SetClientSize(int width, int height) = 0;
    virtual void GetClientSize(int* width, int* height) const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual void GetPosition(int* x, int* y) const = 0;
    // Frame sizes around the client area (0 where the window manager does not say).
    virtual void GetBorders(int* left, int* top, int* right, int* bottom) const = 0;

    virtual DisplayMode DesktopMode() const = 0;

    // Events: the next one if any (never blocks), or wait until one is there or the time passes.
    virtual bool PollEvent(VideoEvent* out) = 0;
    virtual bool WaitEvent(uint32_t timeoutMs) = 0;

    // Full screen on the desktop at its own resolution, showing a logical picture of the given
    // size scaled to fit. False when the system refuses.
    virtual bool SetFullScreen(bool on, int logicalWidth, int logicalHeight) = 0;
    virtual bool IsFullScreen() const = 0;

    // The presentation texture: make it (again) at this size and format, lock it for writing
    // (pitch in pixels), then unlock and show it. Lock fails when there is no texture or it was
    // lost; the caller makes it again and skips the frame.
    virtual bool CreateTexture(int width, int height, PixelFormat format) = 0;
    // The 16-bit format the renderer shows fastest (the one it takes without converting).
    virtual PixelFormat PreferredFormat() const = 0;
    virtual bool LockTexture(uint16_t** pixels, int* pitchPixels) = 0;
    virtual void UnlockAndPresent() = 0;

    // Clipboard text converted to Windows-1252 (false when there is none).
    virtual bool GetClipboardText(std::string* text) = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual void CaptureMouse(bool on) = 0;
    virtual bool HasKeyboardFocus() const = 0;
    virtual void TakeFocus() = 0;
    // The mouse in client coordinates (may lie outside the client area); false without a window.
    virtual bool GetMousePosition(int* x, int* y) const = 0;
    // The window's icon: width x height pixels of 0xAARRGGBB, rows packed.
    virtual void SetIcon(const uint32_t* argb, int width, int height) {
        (void)argb;
        (void)width;
        (void)height;
    }
    // The system's busy (wait) cursor instead of the arrow, or back.
    virtual void SetBusyCursor(bool busy) { (void)busy; }
};

// The backend in force: the SDL one unless a test installed another. Never null.
VideoBackend& Video();
// Install a backend (null restores the SDL backend); the caller keeps ownership.
void SetVideoBackend(VideoBackend* backend);

std::unique_ptr<VideoBackend> CreateSdlVideoBackend();

}  // namespace platform
