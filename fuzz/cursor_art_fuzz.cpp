// Cursor arts: the input's first four bytes place the cursor (x, y as signed bytes) and pick the
// ring start; the rest is a run-length art. Its hot-spot markers are scanned, its image made and
// tinted, and the image is drawn on both cursor paths (a screen inside a canary border and a ring
// between guards) at a size the art gives, then put back; a changed canary or a scene pixel left
// changed after the put-back aborts.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "input/software_cursor.h"

namespace {

constexpr int32_t kW = 48, kH = 40, kBorder = 8, kPitch = kW + 2 * kBorder;
constexpr uint16_t kCanary = 0x5A5A;

uint16_t Scene(int32_t i) { return uint16_t(0x4000 | (i & 0x3FFF)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const Point at{int8_t(data[0]), int8_t(data[1])};
    const int64_t start = int64_t(data[2] | data[3] << 8) * 7;
    // An own copy, exactly sized, so that a read past the item trips the sanitizer.
    std::vector<uint8_t> item(data + 4, data + size);
    const ArtItem art{item.data(), uint32_t(item.size())};
    const SoftwareCursor::HotSpotScan h = SoftwareCursor::ScanHotSpot(art, 992);
    if (h.x < -1 || h.y < -1) std::abort();
    OwnedSurface16 image = SoftwareCursor::MakeCursorImage(art);
    SoftwareCursor::ApplyWarTint(image.view(), 0x7C1F);
    const Size cursor = SoftwareCursor::CursorArtSize(art);
    if (image.size().width > cursor.width || image.size().height > cursor.height) std::abort();

    SoftwareCursor::SaveUnder s;
    s.save = OwnedSurface16(SoftwareCursor::BitmapSizeFor(cursor));
    s.compose = OwnedSurface16(SoftwareCursor::BitmapSizeFor(cursor));

    // The timer path, twice (the second erases the first).
    std::vector<uint16_t> px(size_t(kPitch) * (kH + 2 * kBorder), kCanary);
    const Surface16 screen(px.data() + kBorder * kPitch + kBorder, kW, kH, kPitch);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) screen.at({x, y}) = Scene(y * kW + x);
    SoftwareCursor::SaveAndCompose(screen, s, at, cursor, image.view());
    SoftwareCursor::PutBack(screen, s);
    SoftwareCursor::SaveAndCompose(screen, s, at + Point{3, -2}, cursor, image.view());
    SoftwareCursor::PutBack(screen, s);
    for (int32_t y = -kBorder; y < kH + kBorder; ++y)
        for (int32_t x = -kBorder; x < kW + kBorder; ++x) {
            const uint16_t p = px[size_t((y + kBorder) * kPitch + x + kBorder)];
            const bool inside = x >= 0 && y >= 0 && x < kW && y < kH;
            if (p != (inside ? Scene(y * kW + x) : kCanary)) std::abort();
        }

    // The present path on a ring between guards.
    constexpr int32_t kGuard = 32;
    std::vector<uint16_t> ring(size_t(kW) * kH + 2 * kGuard, kCanary);
    for (int32_t i = 0; i < kW * kH; ++i) ring[size_t(kGuard + i)] = Scene(i);
    const std::vector<uint16_t> before(ring);
    const SoftwareCursor::Ring r{ring.data() + kGuard, kW, kH, start};
    SoftwareCursor::SaveFromRing(r, s, at, cursor);
    SoftwareCursor::DrawIntoRing(r, s, image.view());
    for (int32_t g = 0; g < kGuard; ++g)
        if (ring[size_t(g)] != kCanary || ring[ring.size() - 1 - size_t(g)] != kCanary) std::abort();
    SoftwareCursor::PutBackIntoRing(r, s);
    if (ring != before) std::abort();
    return 0;
}
