#include "core/gfx/draw_primitives.h"

#include <algorithm>
#include <cstdlib>

namespace {

uint64_t g_lastWalkSteps = 0;

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// The steps i (0..last) whose point a + i * step, counted in 16.16 fixed point, falls within the
// pixels lo..hi - 1; lo > hi when none does.
void FixedRange(int64_t a, int64_t step, int64_t lo, int64_t hi, int64_t last, int64_t& from, int64_t& to) {
    const int64_t low = lo * 65536 - a, high = hi * 65536 - 1 - a;  // low <= i * step <= high
    from = 0, to = last;
    if (step > 0) {
        from = CeilDiv(low, step), to = FloorDiv(high, step);
    } else if (step < 0) {
        from = CeilDiv(high, step), to = FloorDiv(low, step);
    } else if (low > 0 || high < 0) {
        from = 1, to = 0;
    }
}

// Calls put(x, y) for every point of the walk that lies inside clip. The walk is clipped first:
// only the steps whose point can lie inside are taken (one more at each end, which the point
// test drops), so a line across the 16-bit plane costs what the clip can show.
template <typename Put>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const Rect& clip, Put put) {
    g_lastWalkSteps = 0;
    if (clip.empty()) return;
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) put(int32_t(x), int32_t(y));
    };
    if (x0 == x1) {
        if (x0 < clip.left || x0 >= clip.right) return;
        const int64_t from = std::max<int64_t>(std::min(y0, y1), clip.top);
        const int64_t to = std::min<int64_t>(std::max(y0, y1), int64_t(clip.bottom) - 1);
        for (int64_t y = from; y <= to; ++y, ++g_lastWalkSteps) plot(x0, y);
        return;
    }
    if (y0 == y1) {
        if (y0 < clip.top || y0 >= clip.bottom) return;
        const int64_t from = std::max<int64_t>(std::min(x0, x1), clip.left);
        const int64_t to = std::min<int64_t>(std::max(x0, x1), int64_t(clip.right) - 1);
        for (int64_t x = from; x <= to; ++x, ++g_lastWalkSteps) plot(x, y0);
        return;
    }
    const int64_t dx = std::llabs(int64_t(x1) - x0), dy = std::llabs(int64_t(y1) - y0);
    // Along the longer axis one pixel a step (s = +-1 from the start a), the other carried.
    const bool shallow = dy < dx;
    const int64_t last = shallow ? dx : dy;
    const int64_t a = shallow ? x0 : y0, s = (shallow ? x1 > x0 : y1 > y0) ? 1 : -1;
    const int64_t lo = shallow ? clip.left : clip.top, hi = shallow ? clip.right : clip.bottom;
    const int64_t carriedStart = int64_t(shallow ? y0 : x0) * 65536;
    const int64_t step = (int64_t(shallow ? y1 - int64_t(y0) : x1 - int64_t(x0))) * 65536 / last;
    // The steps whose long-axis pixel lies in lo..hi - 1, then those whose carried pixel does.
    int64_t from = s > 0 ? lo - a : a - (hi - 1), to = s > 0 ? hi - 1 - a : a - lo;
    int64_t carriedFrom = 0, carriedTo = last;
    FixedRange(carriedStart, step, shallow ? clip.top : clip.left, shallow ? clip.bottom : clip.right, last,
               carriedFrom, carriedTo);
    from = std::max<int64_t>({from, carriedFrom, 0}) - 1;
    to = std::min<int64_t>({to, carriedTo, last}) + 1;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, last);
    int64_t along = a + from * s, carried = carriedStart + from * step;
    for (int64_t i = from; i <= to; ++i, along += s, carried += step, ++g_lastWalkSteps) {
        if (shallow)
            plot(along, carried >> 16);
        else
            plot(carried >> 16, along);
    }
}

}  // namespace

uint64_t LastLineWalkSteps() { return g_lastWalkSteps; }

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
