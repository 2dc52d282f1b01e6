#include "world/object_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/app/app.h"
#include "core/app/mv_report.h"
#include "core/gfx/graphic_manager.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "world/draw_item.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_pools.h"
#include "world/path_manager.h"
#include "world/player_movement.h"
#include "world/preview_obj.h"
#include "world/tile_data.h"

namespace {

constexpr uint32_t kItemSerialBit = 0x40000000;
constexpr int32_t kWorldRange = 18;  // objects farther from the player are released
constexpr int32_t kFollowDistance = 3;
constexpr int32_t kStackMinimum = 2;
constexpr uint32_t kRestDelayMs = 2000;
constexpr int32_t kMaxBarkAge = 4;
constexpr uint16_t kNameHue = 995, kNameFont = 3;
// Ancestor walks stop here: a chain this long can only be a cycle.
constexpr int32_t kMaxContainerDepth = 1024;

ObjectActionSink g_noActions;
ObjectActionSink* g_actions = &g_noActions;

uint32_t g_lastUsedSerial = 0;
uint16_t g_lastUsedGraphic = 0;
bool g_movesPerTileBoxShown = false;

// ---- deferred releases ----
int32_t g_walkDepth = 0;
// Objects released during a walk; none is freed (or reused by a pool) before the walk ends, so
// the pointers stay unique and the walkers can skip them. The list keeps the order of release;
// the set answers the walkers' look-ups, which a teleport makes once per object it leaves behind.
std::vector<CObj*> g_deferred;
std::unordered_set<const CObj*> g_deferredSet;

// The last movement step's tick count, and the ticks the step stands for: more than one when an
// idle client slept through ticks (the resting mobiles' chance of an idle action and the
// animated tiles' frames catch up on them).
constexpr uint32_t kMaxCatchUpTicks = 20;
uint32_t g_lastMovementStep = 0;
bool g_movementStepped = false;
uint32_t g_stepTicks = 1;

// A resting mobile's chance of an idle action, drawn once for every tick the step stands for.
void MaybeIdle(CMobile* m) {
    for (uint32_t n = 0; n < g_stepTicks && !m->anim.playing; ++n) m->IdleAnimation();
}

bool IsDeferred(const CObj* object) { return !g_deferredSet.empty() && g_deferredSet.contains(object); }

// A walk over the world's lists: releases inside it are deferred to its end.
class WalkScope {
  public:
    WalkScope() { ++g_walkDepth; }
    ~WalkScope() {
        if (--g_walkDepth == 0) CObjectManager::FlushDeferredReleases();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
};

// ---- kept overhead texts ----
struct KeptBark {
    uint32_t serial = 0;
    int32_t age = 0;
    BarkRecord bark;
};
std::list<KeptBark> g_keptBarks;

bool ShowsText(CObj* object) {
    for (const GumpHandle& h : object->barks)
        if (h.get()) return true;
    return false;
}

uint32_t TickNow() { return platform::GetClock().TickCount(); }

Point PlayerPosition() { return {MapManager::CenterX(), MapManager::CenterY()}; }

uint32_t SerialOf(CObj* object) {
    return object && object->IsDynamic() && object->IsObj() ? static_cast<CItemObj*>(object)->serial : 0;
}

bool IsLightHoldingHuman(CMobile* m) {
    if (m->graphic < 400) return false;
    CItemObj* held = m->Layer(2);
    return held && (TileData::ItemFlags(held->graphic, held->graphicOffset) & TileFlags::LightSource);
}

// Bodies whose resting pose still animates (and humans holding a light).
bool AnimatesAtRest(CMobile* m) {
    const uint16_t b = m->graphic;
    return b == 13 || b == 15 || b == 16 || b == 574 || IsLightHoldingHuman(m);
}

// An item of a server record, of the class its graphic calls for.
CItemObj* NewItemOfClass(uint32_t serial, uint16_t graphic, int8_t graphicOffset) {
    if (graphic == Graphics::kCorpse) return new CCorpse(serial, graphic);
    const uint32_t flags = TileData::ItemFlags(graphic, graphicOffset);
    if (flags & TileFlags::Map) return new CMapObj(serial, graphic, graphicOffset);
    if (flags & TileFlags::Container) return new CContainerObj(serial, graphic, graphicOffset);
    return NewDynamicObj(serial, graphic, graphicOffset);
}

// A serial-bearing item as the multi code sees it.
class ItemMultiHost : public MultiHost {
  public:
    explicit ItemMultiHost(CItemObj& item) : item_(item) {}
    std::unique_ptr<CMultiCompList>& MultiComponents() override { return item_.multiComponents; }
    void SetGraphic(uint16_t graphic) override { item_.graphic = graphic & 0x3fff; }
    bool IsPlaced() const override { return !item_.notPlaced; }
    bool InDrawListAt(int32_t x, int32_t y, int32_t z) const override {
        return item_.inList && item_.locX == x && item_.locY == y && item_.z == z;
    }
    void RemoveFromWorld() override { item_.RemoveFromWorld(); }
    void PlaceInWorld(int32_t x, int32_t y, int32_t z) override { item_.PlaceInWorld(x, y, z); }

