#include "core/gfx/bitmap16.h"

#include <algorithm>
#include <cstring>

#include "core/app/no_coverage.h"
#include "core/gfx/pixel_memory.h"

Bitmap16::Bitmap16(uint16_t w, uint16_t h) : width(w), height(h), pixels(TakePixelMemory(size_t(w) * h)) {}

Bitmap16::~Bitmap16() { KeepPixelMemory(pixels); }

Bitmap16& RemakeBitmap(std::unique_ptr<Bitmap16>& slot, uint16_t w, uint16_t h) {
    slot.reset();
    slot = std::make_unique<Bitmap16>(w, h);
    return *slot;
}

MV_NO_COVERAGE void FillPixels(uint16_t* at, size_t count, uint16_t colour) {
    if (count == 0) return;
    // Black (and any colour of two equal bytes) is a byte fill: the C library's, at memory speed.
    if ((colour >> 8) == (colour & 0xFF)) {
        std::memset(at, colour & 0xFF, count * sizeof *at);
        return;
    }
    // Any other colour: the first pixels, then copies of what is filled, doubling; the C library's
    // copies too (the sanitizer builds check a copy as a whole, a plain loop pixel by pixel).
    constexpr size_t kFirst = 16;
    const size_t first = count < kFirst ? count : kFirst;
    for (size_t i = 0; i < first; ++i) at[i] = colour;
    for (size_t done = first; done < count;) {
        const size_t k = done < count - done ? done : count - done;
        std::memcpy(at + done, at, k * sizeof *at);
        done += k;
    }
}
