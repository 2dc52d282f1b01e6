#include "scene/circle_trans.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/files/config.h"
#include "core/gfx/graphic_manager.h"
#include "scene/view_buffer.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace CircleTrans {
namespace {

struct State {
    Rect bounds;
    int32_t radius = kDefaultRadius;
    int32_t radiusSquared = 0;
    int32_t shift = 0;
    int32_t centreX = 320, centreY = 240;
    bool shiftBlend = true;
};
State g_state;

// The draw in progress: the handler the caller asked for and where the target's pixels lie in
// the view, so that each run finds its view row and column from its destination pointer.
struct DrawContext {
    SpanHandler handler = nullptr;
    const uint16_t* base = nullptr;
    int32_t pitch = 1;
    Point origin;
};
DrawContext g_draw;

// The largest r with r * r <= n (n at most 65536); once per run, not per pixel.
int64_t ISqrt(int64_t n) {
    if (n <= 0) return 0;
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// Channel by channel, 5-5-5: (d2 x s + (R - d2) x t) >> shift, or / R.
template <bool kShift>
inline uint16_t BlendWith(uint32_t s, uint32_t t, uint32_t d2, uint32_t r, uint32_t shift) {
    const uint32_t rest = r - d2;
    const uint32_t blue = d2 * (s & 31) + rest * (t & 31);
    const uint32_t green = d2 * (s >> 5 & 31) + rest * (t >> 5 & 31);
    const uint32_t red = d2 * (s >> 10 & 31) + rest * (t >> 10 & 31);
    if constexpr (kShift) return uint16_t((red >> shift) << 10 | (green >> shift) << 5 | (blue >> shift));
    return uint16_t((red / r) << 10 | (green / r) << 5 | (blue / r));
}

// Pixels [0, n) of a run inside the circle, the first dx from the centre's column; d2 steps by
// 2 dx + 1 from one pixel to the next.
template <bool kShift>
void BlendRun(uint16_t* target, const uint16_t* source, int32_t n, int64_t dx, int64_t dy) {
    const uint32_t r = uint32_t(g_state.radiusSquared), shift = uint32_t(g_state.shift);
    const SpanHandler handler = g_draw.handler;
    int64_t d2 = dx * dx + dy * dy;
    for (int32_t i = 0; i < n; ++i, d2 += 2 * dx + 1, ++dx) {
        uint16_t s = source[i];
        if (handler != CopyPixels) {
            // Any other handler first says what it would make of the view pixel.
            uint16_t through = target[i];
            handler(&through, &source[i], 1);
            s = through;
        }
        target[i] = BlendWith<kShift>(s, target[i], uint32_t(d2), r, shift);
    }
}

// The span handler the art blitter runs while drawArt draws: the part of the run inside the
// circle is blended pixel by pixel, the rest goes through the caller's handler whole.
int CircleSpan(uint16_t* target, const uint16_t* source, int count) {
    const ptrdiff_t offset = target - g_draw.base;
    const int64_t viewY = int64_t{g_draw.origin.y} + offset / g_draw.pitch;
    const int64_t viewX = int64_t{g_draw.origin.x} + offset % g_draw.pitch;
    const int64_t dy = viewY - g_state.centreY;
    const int64_t rest = int64_t{g_state.radiusSquared} - dy * dy;
    if (rest < 0) return g_draw.handler(target, source, count);
    const int64_t half = ISqrt(rest);
    const int32_t a = int32_t(std::clamp<int64_t>(g_state.centreX - half - viewX, 0, count));
    const int32_t b = int32_t(std::clamp<int64_t>(g_state.centreX + half + 1 - viewX, a, count));
    if (a > 0) g_draw.handler(target, source, a);
    if (g_state.shiftBlend)
        BlendRun<true>(target + a, source + a, b - a, viewX + a - g_state.centreX, dy);
    else
        BlendRun<false>(target + a, source + a, b - a, viewX + a - g_state.centreX, dy);
    if (b < count) g_draw.handler(target + b, source + b, count - b);
    return 0;
}

}  // namespace

bool IsOn() { return g_settings.UseCircleTrans; }

void setRadius(int32_t r) {
    g_state.radius = std::clamp(r, kMinRadius, kMaxRadius);
    update();
}

void setCentre(int32_t x, int32_t y) {
    const int32_t w = GraphicManager::getGameplayWindowPixelWidth();
    const int32_t h = GraphicManager::getGameplayWindowPixelHeight();
    g_state.centreX = std::max(0, std::min(x, w - 1));
    g_state.centreY = std::max(0, std::min(y, h - 1));
    update();
}

void update() {
    State& s = g_state;
    s.radiusSquared = s.radius * s.radius;
    s.shiftBlend = std::has_single_bit(uint32_t(s.radiusSquared));
    s.shift = s.shiftBlend ? std::countr_zero(uint32_t(s.radiusSquared)) : 0;
    s.bounds = {s.centreX - s.radius - 1, s.centreY - s.radius - 1, s.centreX + s.radius + 1, s.centreY + s.radius + 1};
}

void ApplySettings() {
    setRadius(g_settings.CircleTransRadius);
    setCentre(g_settings.CircleTransPos.x, g_settings.CircleTransPos.y);
}

void CentreOnView() {
    setCentre(GraphicManager::getGameplayWindowPixelWidth() / 2,
              GraphicManager::getGameplayWindowPixelHeight() / 2 - 5);
}

bool contains(CObj* object) {
    // Only statics and preview objects are seen through.
    if (!object || object->IsDynamic() || !pPlayerObject) return false;
    if (object->graphic >= kFirstExempt && object->graphic <= kLastExempt) return false;
    const int64_t reach = int64_t{object->z} + object->GetHeight();
    if (reach - pPlayerObject->z <= kMinRise) return false;
    const Point corner = DrawManager::ViewCorner();
    const Rect& r = object->screenRect;
    const Rect& b = g_state.bounds;
    const int64_t left = int64_t{r.left} - corner.x, right = int64_t{r.right} - corner.x;
    const int64_t top = int64_t{r.top} - corner.y, bottom = int64_t{r.bottom} - corner.y;
    return left < b.right && b.left < right && top < b.bottom && b.top < bottom;
}

void drawArt(SpanHandler handler, const ArtItem& art, const Rect& clip, int32_t x, int32_t y) {
    const SceneTarget& t = SceneView::CurrentTarget();
    if (!handler || !t.surface.valid()) return;
    g_draw = {handler, t.surface.pixels, t.surface.pitch, t.origin};
    SkipDrawHandler::draw(CircleSpan, art, t.surface.clipped(clip.offset({-t.origin.x, -t.origin.y})),
                          t.FromView({x, y}));
    g_draw = {};
}

uint16_t Blend(uint16_t s, uint16_t t, int32_t d2) {
    const uint32_t r = uint32_t(g_state.radiusSquared);
    const uint32_t d = uint32_t(std::clamp<int32_t>(d2, 0, g_state.radiusSquared));
    return g_state.shiftBlend ? BlendWith<true>(s, t, d, r, uint32_t(g_state.shift)) : BlendWith<false>(s, t, d, r, 0);
}

int32_t Radius() { return g_state.radius; }
int32_t RadiusSquared() { return g_state.radiusSquared; }
int32_t BlendShift() { return g_state.shift; }
bool UsesShiftBlend() { return g_state.shiftBlend; }
Point Centre() { return {g_state.centreX, g_state.centreY}; }
Rect Bounds() { return g_state.bounds; }
Rect ScreenRect() { return IsOn() ? g_state.bounds : Rect{}; }

void ResetForTest() {
    g_state = State{};
    update();
}

namespace {
// Before the program's entry: radius 64 at the centre of the default view.
const bool g_initialised = (update(), true);
}  // namespace

}  // namespace CircleTrans
