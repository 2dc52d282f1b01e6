/*
 * Builds window backgrounds from consecutive gump arts, with positions worked out from the sizes
 * of the art. The vertical form draws top, middle and bottom in that order, so the bottom piece
 * lands over the end of the middle run. The horizontal form does the same from left to right
 * inside the caller's clip.
 */
#include "gumps/tiled_background.h"

#include <algorithm>

#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"

void DrawTiledVertical(int32_t firstArt, int32_t middleCount, Bitmap16& target, int32_t topY, int32_t bottomMargin) {
    Surface16 whole = target.view();
    if (!whole.valid()) return;
    const Size top = GetGumpSize(firstArt);
    const int32_t bottomArt = firstArt + std::max(0, middleCount) + 1;
    const Size bottom = GetGumpSize(bottomArt);
    DrawGump(CopyPixels, firstArt, whole, {0, topY});
    const int64_t bottomStart = int64_t(target.height) - bottom.height - bottomMargin;
    const Size firstMiddle = middleCount > 0 ? GetGumpSize(firstArt + 1) : Size{};
    // Centres a narrower middle piece under the top one: widths 100 and 80 give x 10.
    const int32_t middleX = firstMiddle.width < top.width ? (top.width - firstMiddle.width) / 2 : 0;
    if (firstMiddle.width == 0) return;  // a missing middle piece: nothing more is drawn
    // Middle pieces never reach below the bottom piece's first row.
    const Surface16 middle = whole.clipped(
        {0, top.height, int32_t(target.width), int32_t(std::clamp<int64_t>(bottomStart + 1, 0, target.height))});
    int64_t y = int64_t(topY) + top.height - 1;  // one row of overlap
    // With topY 0, a top 30 high, middles 50 high and bottomStart 180, pieces start at rows 29,
    // 79, 129 and 179. The return above for a missing middle also keeps middleCount from being
    // zero in the remainder.
    for (int32_t k = 0; y < bottomStart; k = (k + 1) % middleCount) {
        const int32_t piece = firstArt + 1 + k;
        const int32_t h = GetGumpSize(piece).height;
        DrawGump(CopyPixels, piece, middle, {middleX, int32_t(y)});
        // Without a height y would stay put and the loop would never end.
        if (h <= 0) break;
        y += h;
    }
    const int32_t bottomX = bottom.width == top.width ? 0 : middleX;
    DrawGump(CopyPixels, bottomArt, whole,
             {bottomX, int32_t(std::clamp<int64_t>(bottomStart - 1, INT32_MIN, INT32_MAX))});
}

void DrawTiledHorizontal(int32_t x, int32_t y, int32_t firstArt, Bitmap16& target, const Rect& clip) {
    const Size first = GetGumpSize(firstArt), middle = GetGumpSize(firstArt + 1), last = GetGumpSize(firstArt + 2);
    // The middle width is also the loop's step below, so it must be positive.
    if (first.width <= 0 || middle.width <= 0 || last.width <= 0 || target.pixels.empty()) return;
    const Size size{target.width, target.height};
    const int64_t span = int64_t(clip.right) - clip.left;
    DrawGumpClipped(SpanCopy, firstArt, clip, {x, y}, target.pixels.data(), size);
    for (int64_t off = first.width; off < span; off += middle.width)
        DrawGumpClipped(SpanCopy, firstArt + 1, clip, {int32_t(x + off), y}, target.pixels.data(), size);
    // Drawn last, over the end of the middle run: x 10, span 100 and width 20 put it at 90.
    DrawGumpClipped(SpanCopy, firstArt + 2, clip, {int32_t(x + span - last.width), y}, target.pixels.data(), size);
}
