#include "core/gfx/presentation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "platform/display_lock.h"
#include "platform/message_box.h"
#include "platform/video.h"

int32_t g_frameWidth = 640;
int32_t g_frameHeight = 480;
int32_t g_gameAreaOffsetX = 0;
int32_t g_gameAreaOffsetY = 0;
int32_t g_frameRingStart = 0;
uint16_t* g_frameBufferPixels = nullptr;

namespace {

// Larger than any screen this client runs on; keeps the pixel counts far inside 32 bits.
constexpr int32_t kMaxFrameSide = 8192;

DisplayState g_display;
std::unique_ptr<FrameBitmap> g_frame;
PresentationCalls g_calls;
HueColoursFn g_hueColours = nullptr;
bool g_testPattern = true;

// The texture as last made.
struct TextureState {
    bool valid = false;
    int32_t width = 0, height = 0;
    platform::PixelFormat format = platform::PixelFormat::Rgb555;
} g_texture;

// The screen copy (see ComposeOnScreenCopy); guarded by the display lock.
std::vector<uint16_t> g_screenCopy;
int32_t g_screenCopyW = 0, g_screenCopyH = 0;
std::atomic<bool> g_screenCopyFlagged{false};

// The texture's format: 5-6-5 when the settings ask for it, else what the renderer shows
// fastest. Either way the frame buffer stays 5-5-5 and is converted on the way when needed.
platform::PixelFormat WantedFormat() {
    return g_settings.use565 ? platform::PixelFormat::Rgb565 : platform::Video().PreferredFormat();
}

// Lock the texture for a frame of the current size, making it (again) when it is missing, lost
// or of another size or format. False: nothing is shown this time.
bool LockSurface(uint16_t** pixels, int32_t* pitch) {
    platform::VideoBackend& v = platform::Video();
    const platform::PixelFormat f = WantedFormat();
    if (!g_texture.valid || g_texture.width != g_frameWidth || g_texture.height != g_frameHeight ||
        g_texture.format != f) {
        g_texture.valid = v.CreateTexture(g_frameWidth, g_frameHeight, f);
        g_texture.width = g_frameWidth;
        g_texture.height = g_frameHeight;
        g_texture.format = f;
        g_display.surfaceIs565 = f == platform::PixelFormat::Rgb565;
        if (!g_texture.valid) return false;
    }
    int p = 0;
    if (!v.LockTexture(pixels, &p) || p < g_frameWidth) {
        // Lost (a render-target reset): make it again now, show it from the next frame on.
        g_texture.valid = v.CreateTexture(g_frameWidth, g_frameHeight, f);
        return false;
    }
    *pitch = p;
    return true;
}

void CopyRowSegment(uint16_t* dst, const uint16_t* src, int64_t n, bool to565) {
    if (!to565) {
        std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint16_t));
        return;
    }
    // Four pixels per 64-bit word (the loads go through memcpy: no type punning).
    int64_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t p;
        std::memcpy(&p, src + i, sizeof p);
        p = (p & 0x001f001f001f001fULL) | ((p & 0x7fe07fe07fe07fe0ULL) << 1);
        std::memcpy(dst + i, &p, sizeof p);
    }
    for (; i < n; ++i) dst[i] = Pixel555To565(src[i]);
}

// One rectangle of the buffer (sx, sy, w x h) to the surface at (dx, dy).
void CopyRect(uint16_t* surface, int32_t pitch, const uint16_t* frame, int32_t frameWidth, int32_t sx, int32_t sy,
              int32_t w, int32_t h, int32_t dx, int32_t dy, bool to565) {
    if (w <= 0 || h <= 0) return;
    for (int32_t r = 0; r < h; ++r)
        CopyRowSegment(surface + static_cast<int64_t>(dy + r) * pitch + dx,
                       frame + static_cast<int64_t>(sy + r) * frameWidth + sx, w, to565);
}

void CopyRowsImpl(uint16_t* surface, const uint16_t* frame, int64_t firstTarget, int64_t firstSource, int32_t pitch,
                  int64_t count, int32_t frameWidth, bool to565) {
    if (frameWidth <= 0) return;
    int64_t target = firstTarget, source = firstSource, left = count;
    while (left > 0) {
        const int64_t row = target / frameWidth, col = target % frameWidth;
        const int64_t n = std::min<int64_t>(left, frameWidth - col);
        CopyRowSegment(surface + row * pitch + col, frame + source, n, to565);
        target += n;
        source += n;
        left -= n;
    }
}

