/*
 * Simulates a window, its texture and its event queue in plain fields, so that a test can drive
 * the backend and read the results without a display. Window calls update the record at once, and
 * a size change also queues a Resized event for PollEvent to hand out in order. A picture goes
 * through CreateTexture, a lock, writes into the returned pixels, UnlockTexture and Present;
 * textureValid_ and locked_ decide which of these steps take effect.
 */
#include "platform/video_headless.h"

#include <cstring>

namespace platform {

void HeadlessVideo::PushKey(VideoEvent::Kind kind, uint32_t virtualKey, uint32_t keyData, bool ctrl, bool shift,
                            bool alt) {
    VideoEvent e;
    e.kind = kind;
    e.key.virtualKey = virtualKey;
    e.key.keyData = keyData;
    e.key.ctrl = ctrl;
    e.key.shift = shift;
    e.key.alt = alt;
    // Alt alone makes a system key, as with Alt+F4; Ctrl+Alt, which is how Windows reports AltGr,
    // does not.
    e.key.system = alt && !ctrl;
    events_.push_back(e);
}

void HeadlessVideo::PushChar(uint8_t ch) {
    VideoEvent e;
    e.kind = VideoEvent::Kind::Char;
    e.ch = ch;
    events_.push_back(e);
}

// T must be as wide as a texture pixel, otherwise the result is empty. Rows are copied one by one
// to drop the padding: 800 16-bit pixels with an extraPitch of 8 are 1616 bytes apart, of which
// 1600 are copied.
template <typename T>
std::vector<T> HeadlessVideo::PictureAs() const {
    if (sizeof(T) != static_cast<size_t>(BytesPerPixel(texFormat))) return {};
    std::vector<T> out(static_cast<size_t>(texW) * static_cast<size_t>(texH));
    for (int y = 0; y < texH; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * texW, texture.data() + y * PitchBytes(), texW * sizeof(T));
    return out;
}

std::vector<uint16_t> HeadlessVideo::Picture() const { return PictureAs<uint16_t>(); }
std::vector<uint32_t> HeadlessVideo::PictureXrgb8888() const { return PictureAs<uint32_t>(); }

bool HeadlessVideo::CreateWindow(const std::string& t, int w, int h, bool r) {
    if (refuseWindow) return false;
    windowExists = true;
    title = t;
    clientW = w;
    clientH = h;
    resizable = r;
    fullScreen = false;
    return true;
}

void HeadlessVideo::DestroyWindow() {
    windowExists = false;
    textureValid_ = false;
    fullScreen = false;
}

void HeadlessVideo::SetClientSize(int w, int h) {
    if (!windowExists || (w == clientW && h == clientH)) return;
    clientW = w;
    clientH = h;
    VideoEvent e;
    e.kind = VideoEvent::Kind::Resized;
    e.x = w;
    e.y = h;
    events_.push_back(e);
}

bool HeadlessVideo::PollEvent(VideoEvent* out) {
    if (events_.empty()) return false;
    *out = events_.front();
    events_.pop_front();
    // Mouse position and focus change when the event is taken, not when it is pushed, so they
    // agree with what the caller has seen so far.
    if (out->kind == VideoEvent::Kind::MouseMoved || out->kind == VideoEvent::Kind::ButtonDown ||
        out->kind == VideoEvent::Kind::ButtonUp) {
        mouseX = out->x;
        mouseY = out->y;
    } else if (out->kind == VideoEvent::Kind::FocusGained) {
        focused = true;
    } else if (out->kind == VideoEvent::Kind::FocusLost) {
        focused = false;
    }
    return true;
}

bool HeadlessVideo::SetFullScreen(bool on, int lw, int lh) {
    // Runs before any check or change, so the callback still sees the old state, and it is called
    // even when the switch is then refused.
    if (onSetFullScreen) onSetFullScreen(on);
    if (!windowExists || (on && refuseFullScreen)) return false;
    for (const DisplayMode& m : refusedModes)
        if (on && m.width == lw && m.height == lh) return false;
    // A repeated switch must stop here: saving again would replace the window's old size with the
    // desktop's.
    if (on == fullScreen) return true;
    fullScreen = on;
    logicalW = on ? lw : 0;
    logicalH = on ? lh : 0;
    // Like a desktop, the window takes the whole screen and later gets its old size back, and
    // says so with size events.
    if (on) {
        savedW_ = clientW;
        savedH_ = clientH;
        SetClientSize(desktop.width, desktop.height);
    } else {
        SetClientSize(savedW_, savedH_);
    }
    return true;
}

bool HeadlessVideo::CreateTexture(int w, int h, PixelFormat format) {
    textureValid_ = false;
    if (!windowExists || refuseTexture || w <= 0 || h <= 0) return false;
    texW = w;
    texH = h;
    texFormat = format;
    // PitchBytes reads texW, texFormat and extraPitch, so all three must be set by now; a later
    // change of extraPitch would no longer match this buffer.
    texture.assign(PitchBytes() * h, 0);
    textureValid_ = true;
    ++texturesMade;
    return true;
}

TexturePixels HeadlessVideo::LockTexture() {
    // The loss happens once, but locks keep failing until CreateTexture succeeds again.
    if (loseTextureOnNextLock) {
        loseTextureOnNextLock = false;
        textureValid_ = false;
    }
    if (!textureValid_ || locked_) return {};
    locked_ = true;
    lockX = lockY = 0;
    lockW = texW;
    lockH = texH;
    return {texture.data(), texW, texH, static_cast<int32_t>(PitchBytes()), texFormat};
}

TexturePixels HeadlessVideo::LockTextureArea(int x, int y, int w, int h) {
    // Subtracting avoids the overflow x + w could have: with texW 800 and w 100, x may be at most
    // 700. A refused area leaves loseTextureOnNextLock pending.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x > texW - w || y > texH - h) return {};
    TexturePixels t = LockTexture();
    if (!t.pixels) return {};
    lockX = x, lockY = y, lockW = w, lockH = h;
    t.pixels = texture.data() + size_t(y) * PitchBytes() + size_t(x) * size_t(BytesPerPixel(texFormat));
    t.width = w;
    t.height = h;
    return t;
}

void HeadlessVideo::UnlockTexture() {
    if (!locked_) return;
    locked_ = false;
    ++uploads;
}

void HeadlessVideo::Present() {
    if (textureValid_ && !locked_) ++presents;
}

bool HeadlessVideo::GetClipboardText(std::string* text) {
    if (!hasClipboard) return false;
    *text = clipboard;
    return true;
}

void HeadlessVideo::SetIcon(const uint32_t* argb, int w, int h) {
    iconW = iconH = 0;
    icon.clear();
    if (!argb || w <= 0 || h <= 0) return;
    iconW = w;
    iconH = h;
    icon.assign(argb, argb + static_cast<size_t>(w) * h);
}

std::optional<WindowPoint> HeadlessVideo::GetMousePosition() const {
    if (!windowExists) return std::nullopt;
    return WindowPoint{mouseX, mouseY};
}

}  // namespace platform
