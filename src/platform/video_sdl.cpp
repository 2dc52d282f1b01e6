// The SDL video backend. Every SDL handle is owned by a unique_ptr with its own deleter, and the
// video subsystem by one guard, so a failed step leaves nothing behind.
#include <SDL.h>

#include <deque>
#include <memory>
#include <vector>

#include "platform/keyboard_sdl.h"
#include "platform/video.h"

namespace platform {
namespace {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
struct CursorDeleter {
    void operator()(SDL_Cursor* c) const { SDL_FreeCursor(c); }
};
using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

// SDL's video subsystem for the lifetime of the backend.
class VideoSubsystem {
  public:
    VideoSubsystem() {
        // The program has its own SIGINT/SIGTERM handling (it closes the window).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint("SDL_APP_NAME", "Moravel");  // the window class the desktop sees
        ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~VideoSubsystem() {
        if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

class SdlVideo final : public VideoBackend {
  public:
    ~SdlVideo() override { DestroyWindow(); }

    bool CreateWindow(const std::string& title, int w, int h, bool resizable) override {
        DestroyWindow();
        if (!video_.ok()) return false;
        Uint32 flags = SDL_WINDOW_SHOWN | (resizable ? SDL_WINDOW_RESIZABLE : 0);
        window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags));
        if (!window_) return false;
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
        if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer_) {
            window_.reset();
            return false;
        }
        SDL_StartTextInput();
        return true;
    }

    void DestroyWindow() override {
        texture_.reset();
        renderer_.reset();
        window_.reset();
        fullScreen_ = false;
    }
    bool HasWindow() const override { return window_ != nullptr; }

    void SetTitle(const std::string& title) override {
        if (window_) SDL_SetWindowTitle(window_.get(), title.c_str());
    }
    std::string Title() const override { return window_ ? SDL_GetWindowTitle(window_.get()) : ""; }
    void SetResizable(bool on) override {
        if (window_) SDL_SetWindowResizable(window_.get(), on ? SDL_TRUE : SDL_FALSE);
    }
    void SetClientSize(int w, int h) override {
        if (window_) SDL_SetWindowSize(window_.get(), w, h);
    }
    void GetClientSize(int* w, int* h) const override {
        *w = *h = 0;
        if (window_) SDL_GetWindowSize(window_.get(), w, h);
    }
    void SetPosition(int x, int y) override {
        if (window_) SDL_SetWindowPosition(window_.get(), x, y);
    }
    void GetPosition(int* x, int* y) const override {
        *x = *y = 0;
        if (window_) SDL_GetWindowPosition(window_.get(), x, y);
    }
    void GetBorders(int* l, int* t, int* r, int* b) const override {
        *l = *t = *r = *b = 0;
        if (window_ && SDL_GetWindowBordersSize(window_.get(), t, l, b, r) != 0) *l = *t = *r = *b = 0;
    }

    DisplayMode DesktopMode() const override {
        DisplayMode m;
        SDL_DisplayMode dm;
        int index = window_ ? SDL_GetWindowDisplayIndex(window_.get()) : 0;
        if (video_.ok() && SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &dm) == 0) {
            m.width = dm.w;
            m.height = dm.h;
            m.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(dm.format));
        }
        return m;
    }

    bool PollEvent(VideoEvent* out) override {
        while (pending_.empty()) {
            SDL_Event e;
            if (!video_.ok() || SDL_PollEvent(&e) == 0) return false;
            Translate(e);
        }
        *out = pending_.front();
        pending_.pop_front();
        return true;
    }

    bool WaitEvent(uint32_t timeoutMs) override {
        if (!pending_.empty()) return true;
        if (!video_.ok()) {
            SDL_Delay(timeoutMs);
            return false;
        }
        SDL_Event e;
        if (dummyDriver_) {
            // SDL waits on the dummy driver by polling every millisecond; nothing arrives there
            // but quit requests, so one look and a plain sleep keep an idle client idle.
            if (SDL_PollEvent(&e) == 0) {
                SDL_Delay(timeoutMs);
                if (SDL_PollEvent(&e) == 0) return false;
            }
        } else if (SDL_WaitEventTimeout(&e, static_cast<int>(timeoutMs)) == 0) {
            return false;
        }
        Translate(e);
        return true;
    }

    bool SetFullScreen(bool on, int lw, int lh) override {
        if (!window_) return false;
        if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
        fullScreen_ = on;
        SDL_RenderSetLogicalSize(renderer_.get(), on ? lw : 0, on ? lh : 0);
        return true;
    }
    bool IsFullScreen() const override { return fullScreen_; }

    bool CreateTexture(int w, int h, PixelFormat format) override {
        texture_.reset();
        if (!renderer_ || w <= 0 || h <= 0) return false;
        Uint32 f = format == PixelFormat::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
        texture_.reset(SDL_CreateTexture(renderer_.get(), f, SDL_TEXTUREACCESS_STREAMING, w, h));
        texW_ = w;
        texH_ = h;
        return texture_ != nullptr;
    }

    PixelFormat PreferredFormat() const override {
        // Renderers list 5-5-5 without showing it fast (the software one converts it pixel by
        // pixel, 4x slower); SDL's table-driven conversions start from 5-6-5.
        return PixelFormat::Rgb565;
    }

