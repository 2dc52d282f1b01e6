/*
 * Fills a single frame once, at construction, from the caller's pixels or else a gump art, so the
 * inherited Draw only copies it.
 */
#include "gumps/dumb_gump.h"

#include <algorithm>
#include <memory>

#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"

namespace {
// The picture holds 16-bit sizes; anything larger is cut.
uint16_t PictureSide(int32_t n) { return uint16_t(std::clamp<int32_t>(n, 0, 0xFFFF)); }
}  // namespace

CDumbGump::CDumbGump(int32_t x_, int32_t y_, CGump* parent_, int32_t width_, int32_t height_, int32_t tag_,
                     const uint16_t* pixels, int32_t art)
    : CGump(x_, y_, parent_, nullptr, 1, std::max(width_, 0), std::max(height_, 0)), tag(tag_) {
    debugName = "dumb gump";
    auto picture = std::make_unique<Bitmap16>(PictureSide(width), PictureSide(height));
    // The picture's rows are exactly its width apart.
    rowPitch = picture->width;
    // One block copy needs equal sizes: a width of 70000 is cut to 65535, so its rows would shear;
    // the art, if given, is drawn instead.
    if (pixels && !picture->pixels.empty() && picture->width == width && picture->height == height)
        std::copy_n(pixels, picture->pixels.size(), picture->pixels.begin());
    else if (art >= 0 && !picture->pixels.empty())
        DrawGumpToBuffer(SpanCopy, art, {0, 0}, picture->pixels.data(), {picture->width, picture->height});
    // currentFrame stays 0, so currentBitmap finds the picture in this slot.
    frames.resize(1);
    frames[0] = std::move(picture);
}
