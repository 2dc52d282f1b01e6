#include "core/gfx/presentation.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/app/mv_report.h"
#include "core/app/no_coverage.h"
#include "core/files/config.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/vector_clones.h"
#include "platform/display_lock.h"
#include "platform/socket_watch.h"
#include "platform/message_box.h"
#include "platform/video.h"

FrameBuffer g_frame;
Point g_gameAreaOffset;

namespace {

using platform::PixelFormat;
using platform::TexturePixels;

// Larger than any screen this client runs on; keeps the pixel counts far inside 32 bits.
constexpr int32_t kMaxFrameSide = 8192;

DisplayState g_display;
PresentationHost g_defaultHost;
PresentationHost* g_host = &g_defaultHost;
HueColoursFn g_hueColours = nullptr;
bool g_testPattern = true;

// What the texture holds and whether the screen must be shown again.
bool g_frameChanged = false;
// Since the last present: a drawing that did not say where (g_changedAnywhere), else the screen
// rectangles of those that did, each compared on its own (the thin edges of the game view lie at
// the top and the bottom of the screen: united with a changed piece of the scene between them
// they would span every row). Past kMaxChangedAreas they are united into the last one.
constexpr size_t kMaxChangedAreas = 32;
bool g_changedAnywhere = false;
std::vector<Rect> g_changedAreas;
bool g_exposed = false;
struct TextureState {
    bool valid = false;
    Size size;
    PixelFormat format = PixelFormat::Rgb555;
    bool holdsPicture = false;  // something was uploaded since it was made
    int64_t pictureStart = -1;  // the picture start of that upload
} g_texture;

// The picture as the texture last took it, in screen order: a frame that is drawn again the same
// (the windows are composed over the scene at every step) is not uploaded, and one that changed
// only in some rows uploads those rows.
OwnedSurface16 g_shown;

// The screen copy (see ComposeOnScreenCopy) and the rectangle of it that the timer changed since
// the texture last took it; guarded by the display lock.
OwnedSurface16 g_screenCopy;
Rect g_screenCopyChanged;
std::atomic<bool> g_screenCopyFlagged{false};

// The texture's format: 5-6-5 when the settings ask for it, else what the renderer shows
// fastest. Either way the frame buffer stays 5-5-5 and is converted on the way.
PixelFormat WantedFormat() { return g_settings.use565 ? PixelFormat::Rgb565 : platform::Video().PreferredFormat(); }

// Make the texture for a frame of this size when it is missing, lost or of another size or
// format. False: there is none this time.
bool EnsureTexture(Size size) {
    const PixelFormat f = WantedFormat();
    if (g_texture.valid && g_texture.size == size && g_texture.format == f) return true;
    g_texture = TextureState{};
    g_texture.valid = platform::Video().CreateTexture(size.width, size.height, f);
    g_texture.size = size;
    g_texture.format = f;
    g_display.surfaceIs565 = f == PixelFormat::Rgb565;
    return g_texture.valid;
}

// The locked texture (only `area` of it when given), or invalid pixels; a texture that is lost is
// made again now and shown from the next frame on.
TexturePixels LockSurface(Size size, const Rect* area = nullptr) {
    if (!EnsureTexture(size)) return {};
    const Rect whole = Rect::FromPointSize({}, size);
    const Rect a = area ? area->intersect(whole) : whole;
    if (a.empty()) return {};
    TexturePixels t = a == whole ? platform::Video().LockTexture()
                                 : platform::Video().LockTextureArea(a.left, a.top, a.width(), a.height());
    if (!t.valid() || t.width < a.width() || t.height < a.height() || t.format != g_texture.format) {
        if (t.pixels) platform::Video().UnlockTexture();
        g_texture.valid = false;
        EnsureTexture(size);
        return {};
    }
    return t;
}

// Whether the texture no longer shows the frame as it is.
bool NeedsUpload(const Surface16& frame, int64_t pictureStart) {
    return g_frameChanged || !g_texture.valid || !g_texture.holdsPicture || g_texture.size != frame.size() ||
           g_texture.format != WantedFormat() || g_texture.pictureStart != pictureStart;
}

void ForgetChanges() {
    g_frameChanged = false;
    g_changedAnywhere = false;
    g_changedAreas.clear();
}

void UnlockAndPresent(int64_t pictureStart) {
    platform::Video().UnlockTexture();
    platform::Video().Present();
    g_texture.holdsPicture = true;
    g_texture.pictureStart = pictureStart;
    ForgetChanges();
    g_exposed = false;
}

// The conversions, written over fixed blocks so that the compiler vectorises them at -O2 too (a
// block of known length needs no remainder loop). A run of at least one block ends with the last
// whole block again (overlapping the one before it with the same values) instead of a scalar
// tail, which cost as much as a third of the pass on rows split by the ring. The pointers never
// overlap: the target is the texture (or the screen copy), the source the frame buffer. On
// x86-64 each is built for AVX-512, AVX2 and the baseline, and the loader picks one: the
// baseline's 16-byte vectors leave the 5-6-5 pass at about 2.5x a memcpy, AVX2 brings it to 1x;
// the widening to 8888 is bound by its instructions under AVX2 (about 3.5x a memcpy of the frame)
// and takes half that with 64-byte vectors.
constexpr int kBlock = 32;

MV_WIDE_VECTOR_CLONES void Convert565Span(uint16_t* __restrict d, const uint16_t* __restrict s, int64_t n) {
    if (n < kBlock) {
        for (int64_t i = 0; i < n; ++i) d[i] = Pixel555To565(s[i]);
        return;
    }
    for (int64_t i = 0;; i += kBlock) {
        if (i + kBlock > n) i = n - kBlock;
        for (int k = 0; k < kBlock; ++k) d[i + k] = Pixel555To565(s[i + k]);
        if (i + kBlock == n) return;
    }
}

// The same result as Pixel555ToXrgb8888, computed in 16-bit halves (green and blue in the low
// half, red in the high one) so that a vector holds twice the pixels until the final widening.
inline uint32_t WidenToXrgb8888(uint16_t p) {
    uint16_t gb = static_cast<uint16_t>(((p << 3) & 0x00f8) | ((p << 6) & 0xf800));
    gb = static_cast<uint16_t>(gb | ((gb >> 5) & 0x0707));
    uint16_t r = static_cast<uint16_t>((p >> 7) & 0xf8);
    r = static_cast<uint16_t>(r | (r >> 5));
    return (uint32_t{r} << 16) | gb;
}

MV_WIDE_VECTOR_CLONES void ConvertXrgb8888Span(uint32_t* __restrict d, const uint16_t* __restrict s, int64_t n) {
    if (n < kBlock) {
        for (int64_t i = 0; i < n; ++i) d[i] = WidenToXrgb8888(s[i]);
        return;
    }
    for (int64_t i = 0;; i += kBlock) {
        if (i + kBlock > n) i = n - kBlock;
        for (int k = 0; k < kBlock; ++k) d[i + k] = WidenToXrgb8888(s[i + k]);
        if (i + kBlock == n) return;
    }
}

uint8_t* PixelAt(const TexturePixels& t, Point p) {
    return static_cast<uint8_t*>(t.pixels) + ptrdiff_t(p.y) * t.pitchBytes +
           ptrdiff_t(p.x) * platform::BytesPerPixel(t.format);
}

// One rectangle of the frame onto the target at `at`; both are inside their surfaces.
void CopyRect(const TexturePixels& target, Point at, const Surface16& frame, const Rect& from) {
    if (from.empty()) return;
    for (int32_t r = 0; r < from.height(); ++r)
        ConvertRow(PixelAt(target, {at.x, at.y + r}), target.format, frame.row(from.top + r) + from.left, from.width());
}

bool FitsFrame(const TexturePixels& target, const Surface16& frame) {
    return target.valid() && frame.valid() && target.width >= frame.width && target.height >= frame.height;
}

uint16_t Rgb555(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

// Calls fn(pixels, column, count) for the runs of the columns [left, right) of screen row `row`
// of the ring picture that starts at `start` (a row may wrap at the ring's end, and in an
// unpacked frame at each row).
template <typename Fn>
void ForRowRuns(const Surface16& frame, int64_t start, int32_t row, int32_t left, int32_t right, Fn&& fn) {
    const int64_t w = frame.width, total = frame.size().area(), n = right - left;
    const bool packed = frame.pitch == frame.width;
    int64_t at = (start + int64_t(row) * w + left) % total;
    for (int64_t done = 0; done < n;) {
        const int64_t col = at % w;
        const int64_t run = std::min(n - done, packed ? total - at : w - col);
        fn(frame.row(int32_t(at / w)) + col, left + done, run);
        done += run;
        at += run;
        if (at == total) at = 0;
    }
}

bool RowShown(const Surface16& frame, int64_t start, int32_t row, int32_t left, int32_t right,
              const Surface16& shown) {
    bool same = true;
    const uint16_t* s = shown.row(row);
    ForRowRuns(frame, start, row, left, right, [&](const uint16_t* p, int64_t col, int64_t n) {
        same = same && std::memcmp(p, s + col, size_t(n) * sizeof(uint16_t)) == 0;
    });
    return same;
}

// The shown picture takes the frame's area (the shown picture is made anew, whole, when the
// frame's size changed).
void TakeShown(const Surface16& frame, int64_t start, const Rect& area) {
    Rect a = area;
    if (g_shown.size() != frame.size()) {
        g_shown = OwnedSurface16(frame.size());
        a = frame.bounds();
    }
    const Surface16 shown = g_shown.view();
    for (int32_t r = a.top; r < a.bottom; ++r) {
        uint16_t* d = shown.row(r);
        ForRowRuns(frame, start, r, a.left, a.right, [&](const uint16_t* p, int64_t col, int64_t n) {
            std::memcpy(d + col, p, size_t(n) * sizeof(uint16_t));
        });
    }
}

// The rows [top, bottom) of `within` (a rectangle of the frame) that differ from the shown
// picture, over within's columns (empty when none).
Rect ChangedRows(const Surface16& frame, int64_t start, const Rect& within) {
    const Surface16 shown = g_shown.view();
    int32_t t = within.top, b = within.bottom;
    while (t < b && RowShown(frame, start, t, within.left, within.right, shown)) ++t;
    while (b > t && RowShown(frame, start, b - 1, within.left, within.right, shown)) --b;
    return t < b ? Rect{within.left, t, within.right, b} : Rect{};
}

// The screen copy onto the texture and shown: only the rectangle the timer changed when the
// texture holds the picture already, else the whole copy. The copy shows the frame as last
// presented, so the texture's picture start stands. Under the display lock.
void UploadScreenCopy() {
    g_screenCopyFlagged = false;
    const Surface16 copy = g_screenCopy.view();
    Rect area = g_screenCopyChanged.intersect(copy.bounds());
    g_screenCopyChanged = {};
    if (!copy.valid() || copy.size() != g_frame.size) return;
    const bool holds = g_texture.valid && g_texture.holdsPicture && g_texture.size == copy.size() &&
                       g_texture.format == WantedFormat();
    if (!holds) area = copy.bounds();
    if (area.empty()) return;
    const TexturePixels t = LockSurface(copy.size(), &area);
    if (!t.pixels) return;
    for (int32_t r = 0; r < area.height(); ++r)
        ConvertRow(PixelAt(t, {0, r}), t.format, copy.row(area.top + r) + area.left, area.width());
    platform::Video().UnlockTexture();
    platform::Video().Present();
    g_texture.holdsPicture = true;
    g_exposed = false;
}

}  // namespace

void PresentationHost::recreateDrawContext() { CreateFrameBuffer(); }

void SetPresentationHost(PresentationHost* host) { g_host = host ? host : &g_defaultHost; }
PresentationHost& GetPresentationHost() { return *g_host; }

void MarkFrameChanged() {
    g_frameChanged = true;
    g_changedAnywhere = true;
}

void MarkFrameAreaChanged(const Rect& screenRect) {
    g_frameChanged = true;
    if (screenRect.empty() || g_changedAnywhere) return;
    for (const Rect& a : g_changedAreas)
        if (a.intersect(screenRect) == screenRect) return;  // drawn again where it was (a window's
                                                           // bitmap and the put-back under it)
    if (g_changedAreas.size() < kMaxChangedAreas)
        g_changedAreas.push_back(screenRect);
    else
        g_changedAreas.back() = g_changedAreas.back().united(screenRect);
}

bool FrameChanged() {
    if (!g_frame.exists()) return false;
    const Surface16 frame = g_frame.view();
    return g_exposed || g_screenCopyFlagged.load() ||
           NeedsUpload(frame, PictureRingStart(g_frame.ringStart, frame.size(), g_gameAreaOffset));
}

const DisplayState& GetDisplayState() { return g_display; }
void SetHueColourSource(HueColoursFn fn) { g_hueColours = fn; }
void SetFillTestPattern(bool on) { g_testPattern = on; }

bool IsAllowedDisplayMode(Size mode) { return mode == Size{640, 480} || mode == Size{800, 600}; }

OwnedSurface16 CreateFrameDIB(Size size) {
    if (size.empty() || size.width > kMaxFrameSide || size.height > kMaxFrameSide) return {};
    return OwnedSurface16(size);
}

void DeleteFrameBitmap() { g_frame.surface = OwnedSurface16{}; }

void CreateFrameBuffer() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    if (g_frame.exists() && g_frame.surface.size() == g_frame.size) {
        g_frame.surface.resize(g_frame.size);  // the same size: the frame is cleared in place
    } else {
        DeleteFrameBitmap();
        g_frame.surface = CreateFrameDIB(g_frame.size);
    }
    if (!g_frame.exists()) {
        MVReport::error("CreateFrameBuffer: cannot make a frame of %d x %d.\n", g_frame.size.width,
                        g_frame.size.height);
        return;
    }
    g_frame.ringStart = 0;
    if (g_testPattern) FillTestPattern(g_frame.view());
    MarkFrameChanged();
    g_host->invalidateView();
}

