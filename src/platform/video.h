// The video backend: the one main window, the desktop, the event pump, the presentation texture,
// full-screen switching, the clipboard, the system cursor and mouse capture. The program uses the
// SDL backend; tests install the headless one (video_headless.h), which keeps the presented
// picture in memory and plays scripted events. Everything here runs on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/socket_watch.h"

namespace platform {

struct DisplayMode {
    int width = 0, height = 0;
    int bitsPerPixel = 0;
};

// Texture formats: 16-bit 5-5-5 and 5-6-5, and 32-bit 0x00RRGGBB (what renderers show without a
// conversion of their own).
enum class PixelFormat { Rgb555, Rgb565, Xrgb8888 };
constexpr int BytesPerPixel(PixelFormat f) { return f == PixelFormat::Xrgb8888 ? 4 : 2; }

// Pixels to write a picture into (a locked texture): width x height pixels, rows pitchBytes apart.
struct TexturePixels {
    void* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t pitchBytes = 0;
    PixelFormat format = PixelFormat::Rgb555;
    bool valid() const { return pixels && width > 0 && height > 0 && pitchBytes >= width * BytesPerPixel(format); }
};

// Window geometry in desktop pixels.
struct WindowPoint {
    int x = 0, y = 0;
};
struct WindowSize {
    int width = 0, height = 0;
};
struct WindowBorders {
    int left = 0, top = 0, right = 0, bottom = 0;
};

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
        Restored,  // the window came back from minimised or maximised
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
    virtual WindowSize GetClientSize() const = 0;
    virtual void SetPosition(int x, int y) = 0;
    virtual WindowPoint GetPosition() const = 0;
    // Frame sizes around the client area (0 where the window manager does not say).
    virtual WindowBorders GetBorders() const = 0;

    virtual DisplayMode DesktopMode() const = 0;

    // Events: the next one if any (never blocks), or wait until one is there, a watched socket is
    // ready, the main thread's wake-up rings or the time passes; true unless the time passed.
    virtual bool PollEvent(VideoEvent* out) = 0;
    virtual bool WaitEvent(uint32_t timeoutMs, const SocketWatch& sockets) = 0;
    bool WaitEvent(uint32_t timeoutMs) { return WaitEvent(timeoutMs, SocketWatch{}); }
    // An event the program makes itself (an input script playing a player's keys and clicks):
    // queued behind the events already waiting and read by PollEvent like them. Once a mouse
    // event made so has been read, the mouse stands where the made events put it (the desktop's
    // pointer is no longer asked).
    virtual void InjectEvent(const VideoEvent& e) = 0;

    // Full screen on the desktop at its own resolution, showing a logical picture of the given
    // size scaled to fit. False when the system refuses.
    virtual bool SetFullScreen(bool on, int logicalWidth, int logicalHeight) = 0;
    virtual bool IsFullScreen() const = 0;

    // The presentation texture: make it (again) at this size and format, lock it for writing,
    // unlock it (the upload), and show it. Lock gives invalid pixels when there is no texture or
    // it was lost; the caller makes it again and skips the frame. Present shows the texture as
    // last uploaded (again, after the window was exposed).
    virtual bool CreateTexture(int width, int height, PixelFormat format) = 0;
    // The format the renderer shows fastest (the one it takes without converting or copying).
    virtual PixelFormat PreferredFormat() const = 0;
    virtual TexturePixels LockTexture() = 0;
    // Only the area (x, y, width, height) of the texture, which must lie inside it: the pixels are
    // the area's (pixel (0, 0) is texture pixel (x, y)), and the unlock uploads only those; the
    // rest of the texture keeps what it showed.
    virtual TexturePixels LockTextureArea(int x, int y, int width, int height) = 0;
    virtual void UnlockTexture() = 0;
    virtual void Present() = 0;
    // The picture in the window as last shown, as rows of 0x00RRGGBB (width x height, packed):
    // what the desktop gets. False where the backend cannot read it back.
    virtual bool ReadShownPicture(std::vector<uint32_t>* pixels, int* width, int* height) {
        (void)pixels;
        (void)width;
        (void)height;
        return false;
    }

    // Clipboard text converted to Windows-1252 (false when there is none).
    virtual bool GetClipboardText(std::string* text) = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual void CaptureMouse(bool on) = 0;
    virtual bool HasKeyboardFocus() const = 0;
    // The window is minimised or hidden.
    virtual bool IsMinimized() const { return false; }
    virtual void TakeFocus() = 0;
    // The mouse in client coordinates (may lie outside the client area); none without a window.
    virtual std::optional<WindowPoint> GetMousePosition() const = 0;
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
