// A drawing target for blitter tests: a w x h surface inside a border of canary pixels, all in one
// allocation, so that a write outside the surface shows as a changed canary and a write past the
// border trips the sanitizer build.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/gfx/geometry.h"

namespace mvtest {

class Canvas {
  public:
    static constexpr uint16_t kCanary = 0x5A5A;
    static constexpr int32_t kBorder = 4;

    Canvas(int32_t w, int32_t h, uint16_t fill = kCanary)
        : w_(w), h_(h), pitch_(w + 2 * kBorder), px_(size_t(pitch_) * (h + 2 * kBorder), kCanary) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) at(x, y) = fill;
    }
    Surface16 surface() { return Surface16(&px_[size_t(kBorder) * pitch_ + kBorder], w_, h_, pitch_); }
    // x and y may reach into the border.
    uint16_t& at(int32_t x, int32_t y) { return px_[size_t(y + kBorder) * pitch_ + size_t(x + kBorder)]; }

    // Every pixel of the border and of the surface outside `allowed` still holds `untouched`
    // (the canary for the border).
    void expectUnchangedOutside(const Rect& allowed, uint16_t untouched, const char* what) {
        int bad = 0;
        for (int32_t y = -kBorder; y < h_ + kBorder; ++y)
            for (int32_t x = -kBorder; x < w_ + kBorder; ++x) {
                if (allowed.contains({x, y})) continue;
                bool inSurface = x >= 0 && y >= 0 && x < w_ && y < h_;
                uint16_t want = inSurface ? untouched : kCanary;
                if (at(x, y) != want && bad++ < 3)
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") outside the clip changed to "
                                  << at(x, y);
            }
    }

  private:
    int32_t w_, h_, pitch_;
    std::vector<uint16_t> px_;
};

}  // namespace mvtest
