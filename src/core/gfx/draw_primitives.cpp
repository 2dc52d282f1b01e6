#include "core/gfx/draw_primitives.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Calls put(x, y) for every point of the walk that lies inside clip.
template <typename Put>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Rect& clip, Put put) {
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) put(int32_t(x), int32_t(y));
    };
    if (x0 == x1) {
        for (int64_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) plot(x0, y);
        return;
    }
    if (y0 == y1) {
        for (int64_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) plot(x, y0);
        return;
    }
    const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(y1) - y0);
    if (dy < dx) {
        const int64_t step = (int64_t(y1) - y0) * 65536 / dx, sx = x1 > x0 ? 1 : -1;
        int64_t fy = int64_t(y0) * 65536, x = x0;
        for (int64_t i = 0; i <= dx; ++i, x += sx, fy += step) plot(x, fy >> 16);
    } else {
        const int64_t step = (int64_t(x1) - x0) * 65536 / dy, sy = y1 > y0 ? 1 : -1;
        int64_t fx = int64_t(x0) * 65536, y = y0;
        for (int64_t i = 0; i <= dy; ++i, y += sy, fx += step) plot(fx >> 16, y);
    }
}

}  // namespace

int32_t FillRect16(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour, const Surface16& target) {
    const Rect clip = target.drawableClip();
    const int64_t l = std::max<int64_t>(left, clip.left), r = std::min<int64_t>(int64_t(right) + 1, clip.right);
    const int64_t t = std::max<int64_t>(top, clip.top), b = std::min<int64_t>(int64_t(bottom) + 1, clip.bottom);
    for (int64_t y = t; y < b && l < r; ++y) std::fill_n(target.row(int32_t(y)) + l, r - l, colour);
    return 1;
}

int32_t DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, const Surface16& target) {
    WalkLine(x0, y0, x1, y1, target.drawableClip(), [&](int32_t x, int32_t y) { target.at({x, y}) = colour; });
    return 1;
}

int32_t DrawBlendedLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Surface16& target) {
    WalkLine(x0, y0, x1, y1, target.drawableClip(), [&](int32_t x, int32_t y) {
        uint16_t& p = target.at({x, y});
        p = static_cast<uint16_t>(0x3DEF + ((p >> 1) & 0x3DEF));
    });
    return 1;
}

int32_t RestoreLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Surface16& target,
                      const Surface16& source) {
    if (target.size() != source.size() || !source.valid()) return 1;
    WalkLine(x0, y0, x1, y1, target.drawableClip(), [&](int32_t x, int32_t y) { target.at({x, y}) = source.at({x, y}); });
    return 1;
}

int32_t FillRect16(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour, Bitmap16& target) {
    return FillRect16(left, top, right, bottom, colour, target.view());
}
int32_t DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, Bitmap16& target) {
    return DrawLine16(x0, y0, x1, y1, colour, target.view());
}
int32_t DrawBlendedLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Bitmap16& target) {
    return DrawBlendedLine16(x0, y0, x1, y1, target.view());
}
int32_t RestoreLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Bitmap16& target, Bitmap16& source) {
    return RestoreLine16(x0, y0, x1, y1, target.view(), source.view());
}
