#include "input/software_cursor.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/gfx/main_window.h"
#include "core/gfx/presentation.h"
#include "core/gfx/span_handlers.h"
#include "core/gfx/vector_clones.h"
#include "input/mouse_manager.h"
#include "input/mouse_manager_state.h"
#include "platform/display_lock.h"

namespace SoftwareCursor {
namespace {

constexpr size_t kPixel = sizeof(uint16_t);

// The timer path's loops run over fixed blocks so that the compiler vectorises them at -O2 (a
// block of known length needs no remainder loop inside), with a scalar tail: the rows are short
// (32 pixels and so), and a library call per row would cost more than its pixels. Each loop takes
// the whole rectangle, so that the clone chosen at load is entered once per call.
constexpr int32_t kBlock = 32;

// A block of constant size is copied inline; only the tail is a loop.
[[gnu::always_inline]] inline void CopyRun(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n) {
    int32_t i = 0;
    for (; i + kBlock <= n; i += kBlock) std::memcpy(d + i, s + i, kBlock * kPixel);
    for (; i < n; ++i) d[i] = s[i];
}

// One row in one pass: the screen's pixels go to the save bitmap, and with the image over them
// (0 see-through, over the first `drawn` pixels) to the compose bitmap and back to the screen.
[[gnu::always_inline]] inline void ComposeRun(uint16_t* __restrict screen, uint16_t* __restrict save,
                                              uint16_t* __restrict compose, const uint16_t* __restrict image,
                                              int32_t drawn, int32_t n) {
    int32_t i = 0;
    for (; i + kBlock <= drawn; i += kBlock)
        for (int32_t k = 0; k < kBlock; ++k) {
            const uint16_t p = screen[i + k], c = image[i + k];
            const uint16_t out = c ? c : p;
            save[i + k] = p;
            compose[i + k] = out;
            screen[i + k] = out;
        }
    for (; i < drawn; ++i) {
        const uint16_t p = screen[i], c = image[i];
        const uint16_t out = c ? c : p;
        save[i] = p;
        compose[i] = out;
        screen[i] = out;
    }
    for (; i < n; ++i) save[i] = compose[i] = screen[i];
}

// The timer path's rectangles are built for AVX-512 and AVX2 beside the baseline: a cursor row of
// 32 pixels is then one or two vectors.
#if defined(MV_NO_VECTOR_CLONES) || !defined(__x86_64__)
#define MV_CURSOR_CLONES
#else
#define MV_CURSOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif

// rows x n pixels from s to d (strides in pixels).
MV_CURSOR_CLONES void CopyRect(uint16_t* d, ptrdiff_t dStride, const uint16_t* s, ptrdiff_t sStride, int32_t n,
                               int32_t rows) {
    for (int32_t y = 0; y < rows; ++y, d += dStride, s += sStride) CopyRun(d, s, n);
}

// rows x n pixels of the screen through the save and compose bitmaps (one stride for both), the
// image's rows over the first `drawn` pixels of the first imageRows rows.
MV_CURSOR_CLONES void ComposeRect(uint16_t* screen, ptrdiff_t screenStride, uint16_t* save, uint16_t* compose,
                                  ptrdiff_t bitmapStride, const uint16_t* image, ptrdiff_t imageStride,
                                  int32_t imageRows, int32_t drawn, int32_t n, int32_t rows) {
    int32_t y = 0;
    if (drawn > 0)
        for (const int32_t withImage = std::min(rows, imageRows); y < withImage; ++y) {
            ComposeRun(screen, save, compose, image, drawn, n);
            screen += screenStride, save += bitmapStride, compose += bitmapStride, image += imageStride;
        }
    for (; y < rows; ++y) {
        ComposeRun(screen, save, compose, nullptr, 0, n);
        screen += screenStride, save += bitmapStride, compose += bitmapStride;
    }
}

// Calls f(ring pixels, offset in the run, count) for the run of n pixels that client point (x, y)
// starts, in at most two pieces: the run may pass the block's end and go on at its start.
template <typename F>
void ForRingRun(const Ring& ring, int32_t x, int32_t y, int32_t n, F f) {
    const int64_t total = int64_t(ring.width) * ring.height;
    int64_t at = (ring.start + int64_t(y) * ring.width + x) % total;
    if (at < 0) at += total;
    const int64_t first = std::min<int64_t>(n, total - at);
    f(ring.pixels + at, 0, int32_t(first));
    if (n > first) f(ring.pixels, int32_t(first), int32_t(n - first));
}

// The saved rectangle as it stands on a screen of this size (clipped again: the screen may have
// been made anew since).
Rect SavedOn(const SaveUnder& s, Size screen) {
    if (!s.flag) return {};
    const Size held = s.save.size();
    const Rect inSave = s.saved.offset({-s.origin.x, -s.origin.y}).intersect(Rect{0, 0, held.width, held.height});
    return inSave.offset(s.origin).intersect(Rect{0, 0, screen.width, screen.height});
}

}  // namespace

HotSpotScan ScanHotSpot(const ArtItem& art, uint16_t marker) {
    HotSpotScan h;
    if (!art) return h;
    ByteReader r(art.bytes, art.length);
    r.u32le();
    const uint32_t width = r.u16le(), height = r.u16le();
    if (r.error() || width == 0 || height == 0) return h;
    const uint64_t rowsAt = 8 + 2 * uint64_t(height);
    if (rowsAt > art.length) return h;
    for (uint32_t y = 0; y < height && h.y < 0; ++y) {
        ByteReader row(art.bytes, art.length);
        row.seek(8 + 2 * uint64_t(y));
        const uint64_t offset = row.u16le();
        if (!row.seek(rowsAt + 2 * offset)) continue;
        row.u16le();  // the skip before the first run
        const uint32_t count = row.u16le();
        if (row.error() || count == 0) continue;
        const uint32_t scan = y == 0 ? std::min(count, width) : 1;
        for (uint32_t i = 0; i < scan; ++i) {
            const uint16_t p = row.u16le();
            if (row.error()) break;
            if (p != marker) continue;
            if (y == 0 && h.x < 0) h.x = int32_t(i);
            if (i == 0) h.y = int32_t(y);
            break;
        }
    }
    return h;
}

Size CursorArtSize(const ArtItem& art) {
    const Size s = SkipDrawHandler::size(art);
    if (s.empty() || s.width > kMaxCursorSide || s.height > kMaxCursorSide) return {};
    return s;
}

OwnedSurface16 MakeCursorImage(const ArtItem& art) {
    const Size s = CursorArtSize(art);
    const int32_t w = s.width & ~1, h = s.height;
    if (w <= 0 || h <= 0) return {};
    OwnedSurface16 image(Size{w, h});
    // The marker row and column stay out of the picture.
    SkipDrawHandler::draw(CopyPixels, art, image.view().clipped(Rect{1, 1, w - 1, h}), {0, 0});
    return image;
}

void ApplyWarTint(const Surface16& image, uint16_t colour) {
    if (!image.valid() || colour == 0) return;
    const uint32_t cr = (colour >> 10) & 31, cg = (colour >> 5) & 31, cb = colour & 31;
    for (int32_t y = 0; y < image.height; ++y) {
        uint16_t* row = image.row(y);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            if (!p) continue;
            const uint32_t r = (p >> 10) & 31;
            row[x] = uint16_t(((r * cr) >> 5) << 10 | ((r * cg) >> 5) << 5 | ((r * cb) >> 5));
        }
    }
}

