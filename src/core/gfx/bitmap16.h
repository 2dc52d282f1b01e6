// A 16-bit 5-5-5 image in memory whose row stride is its width: glyphs, window work buffers,
// text pictures and loaded pictures. It owns its pixels; view() lends them as a Surface16.
// Large pictures take and leave their memory through pixel_memory.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/gfx/geometry.h"

struct Bitmap16 {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels;  // width x height, rows top-down

    Bitmap16() = default;
    Bitmap16(uint16_t w, uint16_t h);
    ~Bitmap16();
    Bitmap16(const Bitmap16&) = default;
    Bitmap16& operator=(const Bitmap16&) = default;
    Bitmap16(Bitmap16&&) noexcept = default;
    Bitmap16& operator=(Bitmap16&&) noexcept = default;

    uint16_t* row(int32_t y) { return pixels.data() + size_t(y) * width; }
    const uint16_t* row(int32_t y) const { return pixels.data() + size_t(y) * width; }
    Surface16 view() { return pixels.empty() ? Surface16{} : Surface16(pixels.data(), width, height, width); }
};

// count pixels from at set to colour: the fill of a whole picture or frame before it is drawn.
// Out of line and left out of the fuzz build's comparison tracing (fuzz/coverage_ignore.txt): a
// login screen's fills traced pixel by pixel took a third of the login road target's time.
void FillPixels(uint16_t* at, size_t count, uint16_t colour);
inline void ClearPixels(Bitmap16& b) { FillPixels(b.pixels.data(), b.pixels.size(), 0); }

// A window's picture replaced by a new one: the old picture is freed first, so that its memory,
// kept for reuse (pixel_memory.h), serves the new one. Made before the old one went, a window's
// new frame at every redraw took fresh pages. Returns the picture in slot, cleared, of w x h.
Bitmap16& RemakeBitmap(std::unique_ptr<Bitmap16>& slot, uint16_t w, uint16_t h);
