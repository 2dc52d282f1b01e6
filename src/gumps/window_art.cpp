/*
 * Draws a gump art into a window's frame, the whole of it in MakeFrame and one area in RedrawArea.
 * Both ask ArtSize first, so an art without a usable size is never drawn. RedrawArea works on the
 * bitmap already in place and returns an empty area when there is none.
 */
#include "gumps/window_art.h"

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/bitmap16.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump.h"

namespace WindowArt {

Size ArtSize(int32_t art) {
    if (art < 0) return {};
    const Size s = GetGumpSize(art);
    if (s.width <= 0 || s.height <= 0 || s.width > kMaxSide || s.height > kMaxSide) return {};
    return s;
}

void MakeFrame(CGump& gump, int32_t art) {
    // The clamped size is written back so that width, height and rowPitch agree with the bitmap: a
    // width of 5000 becomes 4096, a negative one 0.
    const int32_t w = std::clamp(gump.width, 0, kMaxSide), h = std::clamp(gump.height, 0, kMaxSide);
    gump.width = w;
    gump.height = h;
    gump.rowPitch = w;
    if (gump.frames.empty()) gump.frames.resize(1);
    gump.frameCount = int32_t(gump.frames.size());
    gump.currentFrame = 0;
    if (w == 0 || h == 0) {
        gump.frames[0].reset();
        return;
    }
    RemakeBitmap(gump.frames[0], uint16_t(w), uint16_t(h));
    if (art >= 0 && !ArtSize(art).empty())
        DrawGumpToBuffer(SpanCopy, art, {0, 0}, gump.frames[0]->pixels.data(), {w, h});
}

Rect RedrawArea(CGump& gump, int32_t art, const Rect& area) {
    Bitmap16* bmp = gump.currentBitmap();
    if (!bmp) return {};
    const Rect r = area.intersect(Rect{0, 0, int32_t(bmp->width), int32_t(bmp->height)});
    if (r.empty()) return {};
    for (int32_t y = r.top; y < r.bottom; ++y) std::fill(bmp->row(y) + r.left, bmp->row(y) + r.right, uint16_t(0));
    if (art >= 0 && !ArtSize(art).empty())
        DrawGumpClipped(SpanCopy, art, r, {0, 0}, bmp->pixels.data(), {int32_t(bmp->width), int32_t(bmp->height)});
    return r;
}

}  // namespace WindowArt
