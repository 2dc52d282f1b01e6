// A window's picture replaced by a new one: the old picture is freed first, so that its memory,
// kept for reuse (pixel_memory.h), serves the new one. Made before the old one went, a window's
// new frame at every redraw took fresh pages.
#pragma once
#include <cstdint>
#include <memory>

#include "core/gfx/bitmap16.h"

// The picture in slot replaced by a new cleared one of w x h.
Bitmap16& RemakeBitmap(std::unique_ptr<Bitmap16>& slot, uint16_t w, uint16_t h);
