/*
 * Manages the pixel buffer of OwnedSurface16: a buffer given up goes to KeepPixelMemory, a new one
 * comes from TakePixelMemory, and a move leaves its source empty.
 */
#include "core/gfx/geometry.h"

#include <cstring>
#include <utility>

#include "core/gfx/pixel_memory.h"

OwnedSurface16::~OwnedSurface16() { KeepPixelMemory(pixels_); }

OwnedSurface16::OwnedSurface16(OwnedSurface16&& o) noexcept
    : pixels_(std::move(o.pixels_)), size_(std::exchange(o.size_, Size{})) {
    // A moved-from vector has no promised content; clearing it matches the zero size.
    o.pixels_.clear();
}

OwnedSurface16& OwnedSurface16::operator=(OwnedSurface16&& o) noexcept {
    // Otherwise self-assignment would give away its own pixels.
    if (this == &o) return *this;
    KeepPixelMemory(pixels_);
    pixels_ = std::move(o.pixels_);
    o.pixels_.clear();
    size_ = std::exchange(o.size_, Size{});
    return *this;
}

void OwnedSurface16::resize(Size s) {
    if (!s.empty() && s == size_ && pixels_.size() == size_t(s.width) * size_t(s.height)) {
        std::memset(pixels_.data(), 0, pixels_.size() * sizeof(uint16_t));  // the same size keeps its memory
        return;
    }
    KeepPixelMemory(pixels_);
    if (s.empty()) {
        size_ = {};
        return;
    }
    pixels_ = TakePixelMemory(size_t(s.width) * size_t(s.height));
    size_ = s;
}
