// Graphical effects: missiles flying from a point or object to another, animations standing at a
// map location or on a mobile, lightning, and the picture of a dragged item carried across the
// view. Each effect is a CMissileGump in the gump manager's top-level list (the manager's
// per-tick update moves and animates it; the manager owns it) and, unless it stands on a mobile,
// owns a CMissileDrawItem in the scene's cell lists, which draws it in depth order among the
// world objects. An effect on a mobile is drawn by the mobile (DrawObjectEffects) and linked
// into the mobile's effect chain. The scene reaches the effects on mobiles through
// SceneEffects (scene/scene_effects.h), which InstallMissileEffects puts in; the drawing of the
// pictures is the scene's.
//
// World objects are never held by pointer: an effect keeps the object it homes on or stands on
// as its gump owner (a checked handle; the mobile's destructor closes the effects it finds
// there) and sequence records keep the object's 32-bit serial.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "gumps/gump.h"
#include "scene/scene_effects.h"
#include "world/draw_item.h"

class CObj;
class CMobile;
class CSequence;
class CMissileGump;

// Hue (0: none) and render mode (its low four bits pick the shade table; 0 plain).
struct EffectHue {
    uint32_t hue = 0;
    uint32_t renderMode = 0;
};

// The six effect bytes of the effect messages, in message order.
struct EffectBytes {
    uint8_t speed = 0, duration = 0, backwards = 0, bounce = 0, fixed = 0, explode = 0;
};

// Effect message types.
namespace EffectType {
constexpr int32_t kMoving = 0, kLightning = 1, kAtLocation = 2, kOnObject = 3;
}

// Sequence record kinds (the sequence key) written while a sequence is recorded.
namespace EffectRecord {
constexpr int32_t kAtLocation = 0, kOnObject = 1, kLightning = 2;
constexpr int32_t kLocToLoc = 3, kLocToObj = 4, kObjToLoc = 5, kObjToObj = 6;
constexpr int32_t kHuedOffset = 9;  // the hued forms: 9, 10, 11 (lightning), 12 .. 15
}  // namespace EffectRecord

namespace EffectArt {
constexpr uint16_t kFixedPathExplosion = 14001;  // 13 ticks
constexpr uint16_t kHomingExplosion = 14027;  // 9 ticks, one z higher
constexpr int32_t kLightningFirst = 20000, kLightningFrames = 10;  // gump art
constexpr int32_t kArrivalDistance = 24;  // pixels, in x and in y
}  // namespace EffectArt

// Constructor tags of the stationary kinds.
struct EffectAt {};
struct EffectOn {};
struct EffectLightning {};

// The scene item of an effect; owned by its effect.
class CMissileDrawItem : public CDrawItem {
  public:
    explicit CMissileDrawItem(CMissileGump* owner);
    ~CMissileDrawItem() override;

    // The lists drop dynamic items through Release: the effect then loses its draw item and
    // ends on its next tick.
    void Release() override;
    void DrawClip(const Rect& rect) override;
    void ComputeScreenRect() override;
    bool IsDynamic() override { return true; }
    bool IsMissile() override { return true; }
    uint32_t GetTileFlags() override { return 4; }

    // Takes the truncated map position as its cell and z and re-enters the lists.
    void Relist();

    CMissileGump* owner = nullptr;
    double mapX = 0, mapY = 0, mapZ = 0;
    double velocityX = 0, velocityY = 0, velocityZ = 0;  // map units per tick
    Rect imageRect;  // the picture before turning, world pixels (set with the screen rectangle)

  private:
    bool placed_ = false;
    int16_t placedX_ = 0, placedY_ = 0;  // the cell Relist gave it
};

class CMissileGump : public CGump {
  public:
    // Moving effects: from a location or object to a location (a fixed path) or to an object
    // (homing). fixed 0 turns the picture along the flight.
    CMissileGump(const EffectPoint& from, const EffectPoint& to, uint16_t graphic, uint8_t speed, uint8_t fixed,
                 uint8_t explode, EffectHue hue = {});
    CMissileGump(const EffectPoint& from, CObj* to, uint16_t graphic, uint8_t speed, uint8_t fixed, uint8_t explode,
                 EffectHue hue = {});
    CMissileGump(CObj* from, const EffectPoint& to, uint16_t graphic, uint8_t speed, uint8_t fixed, uint8_t explode,
                 EffectHue hue = {});
    CMissileGump(CObj* from, CObj* to, uint16_t graphic, uint8_t speed, uint8_t fixed, uint8_t explode,
                 EffectHue hue = {});
    // Stationary effects for duration ticks, at a location or on an object (on an object that is
    // not a mobile, at the object's location).
    CMissileGump(EffectAt, const EffectPoint& at, uint16_t graphic, uint8_t speed, uint8_t duration, uint8_t backwards,
                 uint8_t bounce, EffectHue hue = {});
    CMissileGump(EffectOn, CObj* object, uint16_t graphic, uint8_t speed, uint8_t duration, uint8_t backwards,
                 uint8_t bounce, EffectHue hue = {});
    // Lightning at the object's position at creation, six ticks of random gump-art frames.
    CMissileGump(EffectLightning, CObj* object, EffectHue hue = {});
    ~CMissileGump() override;

