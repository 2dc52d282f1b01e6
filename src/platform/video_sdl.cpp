// The SDL video backend. Every SDL handle is owned by a unique_ptr with its own deleter, and the
// video subsystem by one guard, so a failed step leaves nothing behind.
//
// With the software renderer a texture costs a second copy of the picture: the renderer copies it
// into the window's surface at each present. There, a window whose surface is 0x00RRGGBB of the
// texture's size lends that surface itself as the texture's pixels, and a present hands the
// changed rows to the desktop; any other case (full screen's scaling, a window of another size,
// 16-bit textures, a renderer of its own memory) keeps the texture.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyboard_sdl.h"
#include "platform/video.h"

namespace platform {

// The connection to the X display that shows the window (its events arrive there), -1 when the
// window is not on X (video_sdl_display.cpp: the X headers' macros stay out of this file).
int SdlDisplayConnection(SDL_Window* window);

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

Uint32 SdlFormat(PixelFormat f) {
    switch (f) {
        case PixelFormat::Rgb555:
            return SDL_PIXELFORMAT_RGB555;
        case PixelFormat::Rgb565:
            return SDL_PIXELFORMAT_RGB565;
        case PixelFormat::Xrgb8888:
            break;
    }
    return SDL_PIXELFORMAT_RGB888;  // SDL's name for 0x00RRGGBB in a 32-bit word
}

// An OpenGL renderer whose driver draws on the processor (its GL_RENDERER names a software
// rasteriser). Its context is current right after SDL_CreateRenderer.
bool RasterisesOnProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (text.find(soft) != std::string::npos) return true;
    return false;
}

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
        // SDL's first choice: OpenGL where there is a display, software otherwise. An OpenGL that
        // rasterises on the processor (no graphics card: Xvfb, many virtual machines) redraws the
        // whole window on two threads of its own at every present (in the world, where lamps
        // flicker five times a second, 1.7 % of a core under Xvfb, and 60 wake-ups a second);
        // there the software renderer on the window's own surface, not a texture of OpenGL,
        // hands only the changed rows to the display (0.8 % with everything else, 15 wake-ups).
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
        if (renderer_ && RasterisesOnProcessor(renderer_.get())) {
            renderer_.reset();
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
        if (!renderer_) {
            window_.reset();
            return false;
        }
        SDL_RendererInfo info;
        softwareRenderer_ = SDL_GetRendererInfo(renderer_.get(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        SDL_StartTextInput();
        displayHandle_ = SdlDisplayConnection(window_.get());
        return true;
    }

    void DestroyWindow() override {
        texture_.reset();
        locked_ = false;
        held_ = Holder::Nothing;
        softwareRenderer_ = false;
        displayHandle_ = -1;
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
    WindowSize GetClientSize() const override {
        WindowSize s;
        if (window_) SDL_GetWindowSize(window_.get(), &s.width, &s.height);
        return s;
    }
    void SetPosition(int x, int y) override {
        if (window_) SDL_SetWindowPosition(window_.get(), x, y);
    }
    WindowPoint GetPosition() const override {
        WindowPoint p;
        if (window_) SDL_GetWindowPosition(window_.get(), &p.x, &p.y);
        return p;
    }
    WindowBorders GetBorders() const override {
        WindowBorders b;
        if (window_ && SDL_GetWindowBordersSize(window_.get(), &b.top, &b.left, &b.bottom, &b.right) != 0) b = {};
        return b;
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
        while (pending_.empty() && injected_.empty()) {
            SDL_Event e;
            if (!video_.ok() || SDL_PollEvent(&e) == 0) return false;
            Translate(e);
        }
        if (pending_.empty()) {
            // Made events come after what the desktop had sent before them.
            *out = injected_.front();
            injected_.pop_front();
            const bool mouse = out->kind == VideoEvent::Kind::MouseMoved || out->kind == VideoEvent::Kind::ButtonDown ||
                               out->kind == VideoEvent::Kind::ButtonUp;
            if (mouse) injectedMouse_ = WindowPoint{out->x, out->y};
            return true;
        }
        *out = pending_.front();
        pending_.pop_front();
        return true;
    }

    void InjectEvent(const VideoEvent& e) override { injected_.push_back(e); }

    using VideoBackend::WaitEvent;
    bool WaitEvent(uint32_t timeoutMs, const SocketWatch& sockets) override {
        if (!pending_.empty() || !injected_.empty()) return true;
        if (!video_.ok()) return WaitWatched(sockets, -1, timeoutMs);
        SDL_Event e;
        // SDL's own queue first (this also reads what the display sent).
        if (SDL_PollEvent(&e) != 0) {
            Translate(e);
            return true;
        }
        // The dummy driver gets nothing but quit requests, which SDL makes from signals the
        // program handles itself; an X display is one connection. Both are waited on in one poll
        // with the sockets and the wake-up, so an idle client sleeps until something comes.
        if (dummyDriver_ || displayHandle_ >= 0) {
            bool ready = WaitWatched(sockets, displayHandle_, timeoutMs);
            if (SDL_PollEvent(&e) != 0) {
                Translate(e);
                ready = true;
            }
            return ready;
        }
        // Another driver: SDL's wait, in slices short enough that the sockets are looked at.
        constexpr uint32_t kSliceMs = 10;
        for (uint32_t left = timeoutMs;;) {
            if (WaitWatched(sockets, -1, 0)) return true;
            const uint32_t slice = sockets.Empty() ? left : std::min(left, kSliceMs);
            if (SDL_WaitEventTimeout(&e, static_cast<int>(slice)) != 0) {
                Translate(e);
                return true;
            }
            if (left <= slice) return false;
            left -= slice;
        }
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
        locked_ = false;
        held_ = Holder::Nothing;
        if (!renderer_ || w <= 0 || h <= 0) return false;
        texture_.reset(SDL_CreateTexture(renderer_.get(), SdlFormat(format), SDL_TEXTUREACCESS_STREAMING, w, h));
        if (!texture_) return false;
        SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
        texW_ = w;
        texH_ = h;
        texFormat_ = format;
        return true;
    }

    PixelFormat PreferredFormat() const override {
        // Measured (moravel-bench, BM_SdlUploadOnly, 800 x 600): SDL's own part of a present
        // with an untouched texture. Software renderer (dummy driver): 0x00RRGGBB 52 us (a row
        // copy into the window), 5-6-5 500 us, 5-5-5 1760 us (converted pixel by pixel). OpenGL
        // renderer under Xvfb, CPU time: 1.1 ms, 1.6 ms, 3.3 ms (it converts 16-bit textures
        // itself). Writing the wider pixels ourselves costs less than either conversion of SDL.
        return PixelFormat::Xrgb8888;
    }

    TexturePixels LockTexture() override { return LockArea({0, 0, texW_, texH_}, true); }

    TexturePixels LockTextureArea(int x, int y, int w, int h) override {
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > texW_ - w || y > texH_ - h) return {};
        return LockArea({x, y, w, h}, x == 0 && y == 0 && w == texW_ && h == texH_);
    }

    void UnlockTexture() override {
        if (!texture_ || !locked_) return;
        if (held_ == Holder::Surface) {
            // Locks without a present between them (none the program makes) end as one whole.
            if (changed_.size() >= kMaxChangedAreas) changed_.assign(1, SDL_Rect{0, 0, texW_, texH_});
            changed_.push_back(lockedArea_);
        } else {
            SDL_UnlockTexture(texture_.get());
        }
        locked_ = false;
    }

    void Present() override {
        if (!texture_ || locked_) return;
        if (held_ == Holder::Surface) {
            // The surface holds the picture: the rows written since the last present go out (all of
            // it when the window must be shown again).
            if (changed_.empty()) {
                SDL_UpdateWindowSurface(window_.get());
            } else {
                SDL_UpdateWindowSurfaceRects(window_.get(), changed_.data(), static_cast<int>(changed_.size()));
            }
            changed_.clear();
            return;
        }
        // In a window the picture keeps its size at the top-left (a frame larger than the client
        // area is cut off); in full screen the logical size scales it to the screen. Only what
        // the picture leaves uncovered needs clearing (a whole-window fill costs as much as the
        // copy itself in the software renderer).
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh);
        if (fullScreen_ || ow > texW_ || oh > texH_) {
            SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
            SDL_RenderClear(renderer_.get());
        }
        SDL_Rect dst{0, 0, texW_, texH_};
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, fullScreen_ ? nullptr : &dst);
        SDL_RenderPresent(renderer_.get());
    }

    bool ReadShownPicture(std::vector<uint32_t>* pixels, int* width, int* height) override {
        if (!renderer_ || !pixels || !width || !height) return false;
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0 || w <= 0 || h <= 0) return false;
        pixels->assign(size_t(w) * size_t(h), 0);
        if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGB888, pixels->data(), w * 4) != 0)
            return false;
        *width = w;
        *height = h;
        return true;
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
    bool IsMinimized() const override {
        return window_ && (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
    }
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

    std::optional<WindowPoint> GetMousePosition() const override {
        if (!window_) return std::nullopt;
        if (injectedMouse_) return injectedMouse_;
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(window_.get(), &wx, &wy);
        if (fullScreen_) {
            float lx = 0, ly = 0;
            SDL_RenderWindowToLogical(renderer_.get(), gx - wx, gy - wy, &lx, &ly);
            return WindowPoint{static_cast<int>(lx), static_cast<int>(ly)};
        }
        return WindowPoint{gx - wx, gy - wy};
    }

  private:
    // Where the picture was last written: the texture, or the window's own surface.
    enum class Holder { Nothing, Texture, Surface };

    // The window's surface when it can stand for the texture: a window (not full screen) on the
    // software renderer whose surface has the texture's size and 0x00RRGGBB pixels.
    SDL_Surface* LendableSurface() const {
        if (!softwareRenderer_ || fullScreen_ || texFormat_ != PixelFormat::Xrgb8888 || !window_) return nullptr;
        SDL_Surface* s = SDL_GetWindowSurface(window_.get());
        if (!s || !s->pixels || !s->format || s->format->format != SDL_PIXELFORMAT_RGB888 || SDL_MUSTLOCK(s) ||
            s->w != texW_ || s->h != texH_)
            return nullptr;
        return s;
    }

    // Lock `area` of the picture in the surface or the texture. A part may not be written where
    // the rest of the picture is not (the window changed since the last upload): that lock fails,
    // which the caller takes for a lost texture (it makes the texture again and uploads it whole).
    TexturePixels LockArea(const SDL_Rect& area, bool whole) {
        if (!texture_ || locked_) return {};
        SDL_Surface* s = LendableSurface();
        const Holder to = s ? Holder::Surface : Holder::Texture;
        if (!whole && held_ != Holder::Nothing && held_ != to) return {};
        void* p = nullptr;
        int pitch = 0;
        if (s) {
            pitch = s->pitch;
            p = static_cast<uint8_t*>(s->pixels) + ptrdiff_t(area.y) * pitch + ptrdiff_t(area.x) * 4;
        } else if (SDL_LockTexture(texture_.get(), whole ? nullptr : &area, &p, &pitch) != 0) {
            return {};
        }
        if (to != held_) changed_.clear();
        held_ = to;
        locked_ = true;
        lockedArea_ = area;
        return {p, area.w, area.h, pitch, texFormat_};
    }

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
                        if (held_ == Holder::Surface) {
                            // SDL makes the window's surface anew at its new size: the picture it
                            // held is gone and must be uploaded again.
                            held_ = Holder::Nothing;
                            pending_.push_back(ev);
                            ev = {};
                            ev.kind = VideoEvent::Kind::RenderReset;
                        }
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
                    case SDL_WINDOWEVENT_RESTORED:
                        ev.kind = VideoEvent::Kind::Restored;
                        break;
                    default:
                        return;
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                texture_.reset();  // its contents (or the texture itself) are gone
                locked_ = false;
                held_ = Holder::Nothing;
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
    int displayHandle_ = -1;  // the X display's connection, -1 on other drivers
    WindowPtr window_;
    RendererPtr renderer_;
    TexturePtr texture_;
    int texW_ = 0, texH_ = 0;
    PixelFormat texFormat_ = PixelFormat::Rgb555;
    bool locked_ = false;
    bool softwareRenderer_ = false;
    Holder held_ = Holder::Nothing;
    SDL_Rect lockedArea_{};
    static constexpr size_t kMaxChangedAreas = 16;
    std::vector<SDL_Rect> changed_;  // written into the surface since the last present
    bool fullScreen_ = false;
    SdlKeyTranslator keys_;
    std::deque<VideoEvent> pending_;
    std::deque<VideoEvent> injected_;  // made by the program (InjectEvent)
    std::optional<WindowPoint> injectedMouse_;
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