    bool LockTexture(uint16_t** pixels, int* pitchPixels) override {
        if (!texture_) return false;
        void* p = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_.get(), nullptr, &p, &pitch) != 0) return false;
        *pixels = static_cast<uint16_t*>(p);
        *pitchPixels = pitch / 2;
        return true;
    }

    void UnlockAndPresent() override {
        if (!texture_) return;
        SDL_UnlockTexture(texture_.get());
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
        SDL_RenderClear(renderer_.get());
        // In a window the picture keeps its size at the top-left (a frame larger than the client
        // area is cut off); in full screen the logical size scales it to the screen.
        SDL_Rect dst{0, 0, texW_, texH_};
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, fullScreen_ ? nullptr : &dst);
        SDL_RenderPresent(renderer_.get());
    }

    bool GetClipboardText(std::string* text) override {
        if (!video_.ok() || !SDL_HasClipboardText()) return false;
        char* utf8 = SDL_GetClipboardText();
        if (!utf8) return false;
        *text = Utf8ToWindows1252(utf8);
        SDL_free(utf8);
        return true;
    }

    void ShowSystemCursor(bool show) override {
        if (video_.ok()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
    void CaptureMouse(bool on) override {
        if (window_) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
    }
    bool HasKeyboardFocus() const override { return window_ && SDL_GetKeyboardFocus() == window_.get(); }
    void TakeFocus() override {
        if (window_ && SDL_GetKeyboardFocus() != window_.get()) SDL_SetWindowInputFocus(window_.get());
    }

    void SetIcon(const uint32_t* argb, int w, int h) override {
        if (!window_ || !argb || w <= 0 || h <= 0) return;
        // SDL only reads the pixels while it copies them into the window's icon.
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        SDL_SetWindowIcon(window_.get(), s);
        SDL_FreeSurface(s);
    }
    void SetBusyCursor(bool busy) override {
        if (!video_.ok()) return;
        if (busy) {
            if (!busyCursor_) busyCursor_.reset(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT));
            if (busyCursor_) SDL_SetCursor(busyCursor_.get());
        } else {
            SDL_SetCursor(SDL_GetDefaultCursor());
            busyCursor_.reset();
        }
    }

    bool GetMousePosition(int* x, int* y) const override {
        if (!window_) return false;
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_.get(), &wx, &wy);
        if (fullScreen_) {
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer_.get(), gx - wx, gy - wy, &lx, &ly);
            *x = static_cast<int>(lx);
            *y = static_cast<int>(ly);
        } else {
            *x = gx - wx;
            *y = gy - wy;
        }
        return true;
    }

  private:
    void Translate(const SDL_Event& e) {
        VideoEvent ev;
        switch (e.type) {
            case SDL_QUIT:
                ev.kind = VideoEvent::Kind::CloseRequested;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        ev.kind = VideoEvent::Kind::CloseRequested;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        ev.kind = VideoEvent::Kind::Resized;
                        ev.x = e.window.data1;
                        ev.y = e.window.data2;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        ev.kind = VideoEvent::Kind::Exposed;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        ev.kind = VideoEvent::Kind::FocusGained;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        ev.kind = VideoEvent::Kind::FocusLost;
                        break;
                    case SDL_WINDOWEVENT_ENTER:
                        ev.kind = VideoEvent::Kind::MouseEntered;
                        break;
                    case SDL_WINDOWEVENT_LEAVE:
                        ev.kind = VideoEvent::Kind::MouseLeft;
                        break;
                    default:
                        return;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                texture_.reset();  // its contents (or the texture itself) are gone
                ev.kind = VideoEvent::Kind::RenderReset;
                break;
            case SDL_MOUSEMOTION:
                ev.kind = VideoEvent::Kind::MouseMoved;
                ev.x = e.motion.x;
                ev.y = e.motion.y;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? VideoEvent::Kind::ButtonDown : VideoEvent::Kind::ButtonUp;
                ev.x = e.button.x;
                ev.y = e.button.y;
                if (e.button.button == SDL_BUTTON_LEFT)
                    ev.button = MouseButton::Left;
                else if (e.button.button == SDL_BUTTON_RIGHT)
                    ev.button = MouseButton::Right;
                else if (e.button.button == SDL_BUTTON_MIDDLE)
                    ev.button = MouseButton::Middle;
                else
                    return;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
            case SDL_TEXTINPUT: {
                std::vector<VideoEvent> keys;
                keys_.Translate(e, keys);
                pending_.insert(pending_.end(), keys.begin(), keys.end());
                return;
            }
            default:
                return;
        }
        pending_.push_back(ev);
    }

    VideoSubsystem video_;
    CursorPtr busyCursor_;
    const bool dummyDriver_ =
        video_.ok() && SDL_GetCurrentVideoDriver() && SDL_strcmp(SDL_GetCurrentVideoDriver(), "dummy") == 0;
    WindowPtr window_;
    RendererPtr renderer_;
    TexturePtr texture_;
    int texW_ = 0, texH_ = 0;
    bool fullScreen_ = false;
    SdlKeyTranslator keys_;
    std::deque<VideoEvent> pending_;
};

VideoBackend* g_installed = nullptr;

}  // namespace

std::unique_ptr<VideoBackend> CreateSdlVideoBackend() { return std::make_unique<SdlVideo>(); }

VideoBackend& Video() {
    if (g_installed) return *g_installed;
    static std::unique_ptr<VideoBackend> sdl = CreateSdlVideoBackend();
    return *sdl;
}

void SetVideoBackend(VideoBackend* backend) { g_installed = backend; }

}  // namespace platform