    // One tick of motion and animation.
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return 0; }  // flies, turns or counts its ticks
    // The draw item draws the effect.
    void Draw(const Rect& dirty) override { (void)dirty; }
    void SaveUnder(const Rect& dirty) override { (void)dirty; }
    bool HitTest(int32_t x, int32_t y) override { return (void)x, (void)y, false; }
    bool IsTransparent() override { return true; }
    bool IsMissileGump() override { return true; }
    // Deleting: the draw item goes, an effect on a mobile leaves the mobile's chain, and a
    // sequence that played the effect moves on.
    void OnClose() override;

    // The picture's size: gump art for lightning, else the art of the current graphic.
    Size ImageSize() const;

    // ---- fields ----
    int32_t targetX = 0, targetY = 0, targetZ = 0;
    uint32_t targetSerial = 0;  // the object homed on or stood on (0: none); the owner is its handle
    std::unique_ptr<CMissileDrawItem> drawItem;
    int32_t targetScreenX = 0, targetScreenY = 0;  // view pixels
    double velocityX = 0, velocityY = 0;  // view pixels per tick
    double screenX = 0, screenY = 0;
    uint8_t angle = 0;  // 0: not turned
    int32_t remaining = 0;  // steps of a fixed path, or ticks of a stationary effect
    uint8_t frameInterval = 1;
    uint8_t frameTick = 0;
    int32_t speed = 0;  // pixels per tick of a homing missile
    uint16_t graphic = 0;  // as created
    uint16_t firstGraphic = 0, lastGraphic = 0, currentGraphic = 0;
    uint8_t animFrame = 0;  // the frame index of an animated graphic
    bool spin = false, explode = false, rotate = false, stationary = false, backwards = false, bounce = false,
         animated = false, lightning = false;
    bool homing = false;  // flies to the target object, re-aiming as it moves
    bool onObject = false;  // stands on a mobile, in its chain, drawn by it
    GumpHandle nextEffect;  // the target mobile's chain
    CSequence* sequence = nullptr;  // owned while set: the sequence that played this effect
    uint32_t hue = 0;
    uint32_t renderMode = 0;

  private:
    CMissileGump();
    void SetGraphics(uint16_t graphic, bool movingFixed);
    void StartPath(Point sourceScreen, const EffectPoint& sourceMap, uint8_t speedByte, uint8_t fixed,
                   uint8_t explodeByte);
    void AimAt(CObj* target, const EffectPoint& sourceMap, Point sourceScreen);
    void StandAt(const EffectPoint& at, uint8_t speedByte, uint8_t duration, uint8_t backwardsByte, uint8_t bounceByte);
    void SetAngleFromVelocity();
    void Arrive(const EffectPoint& at, uint16_t explosion, uint8_t duration);
    bool StepFrame();  // true when the current graphic changed
    void LeaveChain();
    void Finish();  // the deletion's work, once (Close, or a destruction without it)
    bool finished_ = false;
};

// From an effect message: type 0 moving (homing when a target object is given), 1 lightning,
// 2 at the source location, 3 on the source object; 1 and 3 need the source object, other
// types do nothing. While a sequence is being recorded, a record is appended instead. Returns
// the new effect (already a top-level gump) or null.
CMissileGump* CreateEffect(int32_t type, CObj* source, CObj* target, uint16_t graphic, const EffectPoint& from,
                           const EffectPoint& to, const EffectBytes& bytes);
CMissileGump* CreateHuedEffect(int32_t type, CObj* source, CObj* target, uint16_t graphic, const EffectPoint& from,
                               const EffectPoint& to, const EffectBytes& bytes, EffectHue hue);
// The picture of an item carried from one place to another; the drag message passes speed 5,
// fixed 1 (not turned) and explode 0.
CMissileGump* DragEffectLocToLoc(uint16_t graphic, const EffectPoint& from, const EffectPoint& to, uint8_t speed,
                                 uint8_t fixed, uint8_t explode);
CMissileGump* DragEffectLocToObj(uint16_t graphic, const EffectPoint& from, CObj* to, uint8_t speed, uint8_t fixed,
                                 uint8_t explode);
CMissileGump* DragEffectObjToLoc(uint16_t graphic, CObj* from, const EffectPoint& to, uint8_t speed, uint8_t fixed,
                                 uint8_t explode);
CMissileGump* DragEffectObjToObj(uint16_t graphic, CObj* from, CObj* to, uint8_t speed, uint8_t fixed, uint8_t explode);

// Every effect of the mobile's chain, over its rectangle.
void DrawMobileEffects(CMobile* mobile, const Rect& clip);
// The mobile's rectangle grown on both sides for every effect of its chain whose art is wider or
// taller.
Rect GrowForMobileEffects(CMobile* mobile, const Rect& rect);
// The view scrolled: every effect's screen state moves by (dx, dy).
void ShiftAllEffects(int32_t dx, int32_t dy);
// Every effect goes (the view centre was set anew).
void DeleteAllEffects();

// A sequence that played an effect moves on when the effect ends; the replay installs this.
// Without one the sequence is dropped.
class EffectSequenceHooks {
  public:
    virtual ~EffectSequenceHooks() = default;
    virtual void EffectFinished(CSequence* sequence);
};
void SetEffectSequenceHooks(EffectSequenceHooks* hooks);  // null: the default

// The effects as the scene's SceneEffects; once at start-up.
void InstallMissileEffects();