void RecreateDrawContext() { g_host->recreateDrawContext(); }

void BlitBitmap(const Surface16& target, Point at, const Surface16& bitmap, const Rect& from) {
    if (!target.valid() || !bitmap.valid()) return;
    // A target pixel is its source pixel moved by `shift`; clip on the source, then the target.
    const Point shift = at - from.origin();
    const Rect d = from.intersect(bitmap.bounds()).offset(shift).intersect(target.clip);
    if (d.empty()) return;
    const Rect s = d.offset({-shift.x, -shift.y});
    for (int32_t r = 0; r < d.height(); ++r)
        std::memcpy(target.row(d.top + r) + d.left, bitmap.row(s.top + r) + s.left,
                    static_cast<size_t>(d.width()) * sizeof(uint16_t));
}

void StartDirectDraw() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    Size mode{640, 480};
    if (g_host->isInGame()) {
        Size res;
        if (std::sscanf(g_settings.FullScreenRes.c_str(), "%dx%d", &res.width, &res.height) == 2 &&
            IsAllowedDisplayMode(res))
            mode = res;
    }
    bool taken = platform::Video().SetFullScreen(true, mode.width, mode.height);
    if (!taken && mode != Size{640, 480}) {
        // The in-game mode was refused: the mode every display has.
        MVReport::warning("StartDirectDraw: full screen at %d x %d refused; trying 640 x 480.\n", mode.width,
                          mode.height);
        mode = {640, 480};
        taken = platform::Video().SetFullScreen(true, mode.width, mode.height);
    }
    if (!taken) {
        MVReport::warning("StartDirectDraw: full screen at %d x %d refused.\n", mode.width, mode.height);
        g_display.fullScreen = false;
        return;
    }
    g_display.started = true;
    g_frame.size = mode;
    g_gameAreaOffset = {};
    RecreateDrawContext();
    // The renderer always shows a finished picture; page flipping is kept as asked.
    g_display.flipChain = g_settings.PageFlip;
    // The texture is the primary surface: without it nothing can be shown in full screen, so the
    // desktop gets its mode back.
    g_texture.valid = false;
    if (!EnsureTexture(mode)) {
        platform::ShowMessageBox("Note!", "Failed to create primary surface.", platform::BoxIcon::None);
        platform::Video().SetFullScreen(false, 0, 0);
        g_display.started = false;
        g_display.flipChain = false;
        g_display.fullScreen = false;
        return;
    }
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

