// What the drawing of mobiles, corpses and seated mobiles shares: the choice of an animation's
// action and frame from a mobile's state, the corpse pose, the anchor of each class, the worn
// layers in their drawing order and the rules that leave some out, and the hues.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CContainerObj;
class CCorpse;
class CItemObj;
class CMobile;

namespace MobilePose {
constexpr int32_t kFirstNonDrawnBody = 1000;
constexpr int32_t kFirstHumanBody = 400;
constexpr uint16_t kHiddenHue = 995;  // hidden mobiles, and all a ghost sees of others
constexpr uint16_t kPartialHueBit = 0x8000;
constexpr uint8_t kHiddenFlag = 0x80;
constexpr int32_t kMountLayer = 25;
constexpr int32_t kLayerPositions = 25;

// A frame to draw: the group (-1: none), the frame index and the mirror flag.
struct Pick {
    int64_t group = -1;
    int32_t frame = 0;
    bool mirrored = false;
};

// The action choice for a body or a worn item's animation id (explicitFrame -1: none plays).
Pick SelectAnimation(int32_t animId, int32_t direction, int32_t frameCounter, int32_t explicitFrame, int32_t action,
                     bool running, CMobile* mobile);
// The same for a mobile's own current state (its action if one plays, else its stepping).
Pick SelectFor(CMobile* mobile, int32_t animId);
Pick SelectCorpsePose(int32_t body, int32_t direction);

// Ghost bodies 402 and 403 are drawn with the animations of 400 and 401.
int32_t DrawnBody(int32_t body);
uint16_t GetNotorietyHue(CMobile* mobile);
bool IsHairOrBeard(CItemObj* item);
// Layer 3 or 4 under a robe (24); hair (11) under a helm of graphic 8270 in 22; 13 and 19 under 22.
bool IsLayerCovered(int32_t layer, CItemObj* const* layers, int32_t count);
bool HasNoShadow(int32_t body);
// The worn layers in the drawing order of a facing (position 0 is the mount).
const uint8_t* LayerOrder(int32_t facing);
// The tile-data animation id of an item (0 for none).
int32_t AnimIdOf(CItemObj* item);
// An item's own hue with the partial-hue bit of its tile data.
uint16_t ItemHue(CItemObj* item);

// The anchor: x, the anchor row, and the y that frames stand on (world pixels).
struct Anchor {
    int32_t x = 0, row = 0, baseY = 0;
};
Anchor AnchorOf(CMobile* mobile);
Anchor AnchorOfCorpse(CContainerObj* corpse);

// The item a layer shows: the mobile's own, or while it dies and the layer is empty, the one its
// corpse holds there.
CItemObj* WornItem(CMobile* mobile, int32_t layer, CCorpse* dyingCorpse);
CCorpse* DyingCorpseOf(CMobile* mobile);

// The screen rectangle of a frame at an anchor (world pixels); empty at the anchor when missing.
Rect FrameRect(const Pick& pick, const Anchor& a, int32_t* frameCount = nullptr);

// What the mobile drawing asks of the modules above the scene: the game view's highlighted
// mobile and the combatant; and of the effects, those attached to a mobile. Installed once;
// defaults: no highlighted mobile, the player's combatant, the effects of the mobile's chain.
class SceneMobileHooks {
  public:
    virtual ~SceneMobileHooks() = default;
    virtual CMobile* OnMobile() { return nullptr; }
    virtual bool IsCombatant(CMobile* mobile);
    // The rectangle grown on both sides for every attached effect whose art is wider or taller.
    virtual Rect GrowForEffects(CMobile* mobile, const Rect& rect);
    virtual void DrawEffects(CMobile* mobile, const Rect& clip);
};
void SetSceneMobileHooks(SceneMobileHooks* hooks);  // null: the defaults
SceneMobileHooks& Hooks();
}  // namespace MobilePose
