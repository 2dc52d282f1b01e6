/*
 * Turns an animation id and a mobile's state into one stored frame, and supplies the anchor,
 * rectangle, hue and layer order with which that frame is drawn or hit-tested. SelectFor feeds the
 * mobile's direction, counter and action to SelectAnimation, whose Pick goes with an Anchor into
 * FrameRect. Body, mount and clothes line up because they are chosen from the same mobile state
 * and placed at one anchor. Corpses take a fixed pose that no frame counter moves.
 */
#include "scene/mobile_pose.h"

#include <algorithm>

#include "core/files/config.h"
#include "scene/anim_frames.h"
#include "scene/scene_effects.h"
#include "world/mobile.h"
#include "world/tile_data.h"

namespace MobilePose {
namespace {

SceneMobileHooks g_defaultHooks;
// Never null: SetSceneMobileHooks puts the default back when given null, and Hooks dereferences
// without a test. A replacement is not owned and must stay alive while it is set.
SceneMobileHooks* g_hooks = &g_defaultHooks;

constexpr uint32_t kMarkedBit = 0x80000000u;
constexpr int32_t kHandLayer = 1, kCarryLayer = 2;

bool InRangeMember(int32_t id, int32_t lo, int32_t hi, std::initializer_list<int32_t> members) {
    if (id < lo || id > hi) return false;
    return std::find(members.begin(), members.end(), id) != members.end();
}
bool IsTwoHandedStance(int32_t id) {
    return InRangeMember(
        id, 611, 651, {611, 612, 613, 614, 615, 616, 617, 621, 624, 626, 628, 634, 636, 639, 641, 646, 648, 649, 651});
}
bool IsCarriedException(int32_t id) {
    return InRangeMember(id, 576, 993, {576, 577, 578, 579, 580, 581, 582, 992, 993});
}
bool RunsWithAction19(int32_t body) {
    switch (body) {
        case 4:
        case 5:
        case 6:
        case 9:
        case 10:
        case 12:
        case 30:
        case 39:
        case 59:
        case 60:
        case 61:
            return true;
        default:
            return false;
    }
}

struct Choice {
    int32_t action, frames;
};

bool Standing(CMobile* m) {
    // A null mobile counts as standing, so an id without a mobile gets its resting pose.
    if (!m) return true;
    if (m->IsPlayer()) return !static_cast<CPlayerMobile*>(m)->stepInProgress;
    return !m->moving;
}

Choice ChooseAction(int32_t animId, bool running, CMobile* m) {
    const bool standing = Standing(m);
    if (animId < 150) {
        if (standing) return (animId == 13 || animId == 15 || animId == 16) ? Choice{8, 6} : Choice{1, 1};
        return running && RunsWithAction19(animId) ? Choice{19, 10} : Choice{0, 10};
    }
    if (animId < 200) return standing ? Choice{2, 1} : Choice{running ? 1 : 0, 10};
    if (animId < 400) return standing ? Choice{2, 1} : Choice{running ? 1 : 0, 5};

    CItemObj* carried = m ? m->layers[kCarryLayer] : nullptr;
    const bool mounted = m && m->graphic >= kFirstHumanBody && m->layers[kMountLayer];
    // True only when the id asked for is that of the carried light itself. For a peaceful mobile
    // standing on foot, the light then gets action 0 with 10 frames while the body gets action 4
    // with one.
    const bool lit = carried && animId == AnimIdOf(carried) && (carried->GetTileFlags() & TileFlags::LightSource);
    const bool war = m && m->warMode;
    const bool ghost = m && m->IsGhost();
    if (standing) {
        if (animId == 574) return {0, 10};
        if (mounted) return lit ? Choice{28, 7} : Choice{25, 1};
        if (!war || ghost) return lit ? Choice{0, 10} : Choice{4, 1};
        if (lit) return {2, 10};
        CItemObj* hand = m ? m->layers[kHandLayer] : nullptr;
        if ((hand && IsTwoHandedStance(AnimIdOf(hand))) || (carried && IsTwoHandedStance(AnimIdOf(carried))))
            return {8, 1};
        return {7, 1};
    }
    if (mounted) return {running ? 24 : 23, 5};
    // Some carried items do not change the gait. War mode outranks carrying at a walk (action 15)
    // but has no effect at a run, where carrying alone decides between 3 and 2.
    const bool carries = carried && !IsCarriedException(AnimIdOf(carried));
    if (!running) {
        if (war && !ghost) return {15, 10};
        return {carries ? 1 : 0, 10};
    }
    return {carries ? 3 : 2, 10};
}

}  // namespace

Pick SelectAnimation(int32_t animId, int32_t direction, int32_t frameCounter, int32_t explicitFrame, int32_t action,
                     bool running, CMobile* mobile) {
    Pick p;
    if (animId < 0 || animId >= kFirstNonDrawnBody) return p;
    int32_t frame = 0;
    if (explicitFrame != -1) {
        action &= 0x7F;
        frame = explicitFrame;
    } else {
        const Choice c = ChooseAction(animId, running, mobile);
        action = c.action;
        // The counter wraps at one less than the frame count: with 10 frames, counter 8 gives
        // frame 8 and 9 gives 0. A count of 1 is kept apart because the modulus would be 0, and
        // the unsigned conversion keeps a negative counter from giving a negative frame.
        frame = c.frames > 1 ? int32_t(uint32_t(frameCounter) % uint32_t(c.frames - 1)) : 0;
    }
    // Must precede GroupIndex, since it can change both the action and the frame.
    AnimFrames::ClampAction(animId, &action, &frame);
    const AnimFrames::Facing f = AnimFrames::FacingOf(direction);
    p.group = AnimFrames::GroupIndex(animId, action, f.stored);
    p.frame = frame;
    p.mirrored = f.mirrored;
    return p;
}

Pick SelectFor(CMobile* m, int32_t animId) {
    if (!m) return {};
    return SelectAnimation(animId, m->direction, m->frameCounter, m->GetAnimFrame(), m->anim.action, m->running != 0,
                           m);
}

Pick SelectCorpsePose(int32_t body, int32_t direction) {
    Pick p;
    if (body < 0 || body >= kFirstNonDrawnBody) return p;
    // Bit 0x80 of the direction selects the second pose: body 400 gives action 21 without it and
    // 22 with it. Bodies 150 to 199 use action 8 either way.
    const bool alt = (direction & 0x80) != 0;
    int32_t action = 0, frame = 5;
    if (body < 150) {
        action = alt ? 3 : 2;
        frame = 3;
    } else if (body < 200) {
        action = 8;
    } else if (body < 400) {
        action = alt ? 12 : 8;
    } else {
        action = alt ? 22 : 21;
    }
    const AnimFrames::Facing f = AnimFrames::FacingOf(direction);
    p.group = AnimFrames::GroupIndex(body, action, f.stored);
    p.frame = frame;
    p.mirrored = f.mirrored;
    return p;
}

// 402 is drawn as 400 and 403 as 401. Only the picture changes; tests on the mobile's graphic
// still see the original id.
int32_t DrawnBody(int32_t body) { return body == 402 || body == 403 ? body - 2 : body; }

uint16_t GetNotorietyHue(CMobile* mobile) {
    if (!mobile) return 0;
    const int32_t n = mobile->GetNotoriety();
    if (n < 0 || n > 6) return 0;
    return uint16_t(g_settings.NotorietyHue[n]);
}

bool IsHairOrBeard(CItemObj* item) {
    if (!item) return false;
    const TileDataItem* t = TileData::Item(item->graphic, item->graphicOffset);
    return t && (t->quality == 11 || t->quality == 16);
}

bool IsLayerCovered(int32_t layer, CItemObj* const* layers, int32_t count) {
    auto at = [&](int32_t i) -> CItemObj* { return i >= 0 && i < count ? layers[i] : nullptr; };
    if ((layer == 3 || layer == 4) && at(24)) return true;
    if (layer == 11 && at(22) && at(22)->graphic == 8270) return true;
    if ((layer == 13 || layer == 19) && at(22)) return true;
    return false;
}

bool HasNoShadow(int32_t body) {
    switch (body) {
        case 21:
        case 52:
        case 95:
        case 150:
        case 151:
        case 221:
            return true;
        default:
            return false;
    }
}

const uint8_t* LayerOrder(int32_t facing) {
    // Facings 1, 2, 4 and 5 share an order; so do 0, 6 and 7.
    static constexpr uint8_t kA[kLayerPositions] = {25, 5,  4,  3,  24, 13, 8,  9, 14, 15, 19, 7, 23,
                                                    17, 22, 12, 10, 11, 16, 18, 6, 1,  2,  21, 20};
    // Differs from kA only at the end: layer 2 comes after 21 and 20, so it is drawn last.
    static constexpr uint8_t kB[kLayerPositions] = {25, 5,  4,  3,  24, 13, 8,  9, 14, 15, 19, 7, 23,
                                                    17, 22, 12, 10, 11, 16, 18, 6, 1,  21, 20, 2};
    // Layer 20 moves from the end to just after 25, so the other worn layers are drawn over it.
    static constexpr uint8_t kC[kLayerPositions] = {25, 20, 5,  4,  3,  24, 13, 8,  9, 14, 15, 19, 7,
                                                    23, 17, 22, 12, 10, 11, 16, 18, 6, 1,  2,  21};
    switch (facing & 7) {
        case 3:
            return kC;
        case 1:
        case 2:
        case 4:
        case 5:
            return kB;
        default:
            return kA;
    }
}

int32_t AnimIdOf(CItemObj* item) {
    if (!item) return 0;
    const TileDataItem* t = TileData::Item(item->graphic, item->graphicOffset);
    return t ? t->animId : 0;
}

uint16_t ItemHue(CItemObj* item) {
    if (!item) return 0;
    uint16_t hue = item->hue;
    if (item->GetTileFlags() & TileFlags::PartialHue) hue |= kPartialHueBit;
    return hue;
}

Anchor AnchorOf(CMobile* m) {
    Anchor a;
    // A key step is 22 pixels and a unit of height raises the picture by 4: columnKey 10, rowKey
    // 30 and drawZ 5 give x 220 and row 660 - 20 + 20 = 660. The step offset goes into baseY but
    // not into row, so it does not shift the clipping row.
    const int32_t x = m->columnKey * 22, row = m->rowKey * 22 - 4 * m->drawZ + 20;
    a.row = row;
    if (m->IsPlayer()) {
        // The step offset is added for the player and subtracted for others: at x 220, an offset
        // of 4 gives 225 here and 217 below.
        a.x = x + m->stepOffsetX + 1;
        a.baseY = row + m->stepOffsetY;
    } else {
        a.x = x - m->stepOffsetX + 1;
        a.baseY = row - m->stepOffsetY;
    }
    return a;
}

Anchor AnchorOfCorpse(CContainerObj* c) {
    Anchor a;
    a.x = c->columnKey * 22 + 1;
    a.row = a.baseY = c->rowKey * 22 - 4 * c->z + 20;
    return a;
}

CCorpse* DyingCorpseOf(CMobile* m) {
    if (!m || !(m->serial & kMarkedBit)) return nullptr;
    CObj* c = FindDyingMobileCorpse(m->serial);
    return c && c->IsCorpse() ? static_cast<CCorpse*>(c) : nullptr;
}

CItemObj* WornItem(CMobile* m, int32_t layer, CCorpse* dyingCorpse) {
    if (CItemObj* own = m->Layer(layer)) return own;
    if (!dyingCorpse) return nullptr;
    const uint32_t serial = dyingCorpse->LayerSerial(layer);
    return serial ? WorldObjects::FindDynamic(serial) : nullptr;
}

Rect FrameRect(const Pick& pick, const Anchor& a, int32_t* frameCount) {
    const Rect none{a.x, a.baseY, a.x, a.baseY};
    AnimFrames::Frame f;
    if (!AnimFrames::Fetch(pick.group, pick.frame, &f)) {
        if (frameCount) *frameCount = AnimFrames::FrameCount(pick.group);
        return none;
    }
    if (frameCount) *frameCount = f.frameCount;
    Rect r;
    // Mirroring counts centreX from the right edge instead of the left: anchor 100, width 40 and
    // centreX 10 give 90..130 plain and 70..110 mirrored.
    r.left = a.x - (pick.mirrored ? f.width - f.centreX : f.centreX);
    r.right = r.left + f.width;
    r.top = a.baseY - f.centreY - f.height;
    // The rectangle reaches at least down to the base line: baseY 200, height 60 and centreY 4 put
    // the picture at 136..196 but the bottom at 200, while centreY -6 gives 146..206.
    r.bottom = f.centreY >= 0 ? a.baseY : a.baseY - f.centreY;
    return r;
}

bool SceneMobileHooks::IsCombatant(CMobile* mobile) {
    // A combatantSerial of 0 means no combatant and must not match a mobile.
    return mobile && pPlayerObject && pPlayerObject->combatantSerial != 0 &&
           pPlayerObject->combatantSerial == mobile->serial;
}
Rect SceneMobileHooks::GrowForEffects(CMobile* mobile, const Rect& rect) {
    return TheSceneEffects().GrowForEffects(mobile, rect);
}

void SceneMobileHooks::DrawEffects(CMobile* mobile, const Rect& clip) { TheSceneEffects().DrawEffects(mobile, clip); }

void SetSceneMobileHooks(SceneMobileHooks* hooks) { g_hooks = hooks ? hooks : &g_defaultHooks; }
SceneMobileHooks& Hooks() { return *g_hooks; }

}  // namespace MobilePose
