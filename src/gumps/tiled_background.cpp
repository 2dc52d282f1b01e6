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
    const int32_t middleX = firstMiddle.width < top.width ? (top.width - firstMiddle.width) / 2 : 0;
    if (firstMiddle.width == 0) return;  // a missing middle piece: nothing more is drawn
    // Middle pieces never reach below the bottom piece's first row.
    const Surface16 middle = whole.clipped(
        {0, top.height, int32_t(target.width), int32_t(std::clamp<int64_t>(bottomStart + 1, 0, target.height))});
    int64_t y = int64_t(topY) + top.height - 1;  // one row of overlap
    for (int32_t k = 0; y < bottomStart; k = (k + 1) % middleCount) {
        const int32_t piece = firstArt + 1 + k;
        const int32_t h = GetGumpSize(piece).height;
        DrawGump(CopyPixels, piece, middle, {middleX, int32_t(y)});
        if (h <= 0) break;
        y += h;
    }
    const int32_t bottomX = bottom.width == top.width ? 0 : middleX;
    DrawGump(CopyPixels, bottomArt, whole,
             {bottomX, int32_t(std::clamp<int64_t>(bottomStart - 1, INT32_MIN, INT32_MAX))});
}
