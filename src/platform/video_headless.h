// The headless video backend for tests: the window is a record, the presented picture stays in
// memory, events come from a script, and each knob of the desktop (its mode, a refused full
// screen, a lost texture, the clipboard, the focus) can be set by the test.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/video.h"

namespace platform {

class HeadlessVideo final : public VideoBackend {
  public:
    // --- what the test sets
    DisplayMode desktop{1024, 768, 32};
    bool refuseWindow = false;
    bool refuseFullScreen = false;
    std::vector<DisplayMode> refusedModes;  // full-screen picture sizes refused (bits ignored)
    bool refuseTexture = false;
    bool loseTextureOnNextLock = false;  // as after a render-target reset
    int extraPitch = 0;  // texture rows longer than the picture, in pixels
    PixelFormat preferred = PixelFormat::Rgb555;
    bool focused = true;
    bool minimized = false;
    int mouseX = 0, mouseY = 0;
    bool hasClipboard = false;
    std::string clipboard;  // Windows-1252
    // Called inside SetFullScreen, as a desktop may send messages in the middle of a switch.
    std::function<void(bool on)> onSetFullScreen;

    void PushEvent(const VideoEvent& e) { events_.push_back(e); }
    void PushEvent(VideoEvent::Kind kind, int x = 0, int y = 0) {
        VideoEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        events_.push_back(e);
    }
    void PushKey(VideoEvent::Kind kind, uint32_t virtualKey, uint32_t keyData, bool ctrl = false, bool shift = false,
                 bool alt = false);
    void PushChar(uint8_t ch);

    // --- what the test reads
    bool windowExists = false;
    std::string title;
    bool resizable = false;
    int clientW = 0, clientH = 0;
    int posX = 0, posY = 0;
    bool fullScreen = false;
    int logicalW = 0, logicalH = 0;
    bool cursorShown = true;
    bool captured = false;
    int uploads = 0;  // texture unlocks
    int presents = 0;  // pictures shown (after an upload, or again after an expose)
    int waits = 0;  // calls of WaitEvent
    bool busyCursor = false;
    int iconW = 0, iconH = 0;
    std::vector<uint32_t> icon;
    int texturesMade = 0;
    // The area of the last lock (the whole texture for LockTexture).
    int lockX = 0, lockY = 0, lockW = 0, lockH = 0;
    int texW = 0, texH = 0;
    PixelFormat texFormat = PixelFormat::Rgb555;
    std::vector<uint8_t> texture;  // texW + extraPitch pixels per row
    // The picture as last uploaded: texW x texH pixels, rows packed; Picture for the 16-bit
    // formats, PictureXrgb8888 for the 32-bit one.
    std::vector<uint16_t> Picture() const;
    std::vector<uint32_t> PictureXrgb8888() const;
    size_t PendingEvents() const { return events_.size(); }

    // --- VideoBackend
    bool CreateWindow(const std::string& title, int w, int h, bool resizable) override;
    void DestroyWindow() override;
    bool HasWindow() const override { return windowExists; }
    void SetTitle(const std::string& t) override { title = t; }
    std::string Title() const override { return title; }
    void SetResizable(bool on) override { resizable = on; }
    void SetClientSize(int w, int h) override;
    WindowSize GetClientSize() const override { return {clientW, clientH}; }
    void SetPosition(int x, int y) override {
        posX = x;
        posY = y;
    }
    WindowPoint GetPosition() const override { return {posX, posY}; }
    WindowBorders GetBorders() const override { return {}; }
    DisplayMode DesktopMode() const override { return desktop; }
    bool PollEvent(VideoEvent* out) override;
    // Never blocks: the events already pushed, or a watched socket ready now.
    using VideoBackend::WaitEvent;
    bool WaitEvent(uint32_t, const SocketWatch& sockets) override {
        ++waits;
        return !events_.empty() || AnyWatchedReady(sockets);
    }
    void InjectEvent(const VideoEvent& e) override { events_.push_back(e); }
    bool SetFullScreen(bool on, int lw, int lh) override;
    bool IsFullScreen() const override { return fullScreen; }
    bool CreateTexture(int w, int h, PixelFormat format) override;
    PixelFormat PreferredFormat() const override { return preferred; }
    TexturePixels LockTexture() override;
    TexturePixels LockTextureArea(int x, int y, int w, int h) override;
    void UnlockTexture() override;
    void Present() override;
    bool GetClipboardText(std::string* text) override;
    void ShowSystemCursor(bool show) override { cursorShown = show; }
    void CaptureMouse(bool on) override { captured = on; }
    bool HasKeyboardFocus() const override { return windowExists && focused; }
    void TakeFocus() override { focused = true; }
    bool IsMinimized() const override { return windowExists && minimized; }
    std::optional<WindowPoint> GetMousePosition() const override;
    void SetIcon(const uint32_t* argb, int w, int h) override;
    void SetBusyCursor(bool busy) override { busyCursor = busy; }

  private:
    template <typename T>
    std::vector<T> PictureAs() const;
    size_t PitchBytes() const { return static_cast<size_t>(texW + extraPitch) * BytesPerPixel(texFormat); }

    std::deque<VideoEvent> events_;
    bool locked_ = false;
    bool textureValid_ = false;
    int savedW_ = 0, savedH_ = 0;
};

}  // namespace platform