// Show the picture held in `picture` (frame size, picture order) on the texture.
void UploadPicture(const uint16_t* picture, int32_t w, int32_t h) {
    uint16_t* surface = nullptr;
    int32_t pitch = 0;
    if (!LockSurface(&surface, &pitch)) return;
    CopyRowsImpl(surface, picture, 0, 0, pitch, static_cast<int64_t>(w) * h, w, g_display.surfaceIs565);
    platform::Video().UnlockAndPresent();
}

uint16_t Rgb555(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

}  // namespace

const DisplayState& GetDisplayState() { return g_display; }
PresentationCalls& PresentationCallPoints() { return g_calls; }
void SetHueColourSource(HueColoursFn fn) { g_hueColours = fn; }
void SetFillTestPattern(bool on) { g_testPattern = on; }

bool IsAllowedDisplayMode(int32_t width, int32_t height) {
    return (width == 640 && height == 480) || (width == 800 && height == 600);
}

std::unique_ptr<FrameBitmap> CreateFrameDIB(int32_t width, int32_t height, uint16_t** pixels) {
    *pixels = nullptr;
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide) return nullptr;
    auto bmp = std::make_unique<FrameBitmap>();
    bmp->width = width;
    bmp->height = height;
    bmp->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    *pixels = bmp->pixels.data();
    return bmp;
}

void DeleteFrameBitmap() {
    g_frame.reset();
    g_frameBufferPixels = nullptr;
}

void CreateFrameBuffer() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    DeleteFrameBitmap();
    uint16_t* pixels = nullptr;
    g_frame = CreateFrameDIB(g_frameWidth, g_frameHeight, &pixels);
    if (!g_frame) {
        MVReport::error("CreateFrameBuffer: cannot make a frame of %d x %d.\n", g_frameWidth, g_frameHeight);
        return;
    }
    g_frameBufferPixels = pixels;
    g_frameRingStart = 0;
    if (g_testPattern) FillTestPattern(pixels, g_frameWidth, g_frameHeight);
    if (g_calls.invalidateView) g_calls.invalidateView();
}

void RecreateDrawContext() {
    if (g_calls.recreateDrawContext)
        g_calls.recreateDrawContext();
    else
        CreateFrameBuffer();
}

void BlitBitmap(uint16_t* target, int32_t tw, int32_t th, int32_t x, int32_t y, int32_t w, int32_t h,
                const FrameBitmap& bmp, int32_t sx, int32_t sy) {
    if (!target) return;
    // Clip against the source bitmap, then against the target.
    int64_t x0 = x, y0 = y, sx0 = sx, sy0 = sy, cw = w, ch = h;
    if (sx0 < 0) {
        x0 -= sx0;
        cw += sx0;
        sx0 = 0;
    }
    if (sy0 < 0) {
        y0 -= sy0;
        ch += sy0;
        sy0 = 0;
    }
    cw = std::min<int64_t>(cw, bmp.width - sx0);
    ch = std::min<int64_t>(ch, bmp.height - sy0);
    if (x0 < 0) {
        sx0 -= x0;
        cw += x0;
        x0 = 0;
    }
    if (y0 < 0) {
        sy0 -= y0;
        ch += y0;
        y0 = 0;
    }
    cw = std::min<int64_t>(cw, tw - x0);
    ch = std::min<int64_t>(ch, th - y0);
    if (cw <= 0 || ch <= 0) return;
    for (int64_t r = 0; r < ch; ++r)
        std::memcpy(target + (y0 + r) * tw + x0, bmp.pixels.data() + (sy0 + r) * bmp.width + sx0,
                    static_cast<size_t>(cw) * sizeof(uint16_t));
}