  private:
    CItemObj& item_;
};

// Wrap an announced coordinate toward the player across the surface's edge.
int32_t WrapToward(int32_t player, int32_t value, int32_t size) {
    if (player < kWorldRange && value > size - kWorldRange) return value - size;
    if (player >= size - kWorldRange && value <= kWorldRange) return value + size;
    return value;
}

// Whether `serial` names `container` or a container that holds it, at any depth. A chain that
// does not end is treated as a match: nothing may be put into it.
bool IsContainerOrAncestor(CItemObj* container, uint32_t serial) {
    int32_t depth = 0;
    for (CItemObj* c = container; c; c = c->parent) {
        if (c->serial == serial || ++depth > kMaxContainerDepth) return true;
    }
    return false;
}

// The screen offset still to go of a step, by direction (r of n frames left).
const int32_t kStepDX[8] = {22, 44, 22, 0, -22, -44, -22, 0};
const int32_t kStepDY[8] = {-22, 0, 22, 44, 22, 0, -22, -44};

int32_t FramesPerTileOf(CMobile* m) {
    const int32_t n = GetFramesPerTile(m);
    if (n != 0) return n;
    if (!g_movesPerTileBoxShown) {
        g_movesPerTileBoxShown = true;
        platform::ShowMessageBox("UpdateMovement:", "MovesPerTile()==0", platform::BoxIcon::Error);
    }
    return 1;
}

void DirtyWornItems(CMobile* m) {
    for (CItemObj* item : m->layers)
        if (item) item->DirtyScreenRect();
}

// Take the next queued step when the one shown has ended.
void TakeQueuedStep(CMobile* m) {
    if (m->stepFramesLeft != 0) {
        --m->stepFramesLeft;
        return;
    }
    if (m->stepCount <= 0) return;
    const StepEntry e = m->stepQueue[0];
    m->direction = e.direction & 0x7f;
    const int32_t drop = m->z - e.z;
    m->bigDrop = drop >= 22;
    m->dropAmount = m->bigDrop ? drop : 0;
    m->running = (e.direction & 0x80) != 0;
    m->graphic = e.body & 0x3fff;
    m->prevX = m->locX;
    m->prevY = m->locY;
    m->prevZ = m->z;
    const int32_t dx = e.x - m->locX, dy = e.y - m->locY;
    m->locX = e.x;
    m->locY = e.y;
    m->z = e.z;
    SetServerFlags(m, e.flags);
    const bool oneTile = std::abs(dx) < 2 && std::abs(dy) < 2 && (dx != 0 || dy != 0);
    // A jump of two tiles or more is shown at once.
    m->stepFramesLeft = oneTile ? std::max(FramesPerTileOf(m) - 1, 0) : 0;
    for (int32_t i = 1; i < m->stepCount; ++i) m->stepQueue[i - 1] = m->stepQueue[i];
    --m->stepCount;
}

void ComputeStepScreenOffset(CMobile* m) {
    const int32_t r = m->stepFramesLeft;
    if (r == 0) {
        m->stepOffsetX = m->stepOffsetY = 0;
        return;
    }
    const int32_t n = FramesPerTileOf(m);
    const int32_t d = m->direction & 7;
    m->stepOffsetX = kStepDX[d] * r / n;
    m->stepOffsetY = kStepDY[d] * r / n;
}

// The animated-tile list as the animated-art step walks it.
class AnimatedTile : public animCrap::AnimatedObject {
  public:
    CObj* object = nullptr;
    bool isCulled() const override { return object->IsCulled(); }
    int64_t graphic() const override { return object->graphic; }
    void removeFromDrawList() override { object->RemoveFromDrawList(); }
    void setGraphicOffset(int8_t offset) override { object->graphicOffset = offset; }
    void addToDrawList() override { object->AddToDrawList(); }
};

class AnimatedTiles : public animCrap::AnimatedObjects {
  public:
    void walk(const std::function<bool(animCrap::AnimatedObject*)>& step) override {
        AnimatedTile tile;
        for (CObj* o = Lists().animatedHead; o;) {
            CObj* next = o->nextAnimated;
            if (!IsDeferred(o)) {
                tile.object = o;
                if (!step(&tile)) return;
            }
            o = next;
        }
    }
};

// The player's own per-tick part: the resting animation and the war-mode turn.
void UpdatePlayer(CPlayerMobile* p) {
    if (p->notPlaced) return;
    if (p->atRest && AnimatesAtRest(p)) {
        p->RemoveFromDrawList();
        ++p->frameCounter;
        p->AddToDrawList();
    }
    if (!p->warMode) {
        MaybeIdle(p);
    } else {
        CObjectManager::TurnToFacingTarget();
    }
}

// One mobile other than the player: the Part of the tick that steps it.
void UpdateMobile(CMobile* m, uint32_t now) {
    bool left = false;
    const bool stepping = m->stepFramesLeft != 0 || m->stepCount > 0;
    if (stepping) {
        m->lastMoveTime = now;
        m->RefreshAttachedRects();
        m->DirtyScreenRect();
        DirtyWornItems(m);
        if (m->inList) {
            m->RemoveFromDrawList();
            left = true;
        }
        if (m->anim.playing) {
            const ObjHandle self = m->handle();
            m->StopAction();
            if (!self.get()) return;  // the end of its action released it (a death)
        }
        ++m->frameCounter;
    } else if (m->atRest) {
        if (!m->warMode) MaybeIdle(m);
        if (AnimatesAtRest(m)) {
            if (m->inList) {
                m->RemoveFromDrawList();
                left = true;
            }
            ++m->frameCounter;
        }
    } else if (now - m->lastMoveTime > kRestDelayMs || m->graphic == 80 || m->graphic == 81) {
        if (m->inList) {
            m->RemoveFromDrawList();
            left = true;
        }
        m->atRest = 1;
        m->frameCounter = 3;
    }

    TakeQueuedStep(m);
    m->moving = m->stepFramesLeft != 0;
    ComputeStepScreenOffset(m);

    if (left) {
        m->ComputeStepOffset();
        m->AddToDrawList();
        if (stepping) {
            DirtyWornItems(m);
            m->RefreshAttachedRects();
            Barks().SpeakerMoved(m);
        }
    }
}

}  // namespace

void SetObjectActionSink(ObjectActionSink* sink) { g_actions = sink ? sink : &g_noActions; }

namespace CObjectManager {

void startup() {
    MVReport::outputText("CObjectManager::startup: begin.\n");
    HeldItem = HeldItemRecord{};
    g_keptBarks.clear();
    g_deferred.clear();
    g_walkDepth = 0;
    g_movesPerTileBoxShown = false;
    LoadTileData();
}

void shutdown() {
    MVReport::outputText("CObjectManager::shutdown: begin.\n");
    g_keptBarks.clear();
    TileData::Clear();
}

CObj* FindObject(uint32_t serial) {
    if (pPlayerObject && pPlayerObject->serial == serial) return pPlayerObject;
    return WorldObjects::FindDynamic(serial);
}

void HandleMove(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int32_t x, int32_t y,
                int32_t z, uint8_t direction, uint16_t hue, uint8_t flags) {
    const Point player = PlayerPosition();
    if (player.x < MapManager::kSurfaceWidth) {
        x = WrapToward(player.x, x, MapManager::kSurfaceWidth);
        y = WrapToward(player.y, y, MapManager::kSurfaceHeight);
    }
    int32_t multiId = -1;
    if (graphic >= 0x4000) {
        multiId = graphic - 0x4000;
        graphic = 1;
    }

    CObj* object = FindObject(serial);
    if (object && !object->IsMobile() && multiId < 0) {
        if (!object->notPlaced) object->RemoveFromWorld();
        // Announced as a plain item now: its old structure goes.
        static_cast<CItemObj*>(object)->multiComponents.reset();
    }

    bool isNew = false;
    if (!object) {
        isNew = true;
        if (serial & kItemSerialBit) {
            CItemObj* item = NewItemOfClass(serial, graphic, graphicOffset);
            item->direction = direction;
            item->hue = NormalizeHue(hue);
            item->amount = amount;
            SetServerFlags(item, flags);
            object = item;
        } else {
            CMobile* m = new CMobile(serial, graphic, graphicOffset);
            m->running = (direction & 0x80) != 0;
            m->direction = direction & 0x7f;
            m->stepOffsetX = m->stepOffsetY = 0;
            m->hue = hue;
            m->drawZ = z;
            m->PlaceInWorld(x, y, z);
            SetServerFlags(m, flags);
            m->atRest = 0;
            object = m;
        }
    }

    if (object->IsMobile()) {
        CMobile* m = static_cast<CMobile*>(object);
        m->lastMoveTime = TickNow();
        if (m->stepCount >= CMobile::kStepQueue) {
            // Too far behind: jump to the announced state.
            m->RefreshAttachedRects();
            if (m->inList) m->RemoveFromDrawList();
            m->locX = static_cast<int16_t>(x);
            m->locY = static_cast<int16_t>(y);
            m->z = static_cast<int16_t>(z);
            m->graphic = graphic & 0x3fff;
            m->stepFramesLeft = 1;
            m->direction = direction & 0x7f;
            m->running = (direction & 0x80) != 0;
            m->hue = hue;
            m->stepCount = 0;
            SetServerFlags(m, flags);
            m->atRest = 0;
            m->AddToDrawList();
            m->RefreshAttachedRects();
        } else {
            m->atRest = 0;
            if (m->inList) {
                m->RemoveFromDrawList();
                m->AddToDrawList();
            }
            StepEntry last;
            if (m->stepCount > 0) {
                last = m->stepQueue[m->stepCount - 1];
            } else {
                last.x = m->locX;
                last.y = m->locY;
                last.z = m->z;
                last.body = m->graphic;
                last.direction = static_cast<uint8_t>((m->direction & 0x7f) | (m->running ? 0x80 : 0));
                last.flags = m->serverFlags;
            }
            StepEntry e;
            e.x = static_cast<int16_t>(x);
            e.y = static_cast<int16_t>(y);
            e.z = static_cast<int16_t>(z);
            e.body = graphic;
            e.direction = direction;
            e.flags = flags;
            if (e.x != last.x || e.y != last.y || e.z != last.z || e.body != last.body ||
                e.direction != last.direction || e.flags != last.flags)
                m->stepQueue[m->stepCount++] = e;
        }

        CPlayerMobile* p = pPlayerObject;
        if (p && p != m && p->following && p->followSerial == serial) {
            const StepEntry* tail = m->stepCount > 0 ? &m->stepQueue[m->stepCount - 1] : nullptr;
            const int32_t tx = tail ? tail->x : m->locX, ty = tail ? tail->y : m->locY;
            const int32_t tz = tail ? tail->z : m->z;
            if (GetTileDistance(p->locX, p->locY, tx, ty) > kFollowDistance && !g_actions->FollowPath(tx, ty, tz)) {
                g_actions->ShowScreenMessage("Can't get there (follow)");
                return;
            }
        }
    } else {
        CItemObj* item = static_cast<CItemObj*>(object);
        item->graphicOffset = graphicOffset;
        item->direction = direction;
        item->amount = amount;
        SetServerFlags(item, flags);
        item->hue = NormalizeHue(hue);
        if (multiId >= 0) {
            if (!item->multiComponents || item->multiComponents->multiId != multiId) item->graphic = 1;
            ItemMultiHost host(*item);
            MdariVunager::MoveMulti(host, x, y, z, multiId);
        } else {
            item->graphic = graphic & 0x3fff;
            item->PlaceInWorld(x, y, z);
        }
    }

    if (isNew) RestoreBarks(object);
    if (!object->IsMobile()) HeldItemPlaced(serial);
    if (!object->IsInRange(kWorldRange) && !object->IsMultiComponent()) DeferRelease(object);
}

void CreateObject(uint32_t serial, uint16_t graphic, int8_t graphicOffset, uint16_t amount, int32_t x, int32_t y,
                  uint32_t containerSerial, uint16_t hue) {
    auto findContainer = [containerSerial]() -> CContainerObj* {
        if (pPlayerObject && pPlayerObject->serial == containerSerial) return pPlayerObject;
        CObj* c = FindObject(containerSerial);
        return c && c->IsContainer() ? static_cast<CContainerObj*>(c) : nullptr;
    };
    CContainerObj* container = findContainer();
    if (!container) return;
    if (pPlayerObject && serial == pPlayerObject->serial) {
        MVReport::error("CObjectManager::CreateObject: item 0x%08x is the player; record refused.\n", serial);
        return;
    }
    if (!(serial & kItemSerialBit)) {
        MVReport::error("CObjectManager::CreateObject: 0x%08x is not an item serial; record refused.\n", serial);
        return;
    }
    if (IsContainerOrAncestor(container, serial)) {
        MVReport::error(
            "CObjectManager::CreateObject: item 0x%08x would hold its own container 0x%08x; record "
            "refused.\n",
            serial, containerSerial);
        return;
    }
    if (CObj* old = FindObject(serial)) {
        DeferRelease(old);
        // The release may have taken the container with it (contents of the old item).
        container = findContainer();
        if (!container) return;
    }
    CItemObj* item = NewItemOfClass(serial, graphic, graphicOffset);
    item->hue = NormalizeHue(hue);
    item->amount = amount;
    item->AddToContainer(container, x, y, 0);
    HeldItemPlaced(serial);
}

void DeleteAllObjects() {
    EndHeldItem("world reset");
    FlushDeferredReleases();
    if (CPlayerMobile* p = pPlayerObject) {
        if (!p->notPlaced) p->RemoveFromWorld();
        for (int32_t layer = 0; layer <= 25; ++layer)
            if (CItemObj* item = p->layers[layer]) item->Release();
    }
    // The reset releases every component itself; the lists must not release them twice.
    for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic)
        if (o->multiComponents) o->multiComponents->keep = true;
    while (CObj* o = Lists().worldHead) {
        if (o == pPlayerObject) {
            MVReport::error("CObjectManager::DeleteAllObjects: the player is still in the world list.\n");
            break;
        }
        o->Release();
        if (Lists().worldHead == o) {
            MVReport::error("CObjectManager::DeleteAllObjects: an object did not leave the world list.\n");
            break;
        }
    }
    // Components out of range are in no world list, and items that were never placed are in no
    // container: both go as well.
    while (CObj* o = Lists().multiHead) {
        o->Release();
        if (Lists().multiHead == o) break;
    }
    // Nor do items in the player on no layer (a container message can name the player).
    for (CItemObj* o = Lists().dynamicHead; o;) {
        CItemObj* next = o->nextDynamic;
        if (o != pPlayerObject && (!o->parent || o->parent == pPlayerObject)) {
            o->Release();
            o = Lists().dynamicHead;  // the release may have taken others along
            continue;
        }
        o = next;
    }
    DrawManager::purgeMap();
}

CObj* GetObjAtScreenLoc(int32_t x, int32_t y) {
    // Picking is the scene's: its draw pass knows what is drawn where.
    CDrawItem* item = DrawManager::Scene().ItemAtScreenPoint(x, y, true);
    return item && item->IsObj() ? static_cast<CObj*>(item) : nullptr;
}

void GetObject(CObj* object, int32_t amount) {
    // One lift at a time, for every caller: a record the server has not settled is never
    // overwritten.
    if (HeldItemBusy()) return;
    if (!object || !object->IsDynamic() || !object->IsObj() || !object->IsInReach()) return;
    // Only items are lifted: a mobile (the player above all) released here would be gone.
    if (object->IsMobile()) return;
    CItemObj* item = static_cast<CItemObj*>(object);
    const uint32_t tileFlags = TileData::ItemFlags(item->graphic, item->graphicOffset);
    if ((tileFlags & TileFlags::Stackable) && item->amount >= kStackMinimum && amount <= 0) {
        const GumpHandle opened = ObjectWindows().OpenStackWindow(item);
        CGump* window = opened.get();
        if (!window) {
            MVReport::warning(
                "CObjectManager::GetObject: Prevented client crash by testing for return value from "
                "'(CStackGump*)CGumpManager::OpenGump(pObj, 49, NULL, FALSE);'. It is NULL! Returning from "
                "function.\n");
            return;
        }
        item->stackWindow = opened;
        g_actions->CaptureMouse(window);
        return;
    }
    HeldItemRecord h;
    h.x = item->locX;
    h.y = item->locY;
    h.z = item->z;
    h.graphic = item->graphic;
    h.graphicOffset = item->graphicOffset;
    h.serverFlags = item->serverFlags;
    h.serial = item->serial;
    h.hue = NormalizeHue(item->hue);
    h.amount = static_cast<uint16_t>(amount > 0 ? amount : item->amount);
    h.tileFlags = tileFlags;
    if (CItemObj* parent = item->parent) {
        int32_t layer = 0;
        if (parent->IsMobile()) {
            CMobile* wearer = static_cast<CMobile*>(parent);
            for (int32_t l = 1; l < CMobile::kLayers; ++l)
                if (wearer->layers[l] == item) layer = l;
        }
        if (layer) {
            h.wearerSerial = parent->serial;
            h.layer = static_cast<uint8_t>(layer);
        } else if (parent->IsContainer()) {
            h.containerSerial = parent->serial;
        }
    }
    DeferRelease(item);  // the game view's pick of it is a handle and goes null with it
    BeginHeldItem(h);
    g_actions->SendLift(h.serial, h.amount);
    SetHeldPicture(g_actions->BeginDrag(HeldItem));
}

void UseObject(CObj* object) {
    const uint32_t serial = SerialOf(object);
    if (!serial) return;
    g_lastUsedSerial = serial;
    g_lastUsedGraphic = object->graphic;
    if (object->IsMap()) {
        if (!ObjectWindows().BringWindowToFront(object)) g_actions->SendUse(serial);
        return;
    }
    int32_t kind = -1;
    switch (object->graphic) {
        case 899:
        case 3831:
        case 3832:
            kind = 2;
            break;
        case 3827:
        case 3828:
            kind = 1;
            break;
        case 3829:
        case 3830:
        case 3833:
            kind = 0;
            break;
        default:
            break;
    }
    if (kind >= 0)
        g_actions->BeginCommandTarget("scroll", kind, serial);
    else
        g_actions->SendUse(serial);
}

void ShowStaticName(CObj* object) {
    if (!object || ShowsText(object)) return;
    // The speech type of the click (3) is the speech code's; a serial-bearing object's name comes
    // from the server (the caller sends the click request).
    if (object->IsDynamic()) return;
    const int32_t id = object->graphic + object->graphicOffset;
    const bool plural =
        (TileData::ItemFlags(object->graphic, object->graphicOffset) & TileFlags::Stackable) && object->amount > 1;
    std::string text;
    if (plural) text = std::to_string(object->amount) + " ";
    text += GetItemName(id, plural);
    object->AddBark(text.c_str(), kNameHue, kNameFont, nullptr, false);
}

void UpdateMovement() {
    const uint32_t now = TickNow();
    const uint32_t period = 2 * CApp::kFrameIntervalMs;
    g_stepTicks = g_movementStepped ? std::clamp((now - g_lastMovementStep + period / 2) / period, 1u, kMaxCatchUpTicks) : 1;
    g_lastMovementStep = now;
    g_movementStepped = true;
    {
        WalkScope walk;
        for (CObj* o = Lists().multiHead; o; o = o->nextMulti) {
            if (o->IsInRange(kWorldRange)) {
                if (o->notPlaced) o->PlaceInWorld(o->locX, o->locY, o->z);
            } else if (!o->notPlaced) {
                o->RemoveFromWorld();
            }
        }
        for (CItemObj* o = Lists().dynamicHead; o; o = o->nextDynamic)
            if (!o->parent && !IsDeferred(o) && !o->IsInRange(kWorldRange)) DeferRelease(o);

        if (pPlayerObject && !IsDeferred(pPlayerObject)) UpdatePlayer(pPlayerObject);
        for (CMobile* m = Lists().mobileHead; m;) {
            CMobile* next = m->nextMobile;
            if (m != pPlayerObject && !IsDeferred(m)) UpdateMobile(m, now);
            m = next;
        }
        AnimatedTiles tiles;
        animCrap::Update(tiles, g_stepTicks);
    }
}

uint32_t MsUntilMovementWork(uint32_t now) {
    if (!g_deferred.empty() || ClientPath().active || Walk().count > 0 || Walk().bigDrop) return 0;
    if (CPlayerMobile* p = pPlayerObject; p && !p->notPlaced && p->warMode) return 0;  // turns to its target
    for (CMobile* m = Lists().mobileHead; m; m = m->nextMobile) {
        if (m->notPlaced) continue;
        if (m->stepFramesLeft != 0 || m->stepCount > 0 || m->anim.playing || !m->atRest || AnimatesAtRest(m)) return 0;
    }
    AnimatedTiles tiles;
    const uint32_t ticks = animCrap::TicksUntilNextFrame(tiles);
    if (ticks == 0) return UINT32_MAX;
    const uint32_t due = ticks * 2 * CApp::kFrameIntervalMs, since = now - g_lastMovementStep;
    return since >= due ? 0 : due - since;
}

void TurnToFacingTarget() {
    CPlayerMobile* p = pPlayerObject;
    if (!p || !g_actions->MayTurnTowardTarget()) return;
    CObj* target = FindObject(g_actions->SwingTargetSerial());
    if (!target || !target->IsMobile()) return;
    static const int32_t kDirDX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int32_t kDirDY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    auto sign = [](int32_t v) { return (v > 0) - (v < 0); };
    const int32_t sx = sign(target->locX - p->locX), sy = sign(target->locY - p->locY);
    int32_t facing = 7;
    for (int32_t d = 0; d < 7; ++d)
        if (kDirDX[d] == sx && kDirDY[d] == sy) {
            facing = d;
            break;
        }
    if (facing != (p->direction & 7)) g_actions->RequestTurn(facing);
}

void DeferRelease(CObj* object) {
    if (!object) return;
    if (g_walkDepth == 0) {
        object->Release();
        return;
    }
    if (g_deferredSet.insert(object).second) g_deferred.push_back(object);
}

void FlushDeferredReleases() {
    if (g_walkDepth != 0) return;
    // Handles, not the pointers: releasing one object can release others of the list with it
    // (a container's contents, a mobile's worn items).
    std::vector<ObjHandle> handles;
    handles.reserve(g_deferred.size());
    for (CObj* o : g_deferred) handles.push_back(o->handle());
    g_deferred.clear();
    g_deferredSet.clear();
    for (const ObjHandle& h : handles)
        if (CObj* o = h.get()) o->Release();
}

bool InWalk() { return g_walkDepth != 0; }

uint32_t LastUsedSerial() { return g_lastUsedSerial; }
uint16_t LastUsedGraphic() { return g_lastUsedGraphic; }

}  // namespace CObjectManager

