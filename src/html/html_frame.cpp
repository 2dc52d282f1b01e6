/*
 * Builds a frame from nine art pieces as horizontal bands: top, repeated middle rows, then bottom,
 * all drawn by one band painter that cuts the pieces to the frame and to the bitmap. Requests for
 * a cleared background go through a cache of finished pictures: a match on sizes and arts is a
 * plain pixel copy, otherwise the frame is painted and a copy kept. The cache is one for the
 * process and has no lock.
 */
#include "html/html_frame.h"

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"

namespace {

// Rows of three in the order of FrameArts: a band is given its left index and reads the next two
// as middle and right.
enum : size_t { kTopLeft, kTop, kTopRight, kLeft, kMiddle, kRight, kBottomLeft, kBottom, kBottomRight };

struct Painter {
    Bitmap16& bitmap;
    Size target;
    void Tile(int32_t art, Point at, const Rect& clip) const {
        const Rect c = clip.intersect({0, 0, target.width, target.height});
        if (!c.empty()) DrawGumpClipped(CopyPixels, art, c, at, bitmap.pixels.data(), target);
    }
    // One band: the left piece, the middle piece repeated up to the right piece (cut there and to
    // the edge clip), the right piece (cut to the end clip).
    void Band(const FrameArts& a, size_t left, int32_t y, int32_t width, const Rect& ends, const Rect& edge) const {
        const Size l = GetGumpSize(a[left]), m = GetGumpSize(a[left + 1]), r = GetGumpSize(a[left + 2]);
        Tile(a[left], {0, y}, ends);
        // With width 100, end pieces 10 wide and a middle 32 wide, stop is 90 and tiles start at
        // 10, 42 and 74; inner cuts the last one at 90, so it does not run under the right piece.
        const int32_t stop = width - r.width;
        if (m.width > 0) {
            const Rect inner{edge.left, edge.top, std::min(edge.right, stop), edge.bottom};
            for (int64_t x = l.width; x < stop; x += m.width) Tile(a[left + 1], {int32_t(x), y}, inner);
        }
        Tile(a[left + 2], {width - r.width, y}, ends);
    }
};

}  // namespace

void PaintTiledFrame(Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height) {
    if (bitmap.pixels.empty() || width <= 0 || height <= 0) return;
    const Painter p{bitmap, {bitmap.width, bitmap.height}};
    const int32_t top = GetGumpSize(arts[kTop]).height;
    const Rect box{0, 0, width, height};
    p.Band(arts, kTopLeft, 0, width, box, {0, 0, width, top});
    const int32_t step = std::min({GetGumpSize(arts[kLeft]).height, GetGumpSize(arts[kMiddle]).height,
                                   GetGumpSize(arts[kRight]).height});
    // Stepping by the lowest tile leaves no gap in any column. A step of 0 would never advance y,
    // so the middle rows are left out then.
    if (step > 0) {
        const Rect band{0, top, width, height - top};
        for (int64_t y = top; y < height - top; y += step) p.Band(arts, kLeft, int32_t(y), width, band, band);
    }
    p.Band(arts, kBottomLeft, height - top, width, box, box);
}

namespace {

// A frame painted once over a cleared picture, copied at each later paint of the same picture
// size, arts and frame size.
class TiledFrameCache {
  public:
    bool Holds(const Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height) const;
    void PaintCleared(Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height);

  private:
    Bitmap16 painted_;
    FrameArts arts_{};
    int32_t width_ = -1, height_ = -1;
};

bool TiledFrameCache::Holds(const Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height) const {
    return painted_.width == bitmap.width && painted_.height == bitmap.height && arts_ == arts && width_ == width &&
           height_ == height;
}

void TiledFrameCache::PaintCleared(Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height) {
    if (bitmap.pixels.empty()) return;
    if (Holds(bitmap, arts, width, height)) {
        std::copy(painted_.pixels.begin(), painted_.pixels.end(), bitmap.pixels.begin());
        return;
    }
    ClearPixels(bitmap);
    PaintTiledFrame(bitmap, arts, width, height);
    // Copied right after painting, before the caller can draw its own content over the frame.
    painted_ = bitmap;
    arts_ = arts, width_ = width, height_ = height;
}

}  // namespace

void PaintClearedShared(Bitmap16& bitmap, const FrameArts& arts, int32_t width, int32_t height) {
    constexpr size_t kKept = 16, kMostPixels = size_t(1) << 18, kMostLargePixels = size_t(1) << 20;
    static std::array<TiledFrameCache, kKept> kept;
    static TiledFrameCache large;  // one window-sized picture (a 640 x 480 web page) beside the small ones
    static size_t next = 0;
    // A 640 x 480 picture has 307,200 pixels, above the 262,144 of the small slots, so it takes
    // the single large one.
    if (bitmap.pixels.size() > kMostPixels && bitmap.pixels.size() <= kMostLargePixels)
        return large.PaintCleared(bitmap, arts, width, height);
    if (bitmap.pixels.size() > kMostPixels) {
        ClearPixels(bitmap);
        PaintTiledFrame(bitmap, arts, width, height);
        return;
    }
    for (TiledFrameCache& c : kept)
        if (c.Holds(bitmap, arts, width, height)) return c.PaintCleared(bitmap, arts, width, height);
    // Slots are refilled in turn: the seventeenth different frame replaces the first, however
    // recently that one was copied.
    kept[next++ % kKept].PaintCleared(bitmap, arts, width, height);
}
