// The three operations on an animation frame's run list (mobiles and corpses): shadow, draw with
// hue flags, pixel hit test. A run list is a sequence of 32-bit little-endian headers (length in
// bits 0-11, signed row offset in 12-21, signed column offset in 22-31) each followed by its
// palette indexes, ended by 0x7FFF7FFF. Anchors are world pixels; clip is in view pixels.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/gfx/geometry.h"

namespace DrawManager {
constexpr uint32_t kRunListEnd = 0x7FFF7FFF;
// The runs as bytes with their length: every header and run is checked against it.
struct RunList {
    const uint8_t* data = nullptr;
    size_t size = 0;
};
void drawShadow(bool mirrored, int32_t anchorX, int32_t anchorY, const Rect& clip, RunList runs);
void drawRuns(bool mirrored, uint32_t hueFlags, int32_t anchorX, int32_t anchorY, const Rect& clip,
              const uint16_t* palette, RunList runs);
int hitTestRuns(int32_t x, int32_t y, bool mirrored, int32_t anchorX, int32_t anchorY, RunList runs);
}  // namespace DrawManager