Size BitmapSizeFor(Size largest) {
    const int32_t w = std::max<int32_t>(4, largest.width), h = std::max<int32_t>(4, largest.height);
    return {int32_t((int64_t(w) + 3) & ~int64_t(3)), h};
}

Rect CursorRect(const SaveUnder& s, Point at, Size size, Size screen) {
    // In 64 bits: a position near the end of the 32-bit range must not wrap into the screen.
    const Size a = s.save.size(), b = s.compose.size();
    const int64_t w = std::min({std::max(size.width, 0), a.width, b.width});
    const int64_t h = std::min({std::max(size.height, 0), a.height, b.height});
    const int64_t left = std::max<int64_t>(at.x, 0), top = std::max<int64_t>(at.y, 0);
    const int64_t right = std::min<int64_t>(int64_t(at.x) + w, screen.width);
    const int64_t bottom = std::min<int64_t>(int64_t(at.y) + h, screen.height);
    if (right <= left || bottom <= top) return {};
    return Rect{int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)};
}

void PutBack(const Surface16& screen, const SaveUnder& s) {
    if (!screen.valid()) return;
    const Rect r = SavedOn(s, screen.size());
    if (r.empty()) return;
    const uint16_t* save = s.save.data();
    const int32_t pitch = s.save.size().width;
    CopyRect(screen.row(r.top) + r.left, screen.pitch,
             save + ptrdiff_t(r.top - s.origin.y) * pitch + (r.left - s.origin.x), pitch, r.width(), r.height());
}