int64_t PictureRingStart(int64_t ringStart, Size frame, Point offset) {
    const int64_t total = frame.area();
    if (total <= 0) return 0;
    const int64_t s = (ringStart - int64_t(frame.width) * offset.y - offset.x) % total;
    return s < 0 ? s + total : s;
}

platform::TexturePixels AsTarget(const Surface16& s, PixelFormat format) {
    if (platform::BytesPerPixel(format) != 2) return {};
    return {s.pixels, s.width, s.height, s.pitch * 2, format};
}

void ConvertRow(void* target, PixelFormat format, const uint16_t* source, int64_t n) {
    if (n <= 0) return;
    switch (format) {
        case PixelFormat::Rgb555:
            std::memcpy(target, source, static_cast<size_t>(n) * sizeof(uint16_t));
            return;
        case PixelFormat::Rgb565:
            Convert565Span(static_cast<uint16_t*>(target), source, n);
            return;
        case PixelFormat::Xrgb8888:
            ConvertXrgb8888Span(static_cast<uint32_t*>(target), source, n);
            return;
    }
}

void UnrollRectangles(const TexturePixels& target, const Surface16& frame, int64_t start) {
    if (!FitsFrame(target, frame)) return;
    const int32_t w = frame.width, h = frame.height;
    start = PictureRingStart(start, frame.size(), {});
    const int32_t x = static_cast<int32_t>(start % w), y = static_cast<int32_t>(start / w);
    // The rectangles (frame position and size, picture position): see the ring rule above.
    CopyRect(target, {0, 0}, frame, Rect{x, y, w, h});
    if (x != 0) CopyRect(target, {w - x, 0}, frame, Rect{0, y + 1, x, h});
    if (y != 0) CopyRect(target, {0, h - y}, frame, Rect{x, 0, w, y});
    if (x != 0) CopyRect(target, {w - x, h - y - 1}, frame, Rect{0, 0, x, y + 1});
}