CObj* GetObjectAt(int32_t x, int32_t y, int32_t z) {
    CObj* found = nullptr;
    // Equal keys keep their order of insertion, so the frontmost match is the last one placed.
    for (CDrawItem* d = DrawManager::getFirstInCell(x, y); d; d = d->nextDraw) {
        if (!d->IsObj() || d->locX != x || d->locY != y) continue;
        CObj* o = static_cast<CObj*>(d);
        if (z >= o->z && z < o->z + o->GetHeight()) found = o;
    }
    return found;
}

int32_t GetTopZAt(int32_t x, int32_t y) {
    int32_t top = 0;
    if (!MapManager::IsUnderground()) {
        int8_t corners[4];
        MapManager::GetCornerZ(x, y, corners);
        top = (corners[1] + corners[3]) / 2;
    }
    for (CDrawItem* d = DrawManager::getFirstInCell(x, y); d; d = d->nextDraw) {
        if (!d->IsObj() || d->IsMobile() || d->locX != x || d->locY != y || d->IsCulled()) continue;
        CObj* o = static_cast<CObj*>(d);
        if (CPreviewObj::IsPreview(o)) continue;  // the preview stands on the world, not on itself
        top = std::max(top, o->z + o->GetHeight());
    }
    return top == -127 ? 0 : top;
}