void SaveAndCompose(const Surface16& screen, SaveUnder& s, Point at, Size size, const Surface16& image) {
    const Rect r = screen.valid() ? CursorRect(s, at, size, screen.size()) : Rect{};
    s.saved = r;
    s.origin = at;
    s.flag = !r.empty();
    if (!s.flag) return;
    const Surface16 save = s.save.view(), compose = s.compose.view();
    const int32_t lx = r.left - at.x, n = r.width();
    const int32_t drawn = image.valid() ? std::clamp(std::min(r.right - at.x, image.width) - lx, 0, n) : 0;
    const int32_t ly = r.top - at.y;
    const int32_t imageRows = image.valid() ? std::max(0, image.height - ly) : 0;
    ComposeRect(screen.row(r.top) + r.left, screen.pitch, save.row(ly) + lx, compose.row(ly) + lx, save.pitch,
                imageRows ? image.row(ly) + lx : nullptr, image.pitch, imageRows, drawn, n, r.height());
}

Rect SaveFromRing(const Ring& ring, SaveUnder& s, Point at, Size size) {
    const Rect r = ring.valid() ? CursorRect(s, at, size, {ring.width, ring.height}) : Rect{};
    s.saved = r;
    s.origin = at;
    s.flag = !r.empty();
    const Surface16 save = s.save.view();
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint16_t* sv = save.row(y - at.y) + (r.left - at.x);
        ForRingRun(ring, r.left, y, r.width(),
                   [&](uint16_t* p, int32_t off, int32_t n) { std::memcpy(sv + off, p, size_t(n) * kPixel); });
    }
    return r;
}

void DrawIntoRing(const Ring& ring, const SaveUnder& s, const Surface16& image) {
    if (!ring.valid() || !image.valid() || !s.flag) return;
    const Rect r = s.saved;
    const int32_t lx = r.left - s.origin.x;
    const int32_t drawn = std::min(r.right - s.origin.x, image.width) - lx;
    if (drawn <= 0) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const int32_t ly = y - s.origin.y;
        if (ly >= image.height) break;
        const uint16_t* src = image.row(ly) + lx;
        ForRingRun(ring, r.left, y, drawn, [&](uint16_t* p, int32_t off, int32_t n) { SpanCopy(p, src + off, n); });
    }
}

void PutBackIntoRing(const Ring& ring, const SaveUnder& s) {
    if (!ring.valid()) return;
    const Rect r = SavedOn(s, {ring.width, ring.height});
    const uint16_t* save = s.save.data();
    const int32_t pitch = s.save.size().width;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint16_t* sv = save + ptrdiff_t(y - s.origin.y) * pitch + (r.left - s.origin.x);
        ForRingRun(ring, r.left, y, r.width(),
                   [&](uint16_t* p, int32_t off, int32_t n) { std::memcpy(p, sv + off, size_t(n) * kPixel); });
    }
}

}  // namespace SoftwareCursor

