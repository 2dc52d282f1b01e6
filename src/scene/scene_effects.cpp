/*
 * Places effect pictures in the scene and sends them to the blitter that fits their angle, hue and
 * render mode. Positions arrive in world pixels and clips in view pixels, and both are converted
 * to the current target's surface before drawing. Hue and shade table are passed on as current
 * drawing state, set just before the blit. It also keeps the one installed SceneEffects object.
 */
#include "scene/scene_effects.h"

#include <algorithm>
#include <limits>

#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "scene/rotated_blit.h"
#include "scene/view_buffer.h"
#include "world/draw_item.h"

namespace {

// The projection's map width: the same column key as every other draw item.
constexpr int64_t kMapWidth = 6144;

NoSceneEffects g_noEffects;
// Never null, so callers of TheSceneEffects need no check.
SceneEffects* g_effects = &g_noEffects;

int32_t ClampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Plain, shaded, hued or both, by hue and the render mode's low four bits.
void DrawArt(const ArtItem& art, uint8_t angle, const Rect& imageRect, const Rect& bounds, const Rect& clip,
             uint32_t hue, uint32_t renderMode) {
    const SceneTarget& target = SceneView::CurrentTarget();
    if (!art || !target.surface.valid()) return;
    const Surface16 surface = target.surface.clipped(clip.offset({-target.origin.x, -target.origin.y}));
    const bool shaded = (renderMode & 15) != 0;
    // The handlers and rotated blitters read the current table and hue, so both are set before
    // drawing. With hue 0 the old hue stays set, but the paths chosen below do not use it.
    if (shaded) SelectShadeTable(int(renderMode & 15));
    if (hue) SetSpanHue(hue);
    if (angle != 0) {
        // The blitter wants the box relative to the unturned picture. An image at (100, 100) of 40
        // by 20 turned by 64 has bounds (110, 90, 130, 130), so the box is (10, -10, 30, 30).
        const Rect box = bounds.offset({-imageRect.left, -imageRect.top});
        const Point at = target.FromWorld(bounds.origin());
        if (!hue && !shaded)
            DrawRotatedArt(art, box, surface, at, angle);
        else if (!hue)
            DrawRotatedArtShaded(art, box, surface, at, angle);
        else if (!shaded)
            DrawRotatedArtHued(art, box, surface, at, angle);
        else
            DrawRotatedArtHuedShaded(art, box, surface, at, angle);
        return;
    }
    SpanHandler handler = !hue ? (shaded ? SpanShade : CopyPixels) : (shaded ? SpanHueShade : SpanHueByGreen);
    SkipDrawHandler::draw(handler, art, surface, target.FromWorld(imageRect.origin()));
}

}  // namespace

// Adding the map width keeps the column from going negative for y up to 6144. Cell (100, 50) at z
// 10 lies at x = 6194 * 22 = 136268 and y = 3300 - 40 + 43 = 3303, less the view corner.
Point ProjectEffectPoint(const EffectPoint& p, bool lightning) {
    const Point corner = DrawManager::ViewCorner();
    const int64_t x = (int64_t(p.x) - p.y + kMapWidth) * 22 - corner.x;
    const int64_t y = (int64_t(p.x) + p.y) * 22 - 4 * int64_t(p.z) + (lightning ? 0 : 43) - corner.y;
    return {ClampToInt32(x), ClampToInt32(y)};
}

void DrawEffectArt(uint16_t graphic, uint8_t angle, const Rect& imageRect, const Rect& bounds, const Rect& clip,
                   uint32_t hue, uint32_t renderMode) {
    DrawArt(GetArt(kFirstItemArt + graphic), angle, imageRect, bounds, clip, hue, renderMode);
}

void DrawEffectGumpArt(int32_t gumpArt, const Rect& imageRect, const Rect& clip) {
    const SceneTarget& target = SceneView::CurrentTarget();
    const GumpArtItem art = GetGumpArt(gumpArt);
    if (!art || !target.surface.valid()) return;
    const Surface16 surface = target.surface.clipped(clip.offset({-target.origin.x, -target.origin.y}));
    // Transparent copy: the frame's gaps are 0 and must not blacken the scene.
    DrawGumpArt(SpanCopy, art, surface, target.FromWorld(imageRect.origin()));
}

void DrawObjectEffects(uint16_t graphic, uint8_t angle, const Rect& objectRect, const Rect& clip, uint32_t hue,
                       uint32_t renderMode) {
    const ArtItem art = GetArt(kFirstItemArt + graphic);
    const Size size = SkipDrawHandler::size(art);
    // Art without a size draws nothing.
    if (size.empty()) return;
    const int64_t cx = objectRect.left + (int64_t(objectRect.right) - objectRect.left) / 2;
    const int64_t cy = objectRect.top + (int64_t(objectRect.bottom) - objectRect.top) / 2;
    const Rect image =
        Rect::FromPointSize({ClampToInt32(cx - size.width / 2), ClampToInt32(cy - size.height / 2)}, size);
    // The centre of the turned bounds stays on the object; unturned art keeps its own rectangle.
    Rect bounds = image;
    if (angle != 0) RotateRectBounds(angle, bounds);
    DrawArt(art, angle, image, bounds, clip, hue, renderMode);
}

// The pointer is kept, not owned: the object must outlive its use or be replaced with null first.
void SetSceneEffects(SceneEffects* effects) { g_effects = effects ? effects : &g_noEffects; }
SceneEffects& TheSceneEffects() { return *g_effects; }
