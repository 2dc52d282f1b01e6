// The graphical effects as the scene sees them: the projection of an effect's map point, the
// drawing of an effect's picture (turned, hued, shaded) into the scene's current target, and the
// effects the scene does not own but draws with the mobiles they stand on. The effects themselves
// are windows in the gump manager's list (gumps/missile_gump.h); their module implements
// SceneEffects and the program installs it at start-up.
//
// Main thread only.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CMobile;

// A map point of an effect (cells; z in map units).
struct EffectPoint {
    int32_t x = 0, y = 0, z = 0;
    friend constexpr bool operator==(const EffectPoint&, const EffectPoint&) = default;
};

// The screen point of a map point: view pixels (lightning stands 43 pixels higher).
Point ProjectEffectPoint(const EffectPoint& point, bool lightning = false);

// An item art picture: imageRect is the picture before turning, bounds its turned rectangle (both
// world pixels), drawn clipped to clip (view pixels); plain, shaded, hued or both by the hue
// (0: none) and the render mode's low four bits.
void DrawEffectArt(uint16_t graphic, uint8_t angle, const Rect& imageRect, const Rect& bounds, const Rect& clip,
                   uint32_t hue, uint32_t renderMode);
// A gump art picture at imageRect (world pixels), its 0 pixels left as they are.
void DrawEffectGumpArt(int32_t gumpArt, const Rect& imageRect, const Rect& clip);
// One effect on an object: the art centred on the object's rectangle (world pixels), drawn
// clipped to clip (view pixels) into the scene's current target.
void DrawObjectEffects(uint16_t graphic, uint8_t angle, const Rect& objectRect, const Rect& clip, uint32_t hue,
                       uint32_t renderMode);

// The effects that stand on mobiles, the view's reset and its scroll. Without one installed
// (NoSceneEffects) a mobile has none, a reset drops nothing and a scroll moves nothing.
class SceneEffects {
  public:
    virtual ~SceneEffects() = default;
    // The rectangle grown on both sides for every effect on the mobile whose art is wider or taller.
    virtual Rect GrowForEffects(CMobile* mobile, const Rect& rect) = 0;
    // Every effect on the mobile, over its rectangle.
    virtual void DrawEffects(CMobile* mobile, const Rect& clip) = 0;
    // The view centre was set anew: every effect goes.
    virtual void DeleteAllEffects() = 0;
    // The view corner moved: what lies under the effects moved by (dx, dy) view pixels.
    virtual void ShiftAllEffects(int32_t dx, int32_t dy) = 0;
};
class NoSceneEffects : public SceneEffects {
  public:
    Rect GrowForEffects(CMobile* mobile, const Rect& rect) override { return (void)mobile, rect; }
    void DrawEffects(CMobile* mobile, const Rect& clip) override { (void)mobile, (void)clip; }
    void DeleteAllEffects() override {}
    void ShiftAllEffects(int32_t dx, int32_t dy) override { (void)dx, (void)dy; }
};
void SetSceneEffects(SceneEffects* effects);  // null: NoSceneEffects
SceneEffects& TheSceneEffects();