namespace MouseManager {
namespace {
using namespace SoftwareCursor;

// All under the display lock.
std::vector<OwnedSurface16> g_images;  // by art number - kFirstCursorArt
SaveUnder g_saveUnder;
// The present path: whether PollCursorPos drew into the frame (and on which ring), so that EndFrame
// puts back only what this frame received.
bool g_frameDrawn = false;
Ring g_frameRing;
// The art the picture shows at the saved rectangle (-1: none drawn).
int32_t g_pictureArt = -1;

Surface16 ImageOf(int32_t art) {
    const int64_t i = int64_t(art) - kFirstCursorArt;
    if (i < 0 || i >= int64_t(g_images.size())) return {};
    return g_images[size_t(i)].view();
}

}  // namespace

namespace detail {
void FreeCursorImages() {
    std::lock_guard<std::recursive_mutex> display(platform::DisplayLock());
    g_images.clear();
    g_saveUnder = SaveUnder{};
    g_frameDrawn = false;
    g_frameRing = {};
    g_pictureArt = -1;
}
}  // namespace detail

void LoadCursors() {
    MVReport::outputText("MouseManager::LoadCursors: begin.\n");
    std::lock_guard<std::recursive_mutex> display(platform::DisplayLock());
    detail::CursorState& s = detail::State();
    Size largest;
    {
        std::lock_guard<std::mutex> p(s.positionLock);
        for (CursorEntry& e : s.table) {
            e.width = e.height = 0;
            e.hotX = e.hotY = 0;
            e.loaded = 0;
            if (e.firstArt < 0) continue;
            for (int32_t art = e.firstArt; art <= e.lastArt; ++art) {
                const ArtItem a = GetArt(art);
                const Size size = CursorArtSize(a);
                if (size.empty()) {
                    MVReport::error("MouseManager::LoadCursors: cursor art %d is missing or unusable.\n", art);
                    continue;
                }
                // A later art of the entry overrides what an earlier one gave.
                const HotSpotScan h = ScanHotSpot(a, kHotSpotMarker);
                if (h.x >= 0) e.hotX = uint8_t(std::min(h.x, 255));
                if (h.y >= 0) e.hotY = uint8_t(std::min(h.y, 255));
                e.width = std::max(e.width, size.width);
                e.height = std::max(e.height, size.height);
                e.loaded = 1;
            }
            largest = {std::max(largest.width, e.width), std::max(largest.height, e.height)};
        }
    }
    g_images.clear();
    g_images.resize(kCursorArtCount);
    for (int32_t b = 0; b < kCursorArtCount; ++b) {
        g_images[size_t(b)] = MakeCursorImage(GetArt(kFirstCursorArt + b));
        if (b < kPeaceKindOffset)
            ApplyWarTint(g_images[size_t(b)].view(), uint16_t(g_settings.CombatHueColor & 0x7FFF));
    }
    // The bitmaps hold the largest entry (not only the largest drawn image): the saved rectangle
    // is as large as the entry.
    const Size bitmap = BitmapSizeFor(largest);
    g_saveUnder = SaveUnder{};
    g_saveUnder.save = OwnedSurface16(bitmap);
    g_saveUnder.compose = OwnedSurface16(bitmap);
    g_frameDrawn = false;
    g_pictureArt = -1;
    // A kind chosen before the table was read is chosen again with the loaded sizes.
    {
        std::lock_guard<std::mutex> p(s.positionLock);
        std::lock_guard<std::mutex> k(s.kindLock);
        s.shownKind = -1;
    }
    s.changed.exchange(true);
}

void EnableCursor(int on) { detail::State().enabled.store(on != 0); }
bool IsCursorEnabled() { return detail::State().enabled.load(); }

void DrawCursor(int takeDisplayLock) {
    detail::CursorState& s = detail::State();
    if (s.quiet.load() || !s.enabled.load()) return;
    std::unique_lock<std::recursive_mutex> display(platform::DisplayLock(), std::defer_lock);
    if (takeDisplayLock) display.lock();
    const detail::CursorSnapshot snap = detail::TakeSnapshot();
    if (snap.kind < 0 || !s.mouseThread.load()) return;
    // Only the cursor's old and new rectangles change, so only they go up to the texture.
    ComposeOnScreenCopyRect([&](const Surface16& screen) {
        const Rect before = g_saveUnder.flag ? g_saveUnder.saved : Rect{};
        PutBack(screen, g_saveUnder);
        SaveAndCompose(screen, g_saveUnder, snap.pos, snap.size, ImageOf(snap.art));
        g_pictureArt = g_saveUnder.flag ? snap.art : -1;
        return before.united(g_saveUnder.flag ? g_saveUnder.saved : Rect{});
    });
    s.changed.exchange(false);
}

void PollCursorPos() {
    std::lock_guard<std::recursive_mutex> display(platform::DisplayLock());
    detail::CursorState& s = detail::State();
    PublishViewState();
    g_frameDrawn = false;
    // What the picture shows of the cursor goes when nothing is drawn this time.
    if (!s.enabled.load()) {
        if (g_saveUnder.flag) MarkFrameChanged();
        return;
    }
    const Point system = GetLastMousePosition();
    Point mouse;
    GetPosition(mouse.x, mouse.y);
    // A new kind asked for while the mouse rests is shown too (the timer does the same).
    if (system != mouse || s.changed.load()) {
        MoveTo(system.x, system.y);
        DrawCursor(1);
    }
    const detail::CursorSnapshot snap = detail::TakeSnapshot();
    Ring ring;
    if (g_frame.exists()) {
        const Surface16 f = g_frame.view();
        ring = {f.pixels, f.width, f.height, PictureRingStart(g_frame.ringStart, f.size(), g_gameAreaOffset)};
    }
    const Rect r = snap.kind >= 0 && ring.valid()
                       ? CursorRect(g_saveUnder, snap.pos, snap.size, {ring.width, ring.height})
                       : Rect{};
    // The texture (or the screen copy) already shows this cursor at this place: no upload for it.
    const bool shown =
        g_saveUnder.flag && g_saveUnder.saved == r && g_saveUnder.origin == snap.pos && g_pictureArt == snap.art;
    if (!(shown || (r.empty() && !g_saveUnder.flag))) MarkFrameChanged();
    if (r.empty()) return;
    SaveFromRing(ring, g_saveUnder, snap.pos, snap.size);
    DrawIntoRing(ring, g_saveUnder, ImageOf(snap.art));
    g_frameDrawn = true;
    g_frameRing = ring;
    g_pictureArt = snap.art;
}

void EndFrame() {
    std::lock_guard<std::recursive_mutex> display(platform::DisplayLock());
    if (g_frameDrawn) {
        // Exactly the rectangle saved goes back; it stays saved: the screen shows the cursor there.
        PutBackIntoRing(g_frameRing, g_saveUnder);
    } else {
        g_saveUnder.flag = false;
        g_pictureArt = -1;
    }
    g_frameDrawn = false;
    detail::State().changed.exchange(false);
}

}  // namespace MouseManager
