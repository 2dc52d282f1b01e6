// Drawing order of a mobile: shadow, mount (its shadow, then itself), body, the worn layers in
// the facing's order, attached effects. Each frame is fetched just before it is drawn: the data
// cache's bytes do not outlive the next fetch.
#include "scene/mobile_draw.h"

#include <algorithm>

#include "scene/anim_frames.h"
#include "scene/chair_sit.h"
#include "scene/mobile_pose.h"
#include "scene/run_lists.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/targeting.h"

using namespace MobilePose;

namespace {

constexpr int32_t kBeltLayer = 21;
constexpr int32_t kHelmLayer = 22;
constexpr uint16_t kFullHelm = 8270;

bool MobilePlayerIsGhost() { return pPlayerObject && pPlayerObject->IsGhost(); }

void DrawFrame(const Pick& pick, const Anchor& a, uint32_t hue, const Rect& clip) {
    AnimFrames::Frame f;
    if (!AnimFrames::Fetch(pick.group, pick.frame, &f)) return;
    DrawManager::drawRuns(pick.mirrored, hue, a.x, a.baseY, clip, f.palette.data(), f.runs);
}

void DrawShadowOf(const Pick& pick, const Anchor& a, const Rect& clip) {
    AnimFrames::Frame f;
    if (!AnimFrames::Fetch(pick.group, pick.frame, &f)) return;
    DrawManager::drawShadow(pick.mirrored, a.x, a.baseY, clip, f.runs);
}

bool HitFrame(const Pick& pick, const Anchor& a, int32_t x, int32_t y) {
    AnimFrames::Frame f;
    if (!AnimFrames::Fetch(pick.group, pick.frame, &f)) return false;
    return DrawManager::hitTestRuns(x, y, pick.mirrored, a.x, a.baseY, f.runs) != 0;
}

// Only b is tested for emptiness. Both callers return early when the body's rectangle is empty, so
// a has an area here, while an item without a frame gives a zero-size rectangle at the anchor that
// must not stretch the result.
Rect Union(const Rect& a, const Rect& b) {
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool IsHumanAnim(int32_t animId) { return animId >= kFirstHumanBody && animId < kFirstNonDrawnBody; }

// The layers a mobile shows, the corpse's items standing in for empty ones while it dies.
struct Worn {
    // Holds covered items too. ComputeScreenRect measures from this array while Draw and HitTest
    // go through Drawn, so the rectangle may be larger than the picture.
    CItemObj* at[CMobile::kLayers] = {};
    explicit Worn(CMobile* m) {
        CCorpse* corpse = DyingCorpseOf(m);
        for (int32_t i = 0; i < CMobile::kLayers; ++i) at[i] = WornItem(m, i, corpse);
    }
    // Null for a layer that is not drawn: belt, empty, covered, hair under a full helm.
    CItemObj* Drawn(int32_t layer) const {
        if (layer == kBeltLayer || layer < 0 || layer >= CMobile::kLayers || !at[layer]) return nullptr;
        if (IsLayerCovered(layer, at, CMobile::kLayers)) return nullptr;
        if (at[kHelmLayer] && at[kHelmLayer]->graphic == kFullHelm && IsHairOrBeard(at[layer])) return nullptr;
        return at[layer];
    }
};

// Measuring, drawing and hit-testing all take a worn layer's id from here; if one of them used
// AnimIdOf instead, its rectangle or hit area would belong to another picture.
int32_t WornAnimId(CMobile* m, CItemObj* item) {
    int32_t id = AnimIdOf(item);
    if (id == 538 && m->graphic == 401) id = 986;
    return id;
}

// With the right edge 22 pixels past the anchor, d is 44 and the shift 0; 23 past gives 45 and 1,
// 66 past gives 88 and 2. The 64-bit arithmetic keeps the subtraction from overflowing.
int32_t CellShift(const Rect& r, int32_t anchorX) {
    const int64_t d = int64_t(r.right) - anchorX + 22;
    return d > 44 ? int32_t(d / 44) : 0;
}

// The hue that replaces every own hue of a mobile's picture, or -1 when each part keeps its own.
int32_t OverrideHue(CMobile* m) {
    const bool hidden = (m->serverFlags & kHiddenFlag) != 0;
    // The tests run in order of precedence: the player's own mobile never takes a notoriety hue, a
    // ghost player sees other mobiles in the hidden hue, and a notoriety hue beats another
    // mobile's hidden flag. -1 stands for no override because 0 is a real result: GetNotorietyHue
    // returns it for a notoriety outside 0..6.
    if (m->IsPlayer()) return hidden ? kHiddenHue : -1;
    if (MobilePlayerIsGhost()) return kHiddenHue;
    SceneMobileHooks& hooks = Hooks();
    const bool picking = IsTargeting() || (pPlayerObject && pPlayerObject->warMode);
    if ((picking && hooks.OnMobile() == m) || hooks.IsCombatant(m)) return GetNotorietyHue(m);
    return hidden ? kHiddenHue : -1;
}

}  // namespace

namespace MobileDraw {

// ---- mobiles ----

void ComputeScreenRect(CMobile* m) {
    const Anchor a = AnchorOf(m);
    m->anchorRowY = a.row;
    m->cellShift = 0;
    const Rect none{a.x, a.baseY, a.x, a.baseY};
    if (m->graphic >= kFirstNonDrawnBody) {
        m->screenRect = none;
        return;
    }
    if (ChairSitRenderer::IsSeated(m)) {
        m->screenRect = ChairSitRenderer::SeatedRect(m);
        return;
    }
    int32_t count = 0;
    Rect r = FrameRect(SelectFor(m, DrawnBody(m->graphic)), a, &count);
    m->animRectWords[0] = count;
    m->animRectWords[1] = 0;
    if (r.empty()) {
        m->screenRect = none;
        return;
    }
    const bool hidden = (m->serverFlags & kHiddenFlag) != 0;
    // Room for the shadow: half the height is added on the right, so a frame 80 pixels high gains
    // 40. The condition must match the one in Draw, or a shadow could be drawn that the rectangle
    // does not allow for.
    if (!HasNoShadow(m->graphic) && !(m->IsPlayer() && (hidden || m->IsGhost()))) r.right += r.height() / 2;
    // Taken after the shadow is added but before clothes, mount and effects, which therefore do
    // not influence the shift.
    m->cellShift = CellShift(r, a.x);
    if (m->graphic >= kFirstHumanBody) {
        const Worn worn(m);
        for (int32_t layer = 1; layer <= kMountLayer; ++layer) {
            CItemObj* item = layer == kBeltLayer ? nullptr : worn.at[layer];
            if (!item) continue;
            const int32_t id = WornAnimId(m, item);
            // The mount's own body is a creature's: it counts whatever its range.
            if (layer == kMountLayer ? (id <= 0 || id >= kFirstNonDrawnBody) : !IsHumanAnim(id)) continue;
            Rect ir = FrameRect(SelectFor(m, id), a);
            // The mount's rectangle grows by half its width on the right, so 60 pixels become 90;
            // a missing frame has width 0 and stays empty for Union.
            if (layer == kMountLayer) ir.right = ir.left + ir.width() * 3 / 2;
            r = Union(r, ir);
        }
    }
    const Rect grown = Hooks().GrowForEffects(m, r);
    m->animRectWords[1] = grown.width() - r.width();
    m->screenRect = grown;
}

void Draw(CMobile* m, const Rect& rect) {
    if (m->graphic >= kFirstNonDrawnBody) return;
    if (m->DrawSitting(&rect, 0, 0)) return;
    const int32_t override = OverrideHue(m);
    const bool hidden = (m->serverFlags & kHiddenFlag) != 0;
    Rect clip = rect;
    // Outside component drawing, a non-human body is cut off at the anchor row that
    // ComputeScreenRect stored. That row is in world pixels and the clip in view pixels, hence the
    // subtraction: row 1020 with the view corner at y 600 limits the bottom to 420.
    if (!DrawManager::Clip().componentDrawing && m->graphic < kFirstHumanBody)
        clip.bottom = std::min(clip.bottom, m->anchorRowY - DrawManager::ViewCorner().y);
    if (clip.empty()) return;
    const Anchor a = AnchorOf(m);
    const Pick body = SelectFor(m, DrawnBody(m->graphic));
    if (!HasNoShadow(m->graphic) && !(m->IsPlayer() && (hidden || m->IsGhost()))) DrawShadowOf(body, a, clip);
    if (m->graphic >= kFirstHumanBody && m->layers[kMountLayer]) {
        CItemObj* mount = m->layers[kMountLayer];
        const Pick mp = SelectFor(m, AnimIdOf(mount));
        DrawShadowOf(mp, a, clip);
        // The ghost test comes first for the sake of the player's own mount: OverrideHue gives the
        // player -1 unless hidden, so without it a ghost's mount would keep its own hue.
        const uint32_t mountHue = MobilePlayerIsGhost() ? kHiddenHue : override >= 0 ? uint32_t(override) : ItemHue(mount);
        DrawFrame(mp, a, mountHue, clip);
    }
    DrawFrame(body, a, override >= 0 ? uint32_t(override) : m->hue, clip);
    if (m->graphic >= kFirstHumanBody) {
        const Worn worn(m);
        const uint8_t* order = LayerOrder(m->direction);
        // Position 0 is layer 25 in each order and is passed over; the mount has already been
        // drawn beneath the body.
        for (int32_t pos = 1; pos < kLayerPositions; ++pos) {
            CItemObj* item = worn.Drawn(order[pos]);
            if (!item) continue;
            const int32_t id = WornAnimId(m, item);
            if (!IsHumanAnim(id)) continue;
            DrawFrame(SelectFor(m, id), a, override >= 0 ? uint32_t(override) : ItemHue(item), clip);
        }
    }
    // Effects receive the caller's rectangle, not the clip shortened at the anchor row. When that
    // clip is empty the function has already returned, and no effects are drawn either.
    Hooks().DrawEffects(m, rect);
}

// With a null clip, false can mean either not seated or seated but missed. HitTest checks IsSeated
// itself first, so that a miss does not fall through to the standing picture.
bool DrawSitting(CMobile* m, const Rect* clip, int32_t hitX, int32_t hitY) {
    if (!ChairSitRenderer::IsSeated(m)) return false;
    if (!clip) return ChairSitRenderer::SeatedHitTest(m, hitX, hitY);
    ChairSitRenderer::SeatedDraw(m, *clip);
    return true;
}

// ---- corpses ----

void ComputeCorpseRect(CCorpse* c) {
    const Anchor a = AnchorOfCorpse(c);
    c->anchorRowY = a.row;
    c->cellShift = 0;
    const Rect none{a.x, a.baseY, a.x, a.baseY};
    // The body id of a corpse is read from amount. Its rectangle gets no extra width for a shadow,
    // as DrawCorpse draws none.
    const int32_t body = c->amount;
    if (body >= kFirstNonDrawnBody) {
        c->screenRect = none;
        return;
    }
    Rect r = FrameRect(SelectCorpsePose(body, c->direction), a);
    if (r.empty()) {
        c->screenRect = none;
        return;
    }
    c->cellShift = CellShift(r, a.x);
    if (body >= kFirstHumanBody) {
        for (int32_t layer = 0; layer < kMountLayer; ++layer) {
            if (layer == kBeltLayer) continue;
            const uint32_t serial = c->LayerSerial(layer);
            CItemObj* item = serial ? WorldObjects::FindDynamic(serial) : nullptr;
            const int32_t id = AnimIdOf(item);
            if (!item || !IsHumanAnim(id)) continue;
            r = Union(r, FrameRect(SelectCorpsePose(id, c->direction), a));
        }
    }
    c->screenRect = r;
}

void DrawCorpse(CCorpse* c, const Rect& rect) {
    const int32_t body = c->amount;
    // A corpse found in the death table is not drawn, although ComputeCorpseRect still gives it a
    // rectangle.
    if (body >= kFirstNonDrawnBody || IsInDeathTable(c->serial, 0)) return;
    const bool ghost = MobilePlayerIsGhost();
    // The hidden flag recolours only the body; the items below change hue only when the player is
    // a ghost.
    const uint32_t ownHue = ((c->serverFlags & kHiddenFlag) || ghost) ? kHiddenHue : c->hue;
    Rect clip = rect;
    if (!DrawManager::Clip().componentDrawing)
        clip.bottom = std::min(clip.bottom, c->anchorRowY - DrawManager::ViewCorner().y);
    if (clip.empty()) return;
    const Anchor a = AnchorOfCorpse(c);
    DrawFrame(SelectCorpsePose(body, c->direction), a, ownHue, clip);
    if (body < kFirstHumanBody) return;
    const uint8_t* order = LayerOrder(c->direction);
    for (int32_t pos = 0; pos < kLayerPositions; ++pos) {
        const int32_t layer = order[pos];
        if (layer == kBeltLayer || layer == kMountLayer) continue;
        const uint32_t serial = c->LayerSerial(layer);
        CItemObj* item = serial ? WorldObjects::FindDynamic(serial) : nullptr;
        const int32_t id = AnimIdOf(item);
        if (!item || !IsHumanAnim(id)) continue;
        DrawFrame(SelectCorpsePose(id, c->direction), a, ghost ? kHiddenHue : ItemHue(item), clip);
    }
}

// ---- picking ----

bool HitTest(CMobile* m, int32_t x, int32_t y) {
    if (!m || m->graphic >= kFirstNonDrawnBody) return false;
    if (ChairSitRenderer::IsSeated(m)) return m->DrawSitting(nullptr, x, y);
    const Anchor a = AnchorOf(m);
    // One hit is enough, so the order of the tests affects only how soon the search ends. Covered
    // layers are left out by Drawn and cannot be hit.
    if (HitFrame(SelectFor(m, DrawnBody(m->graphic)), a, x, y)) return true;
    if (m->graphic < kFirstHumanBody) return false;
    const Worn worn(m);
    const uint8_t* order = LayerOrder(m->direction);
    for (int32_t pos = 0; pos < kLayerPositions; ++pos) {
        CItemObj* item = worn.Drawn(order[pos]);
        if (!item) continue;
        const int32_t id = WornAnimId(m, item);
        if (IsHumanAnim(id) && HitFrame(SelectFor(m, id), a, x, y)) return true;
    }
    return false;
}

bool HitTestCorpse(CCorpse* corpse, int32_t x, int32_t y) {
    if (!corpse || corpse->amount >= kFirstNonDrawnBody) return false;
    return HitFrame(SelectCorpsePose(corpse->amount, corpse->direction), AnchorOfCorpse(corpse), x, y);
}

}  // namespace MobileDraw