void StartDirectDraw() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    int32_t w = 640, h = 480;
    if (g_calls.isInGame && g_calls.isInGame()) {
        int rw = 0, rh = 0;
        if (std::sscanf(g_settings.FullScreenRes.c_str(), "%dx%d", &rw, &rh) == 2 && IsAllowedDisplayMode(rw, rh)) {
            w = rw;
            h = rh;
        }
    }
    bool taken = platform::Video().SetFullScreen(true, w, h);
    if (!taken && (w != 640 || h != 480)) {
        // The in-game mode was refused: the mode every display has.
        MVReport::warning("StartDirectDraw: full screen at %d x %d refused; trying 640 x 480.\n", w, h);
        w = 640;
        h = 480;
        taken = platform::Video().SetFullScreen(true, w, h);
    }
    if (!taken) {
        MVReport::warning("StartDirectDraw: full screen at %d x %d refused.\n", w, h);
        g_display.fullScreen = false;
        return;
    }
    g_display.started = true;
    g_frameWidth = w;
    g_frameHeight = h;
    g_gameAreaOffsetX = 0;
    g_gameAreaOffsetY = 0;
    RecreateDrawContext();
    // The renderer always shows a finished picture; page flipping is kept as asked.
    g_display.flipChain = g_settings.PageFlip;
    // The texture is the primary surface: without it nothing can be shown in full screen, so the
    // desktop gets its mode back.
    const platform::PixelFormat f = WantedFormat();
    g_texture.valid = platform::Video().CreateTexture(w, h, f);
    g_texture.width = w;
    g_texture.height = h;
    g_texture.format = f;
    if (!g_texture.valid) {
        platform::ShowMessageBox("Note!", "Failed to create primary surface.", platform::BoxIcon::None);
        platform::Video().SetFullScreen(false, 0, 0);
        g_display.started = false;
        g_display.flipChain = false;
        g_display.fullScreen = false;
        return;
    }
    g_display.surfaceIs565 = f == platform::PixelFormat::Rgb565;
    g_display.fullScreen = true;
}

void StopDirectDraw() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    if (g_display.started) {
        platform::Video().SetFullScreen(false, 0, 0);
        g_display.started = false;
        g_display.flipChain = false;
        g_texture.valid = false;
    }
    g_display.fullScreen = false;
}

int64_t PictureRingStart(int64_t ringStart, int32_t width, int32_t height, int32_t offsetX, int32_t offsetY) {
    const int64_t total = static_cast<int64_t>(width) * height;
    if (total <= 0) return 0;
    int64_t s = (ringStart - static_cast<int64_t>(width) * offsetY - offsetX) % total;
    return s < 0 ? s + total : s;
}

void UnrollRectangles(uint16_t* surface, int32_t pitch, const uint16_t* frame, int32_t w, int32_t h, int64_t start,
                      bool to565) {
    const int32_t x = static_cast<int32_t>(start % w), y = static_cast<int32_t>(start / w);
    if (x == 0 && y == 0) {
        CopyRect(surface, pitch, frame, w, 0, 0, w, h, 0, 0, to565);
        return;
    }
    CopyRect(surface, pitch, frame, w, x, y, w - x, h - y, 0, 0, to565);
    if (x != 0) CopyRect(surface, pitch, frame, w, 0, y + 1, x, h - y - 1, w - x, 0, to565);
    if (y != 0) CopyRect(surface, pitch, frame, w, x, 0, w - x, y, 0, h - y, to565);
    if (x != 0) CopyRect(surface, pitch, frame, w, 0, 0, x, y + 1, w - x, h - y - 1, to565);
}

void UnrollRuns(uint16_t* surface, int32_t pitch, const uint16_t* frame, int32_t w, int32_t h, int64_t start,
                bool to565) {
    const int64_t total = static_cast<int64_t>(w) * h;
    CopyRowsImpl(surface, frame, 0, start, pitch, total - start, w, to565);
    if (start != 0) CopyRowsImpl(surface, frame, total - start, 0, pitch, start, w, to565);
}

void CopyRows(uint16_t* surface, const uint16_t* frame, int64_t firstTarget, int64_t firstSource, int32_t pitch,
              int64_t count, int32_t frameWidth) {
    CopyRowsImpl(surface, frame, firstTarget, firstSource, pitch, count, frameWidth, false);
}

void CopyRows555To565(uint16_t* surface, const uint16_t* frame, int64_t firstTarget, int64_t firstSource, int32_t pitch,
                      int64_t count, int32_t frameWidth) {
    CopyRowsImpl(surface, frame, firstTarget, firstSource, pitch, count, frameWidth, true);
}