void KeepBarks(CObj* object) {
    const uint32_t serial = SerialOf(object);
    if (!serial) return;
    for (const GumpHandle& h : object->barks) {
        KeptBark k;
        k.serial = serial;
        if (Barks().ReadBark(h, &k.bark)) g_keptBarks.push_back(std::move(k));
    }
}

void RestoreBarks(CObj* object) {
    const uint32_t serial = SerialOf(object);
    if (!serial) return;
    for (auto it = g_keptBarks.begin(); it != g_keptBarks.end();) {
        if (it->serial != serial) {
            ++it;
            continue;
        }
        Barks().RestoreBark(object, it->bark);
        it = g_keptBarks.erase(it);
    }
}

bool KeptBarksAging() { return !g_keptBarks.empty(); }

void AgeKeptBarks() {
    for (auto it = g_keptBarks.begin(); it != g_keptBarks.end();) {
        if (++it->age > kMaxBarkAge)
            it = g_keptBarks.erase(it);
        else
            ++it;
    }
}

uint16_t NormalizeHue(uint16_t hue) {
    const uint16_t low = hue & 0x3fff;
    if (low == 0) return hue & 0x8000;
    if (low >= 3000) return static_cast<uint16_t>((hue & 0xc000) | 1);
    return hue;
}

bool IsContainerGraphic(int32_t graphic) { return TileData::ItemFlags(graphic) & TileFlags::Container; }
bool IsMapGraphic(int32_t graphic) { return TileData::ItemFlags(graphic) & TileFlags::Map; }
bool IsAmountArtGraphic(int32_t graphic) {
    return graphic == Graphics::kAmountArtA || graphic == Graphics::kAmountArtB;
}
bool IsScrollGraphic(int32_t graphic) {
    return (graphic >= 3827 && graphic <= 3833) || (graphic >= 7981 && graphic <= 8044);
}