void UnrollRuns(const TexturePixels& target, const Surface16& frame, int64_t start) {
    if (!FitsFrame(target, frame)) return;
    const int64_t total = frame.size().area();
    start = PictureRingStart(start, frame.size(), {});
    CopyRows(target, frame, 0, start, total - start);
    if (start != 0) CopyRows(target, frame, total - start, 0, start);
}

void CopyRows(const TexturePixels& target, const Surface16& frame, int64_t firstTarget, int64_t firstSource,
              int64_t count) {
    const int64_t w = frame.width;
    if (!target.valid() || !frame.valid() || target.width < w || firstTarget < 0 || firstSource < 0) return;
    // Never past either end: the target holds its rows of the frame's width, the frame its pixels.
    count = std::min({count, int64_t(target.height) * w - firstTarget, frame.size().area() - firstSource});
    int64_t t = firstTarget, s = firstSource;
    while (count > 0) {
        const int64_t tcol = t % w, scol = s % w;
        const int64_t n = std::min({count, w - tcol, w - scol});
        ConvertRow(PixelAt(target, {int32_t(tcol), int32_t(t / w)}), target.format, frame.row(int32_t(s / w)) + scol,
                   n);
        t += n;
        s += n;
        count -= n;
    }
}

void PresentRingArea(const TexturePixels& target, const Surface16& frame, int64_t start, const Rect& area,
                     const Surface16* copy) {
    if (!target.valid() || !frame.valid()) return;
    const Rect a = area.intersect(frame.bounds());
    if (a.empty() || target.width < a.width() || target.height < a.height()) return;
    if (copy && (!copy->valid() || copy->size() != frame.size())) copy = nullptr;
    const int64_t w = frame.width, total = frame.size().area(), n = a.width();
    // In a packed buffer the ring is one run from any index to the buffer's end.
    const bool packed = frame.pitch == frame.width;
    const ptrdiff_t bytesPerPixel = platform::BytesPerPixel(target.format);
    int64_t rowStart = (PictureRingStart(start, frame.size(), {}) + int64_t(a.top) * w + a.left) % total;
    for (int32_t r = 0; r < a.height(); ++r) {
        uint8_t* d = PixelAt(target, {0, r});
        uint16_t* c = copy ? copy->row(a.top + r) + a.left : nullptr;
        for (int64_t done = 0, at = rowStart; done < n;) {
            const int64_t col = at % w;
            const int64_t run = std::min(n - done, packed ? total - at : w - col);
            const uint16_t* s = frame.row(int32_t(at / w)) + col;
            ConvertRow(d + done * bytesPerPixel, target.format, s, run);
            if (c) std::memcpy(c + done, s, static_cast<size_t>(run) * sizeof(uint16_t));
            done += run;
            at += run;
            if (at == total) at = 0;
        }
        rowStart += w;
        if (rowStart >= total) rowStart -= total;
    }
}