void PresentFrame() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    if (g_calls.pollCursorPos) g_calls.pollCursorPos();
    if (!g_frameBufferPixels || !g_frame) return;
    const int32_t w = g_frame->width, h = g_frame->height;
    const int64_t start = PictureRingStart(g_frameRingStart, w, h, g_gameAreaOffsetX, g_gameAreaOffsetY);
    // In a window (and with GDI full screen) the picture goes by rectangles, in full screen by runs.
    const bool byRectangles = !g_display.fullScreen || g_settings.GDIFullScreen;
    auto unroll = byRectangles ? UnrollRectangles : UnrollRuns;

    if (g_settings.MouseThread) {
        // The cursor timer draws into the screen copy, so the picture goes there first.
        g_screenCopy.resize(static_cast<size_t>(w) * h);
        g_screenCopyW = w;
        g_screenCopyH = h;
        unroll(g_screenCopy.data(), w, g_frameBufferPixels, w, h, start, false);
        g_screenCopyFlagged = false;
        UploadPicture(g_screenCopy.data(), w, h);
    } else {
        uint16_t* surface = nullptr;
        int32_t pitch = 0;
        if (LockSurface(&surface, &pitch)) {
            unroll(surface, pitch, g_frameBufferPixels, w, h, start, g_display.surfaceIs565);
            platform::Video().UnlockAndPresent();
        }
    }
    if (g_calls.endFrame) g_calls.endFrame();
}

void ComposeOnScreenCopy(const std::function<void(uint16_t*, int32_t, int32_t)>& fn) {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    if (g_screenCopy.empty()) return;
    fn(g_screenCopy.data(), g_screenCopyW, g_screenCopyH);
    g_screenCopyFlagged = true;
}

void PresentScreenCopyIfFlagged() {
    if (!g_screenCopyFlagged.load()) return;
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    g_screenCopyFlagged = false;
    if (g_screenCopy.empty() || g_screenCopyW != g_frameWidth || g_screenCopyH != g_frameHeight) return;
    UploadPicture(g_screenCopy.data(), g_screenCopyW, g_screenCopyH);
}

void OnTexturesLost() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    g_texture.valid = false;
}

void ClearBackBuffer() {
    if (g_frame) std::fill(g_frame->pixels.begin(), g_frame->pixels.end(), uint16_t{0});
}

void ClearGameView(int32_t viewWidth, int32_t viewHeight) {
    if (!g_frame) return;
    const int32_t w = g_frame->width, h = g_frame->height;
    const int64_t total = static_cast<int64_t>(w) * h;
    const int64_t rowLen = std::clamp<int64_t>(viewWidth, 0, w);
    const int64_t rows = std::clamp<int64_t>(viewHeight, 0, h);
    int64_t start = PictureRingStart(g_frameRingStart, w, h, 0, 0);
    uint16_t* px = g_frame->pixels.data();
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t first = std::min(rowLen, total - start);
        std::fill(px + start, px + start + first, uint16_t{0});
        std::fill(px, px + (rowLen - first), uint16_t{0});
        start = (start + w) % total;
    }
}

void HueGreyRow(uint16_t* target, const uint16_t* source, int32_t count, int32_t hueEntry) {
    const uint16_t* colours = g_hueColours ? g_hueColours(hueEntry) : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t p = source[i];
        if (p == 0) continue;
        const int r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        target[i] = (colours && r == g && g == b) ? colours[r] : p;
    }
}

void FillTestPattern(uint16_t* px, int32_t w, int32_t h) {
    if (!px || w <= 0 || h <= 0) return;
    static const uint16_t kBars[8] = {Rgb555(31, 31, 31), Rgb555(31, 31, 0), Rgb555(0, 31, 31), Rgb555(0, 31, 0),
                                      Rgb555(31, 0, 31),  Rgb555(31, 0, 0),  Rgb555(0, 0, 31),  Rgb555(4, 4, 4)};
    const int32_t barsBottom = h * 2 / 3;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            uint16_t c;
            if (y < barsBottom) {
                c = kBars[std::min<int32_t>(7, x * 8 / w)];
                if ((x % 32 == 0 || y % 32 == 0)) c = Rgb555(8, 8, 8);  // a grid shows scaling faults
            } else {
                const int v = static_cast<int>(static_cast<int64_t>(x) * 32 / w);  // grey ramp
                c = Rgb555(v, v, v);
            }
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) c = Rgb555(31, 16, 0);
            px[static_cast<int64_t>(y) * w + x] = c;
        }
    }
}

void ResetPresentationForTest() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    DeleteFrameBitmap();
    g_display = DisplayState{};
    g_texture = TextureState{};
    g_screenCopy.clear();
    g_screenCopyW = g_screenCopyH = 0;
    g_screenCopyFlagged = false;
    g_calls = PresentationCalls{};
    g_hueColours = nullptr;
    g_testPattern = true;
    g_frameWidth = 640;
    g_frameHeight = 480;
    g_gameAreaOffsetX = g_gameAreaOffsetY = 0;
    g_frameRingStart = 0;
}
