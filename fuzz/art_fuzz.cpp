// Gump art and run-length art decoding: the input's first byte picks the kind (bit 0) and the
// place of the picture; gump art then takes a 16-bit width and height (the index record's extra
// word); the rest is the item. Each item is drawn with a plain, a transparent and a hueing handler
// into a target inside a canary border, clipped, and hit-tested; run-length art also through the
// circle of transparency's blender, with the target standing at an offset in the view; a canary
// that changes aborts.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "scene/circle_trans.h"
#include "scene/view_buffer.h"

namespace {

constexpr int32_t kW = 48, kH = 40, kBorder = 8, kPitch = kW + 2 * kBorder;
constexpr uint16_t kCanary = 0x5A5A;
// The target's (0, 0) in the view, with the circle over its middle.
constexpr Point kOrigin{300, 200};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool circle =
        (CircleTrans::setRadius(17), CircleTrans::setCentre(kOrigin.x + kW / 2, kOrigin.y + kH / 2), true);
    if (size < 5) return 0;
    const bool gump = data[0] & 1;
    const Point at{int32_t(data[0] >> 1 & 7) * 8 - 24, int32_t(data[0] >> 4 & 7) * 8 - 24};
    const Rect clip{2, 3, kW - 5, kH - 1};
    // Own copies, exactly sized, so that a read past the item trips the sanitizer.
    std::vector<uint8_t> item(data + (gump ? 5 : 1), data + size);
    std::vector<uint16_t> px(size_t(kPitch) * (kH + 2 * kBorder), kCanary);
    const Surface16 target = Surface16(px.data() + kBorder * kPitch + kBorder, kW, kH, kPitch).clipped(clip);
    const SpanHandler handlers[] = {CopyPixels, SpanCopy, SpanPartialHueBlend};
    uint64_t sink = 0;
    for (SpanHandler h : handlers) {
        if (gump) {
            const GumpArtItem art{
                item.data(), uint32_t(item.size()), {int32_t(data[1] | data[2] << 8), int32_t(data[3] | data[4] << 8)}};
            DrawGumpArt(h, art, target, at);
            TileGumpArtRow(art, target, at);
            sink += GumpArtPixel(art, {int32_t(data[1]), int32_t(data[3])});
        } else {
            const ArtItem art{item.data(), uint32_t(item.size())};
            SkipDrawHandler::draw(h, art, target, at);
            SceneView::SetCurrentTarget({target, kOrigin, {0, 0}});
            CircleTrans::drawArt(h, art, clip.offset({kOrigin.x - 4, kOrigin.y}), kOrigin.x + at.x, kOrigin.y + at.y);
            SceneView::SetCurrentTarget(SceneTarget{});
            sink += SkipDrawHandler::pixelAt(art, {int32_t(data[1]), int32_t(data[2])});
        }
    }
    for (int32_t y = 0; y < kH + 2 * kBorder; ++y)
        for (int32_t x = 0; x < kPitch; ++x) {
            const bool inside = x >= kBorder + clip.left && x < kBorder + clip.right && y >= kBorder + clip.top &&
                                y < kBorder + clip.bottom;
            if (!inside && px[size_t(y) * kPitch + x] != kCanary) std::abort();
        }
    return int(sink & 0) + int(!circle);
}