void CopyRows555To565(const TexturePixels& target, const Surface16& frame, int64_t firstTarget, int64_t firstSource,
                      int64_t count) {
    if (platform::BytesPerPixel(target.format) != 2) return;
    TexturePixels t = target;
    t.format = PixelFormat::Rgb565;
    CopyRows(t, frame, firstTarget, firstSource, count);
}

void PresentFrame() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    g_host->pollCursorPos();
    if (!g_frame.exists()) return;
    const Surface16 frame = g_frame.view();
    const int64_t start = PictureRingStart(g_frame.ringStart, frame.size(), g_gameAreaOffset);
    bool upload = NeedsUpload(frame, start);
    // The texture holds a picture of this frame's kind: only what differs from it goes up. With a
    // ring start that moved every row may differ; else, while every drawing since the last
    // present named its rectangle, only their united rectangle can.
    const bool holds = upload && g_texture.valid && g_texture.holdsPicture && g_texture.size == frame.size() &&
                       g_texture.format == WantedFormat() && g_shown.size() == frame.size();
    const bool named = !g_changedAnywhere && g_texture.pictureStart == start;
    Rect changed = frame.bounds();
    if (holds && named) {
        changed = {};
        for (const Rect& a : g_changedAreas) {
            const Rect c = ChangedRows(frame, start, a.intersect(frame.bounds()));
            if (!c.empty()) changed = changed.empty() ? c : changed.united(c);
        }
    } else if (holds) {
        changed = ChangedRows(frame, start, frame.bounds());
    }
    if (holds && changed.empty()) {
        // Drawn again the same: nothing to upload (a ring start that moved with the same picture
        // is taken as the texture's).
        g_texture.pictureStart = start;
        ForgetChanges();
        upload = false;
    }

    if (upload && holds && !g_settings.MouseThread) {
        const TexturePixels t = LockSurface(frame.size(), &changed);
        if (t.pixels) {
            PresentRingArea(t, frame, start, changed);
            TakeShown(frame, start, changed);
            UnlockAndPresent(start);
        }
    } else if (upload) {
        // The cursor timer draws into the screen copy, so with it the picture goes there too, from
        // the same read of the ring.
        Surface16 copy;
        if (g_settings.MouseThread) {
            if (g_screenCopy.size() != frame.size()) g_screenCopy = OwnedSurface16(frame.size());
            copy = g_screenCopy.view();
            g_screenCopyFlagged = false;
            g_screenCopyChanged = {};
        }
        const TexturePixels t = LockSurface(frame.size());
        if (t.pixels) {
            PresentRingArea(t, frame, start, frame.bounds(), copy.valid() ? &copy : nullptr);
            TakeShown(frame, start, frame.bounds());
            UnlockAndPresent(start);
        } else if (copy.valid()) {
            // Nothing is shown this time; the copy still follows the frame for the timer.
            PresentRingArea(AsTarget(copy), frame, start, frame.bounds());
        }
    } else if (g_settings.MouseThread && g_screenCopyFlagged.load()) {
        UploadScreenCopy();
    } else if (g_exposed) {
        // The texture still holds the picture: show it again without an upload.
        platform::Video().Present();
        g_exposed = false;
    }
    g_host->endFrame();
}

void ComposeOnScreenCopy(const std::function<void(const Surface16&)>& fn) {
    ComposeOnScreenCopyRect([&fn](const Surface16& copy) {
        fn(copy);
        return copy.bounds();
    });
}

void ComposeOnScreenCopyRect(const std::function<Rect(const Surface16&)>& fn) {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    if (g_screenCopy.size().empty()) return;
    const Surface16 copy = g_screenCopy.view();
    g_screenCopyChanged = g_screenCopyChanged.united(fn(copy).intersect(copy.bounds()));
    g_screenCopyFlagged = true;
    platform::WakeMainThread();  // the main loop shows it now, not at its next step
}

void PresentScreenCopyIfFlagged() {
    if (!g_screenCopyFlagged.load()) return;
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    if (!g_screenCopyFlagged.load()) return;
    UploadScreenCopy();
}

void OnTexturesLost() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    g_texture.valid = false;
}

void OnWindowExposed() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    g_exposed = true;
}

void ClearBackBuffer() {
    if (!g_frame.exists()) return;
    FillPixels(g_frame.surface.data(), size_t(g_frame.surface.count()), 0);
    MarkFrameChanged();
}

void ClearGameView(Size view) {
    if (!g_frame.exists()) return;
    const Size size = g_frame.surface.size();
    const int64_t total = size.area();
    const int64_t rowLen = std::clamp<int64_t>(view.width, 0, size.width);
    const int64_t rows = std::clamp<int64_t>(view.height, 0, size.height);
    int64_t start = PictureRingStart(g_frame.ringStart, size, {});
    uint16_t* px = g_frame.surface.data();
    for (int64_t r = 0; r < rows; ++r) {
        const int64_t first = std::min(rowLen, total - start);
        FillPixels(px + start, size_t(first), 0);
        FillPixels(px, size_t(rowLen - first), 0);
        start = (start + size.width) % total;
    }
    MarkFrameChanged();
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

MV_NO_COVERAGE void FillTestPattern(const Surface16& s) {
    if (!s.valid()) return;
    static const uint16_t kBars[8] = {Rgb555(31, 31, 31), Rgb555(31, 31, 0), Rgb555(0, 31, 31), Rgb555(0, 31, 0),
                                      Rgb555(31, 0, 31),  Rgb555(31, 0, 0),  Rgb555(0, 0, 31),  Rgb555(4, 4, 4)};
    const int32_t w = s.width, h = s.height;
    const int32_t barsBottom = h * 2 / 3;
    for (int32_t y = 0; y < h; ++y) {
        uint16_t* row = s.row(y);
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
            row[x] = c;
        }
    }
    MarkFrameChanged();
}

void ResetPresentationForTest() {
    std::lock_guard<std::recursive_mutex> lock(platform::DisplayLock());
    g_frame = FrameBuffer{};
    g_gameAreaOffset = {};
    g_display = DisplayState{};
    g_texture = TextureState{};
    g_screenCopy = OwnedSurface16{};
    g_screenCopyChanged = {};
    g_screenCopyFlagged = false;
    ForgetChanges();
    g_exposed = false;
    g_host = &g_defaultHost;
    g_hueColours = nullptr;
    g_testPattern = true;
}
