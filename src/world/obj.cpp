/*
 * Links world objects into the intrusive lists that drawing, lookup and containers work on, and
 * keeps those lists consistent when an object is placed, moved, put into a container or destroyed.
 * An object is either on the world list or in its holder's care: the contents list uses the same
 * nextWorld and prevWorld links, so it must leave one before it enters the other. notPlaced,
 * parent and the in-list flags record where it is linked, and the removal code trusts them.
 * Windows and overhead texts are reached through replaceable hooks, and a serial index, filled
 * lazily, answers lookups of dynamic objects.
 */
#include "world/obj.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "core/app/mv_report.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "world/intrusive_list.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/tile_data.h"

using IntrusiveList::PushBack;
using IntrusiveList::PushFront;
using IntrusiveList::Unlink;

// Index 0 means the object has no slot, as with a pool element not yet taken or an object being
// destroyed; the handle then keeps its default members. Otherwise the slot's current generation is
// stored beside the index.
ObjHandle::ObjHandle(const CObj* object) {
    if (!object || !object->handleIndex()) return;
    index_ = object->handleIndex();
    generation_ = ObjHandles::Generation(index_);
}

namespace {
WorldLists g_lists;
ObjectWindowHooks g_noWindows;
ObjectWindowHooks* g_windows = &g_noWindows;
NoBarks g_noBarks;
ObjectBarks* g_barks = &g_noBarks;

// Graphics that give light although their tile data lacks the light-source flag.
bool IsLightGraphic(int32_t graphic) {
    return (graphic >= 15874 && graphic <= 15883) || (graphic >= 14612 && graphic <= 14633);
}

// The handle is reset even when its window is already gone, so no stale handle stays behind.
void CloseWindow(GumpHandle& window) {
    if (window.get()) g_windows->CloseWindow(window);
    window.reset();
}

// Walks the parent chain above `item`, handing each ancestor to `visit` until it answers true.
// A chain that loops back on itself (a container put inside its own contents) is detected with
// Brent's method and ends the walk; the result then says so.
enum class Walk { Found, Ended, Cycle };
// The tortoise jumps to the hare after 1, 2, 4... steps, so a loop of any length is caught without
// extra storage. For A inside B inside A, starting at A: the hare visits B and the tortoise moves
// there, the hare visits A, then B again, where both meet and the walk answers Cycle. An ancestor
// can therefore be visited more than once, and since visit runs before the loop test, a match wins
// over a cycle.
template <class F>
Walk WalkAncestors(const CItemObj* item, F visit) {
    const CItemObj* tortoise = item;
    const CItemObj* hare = item->parent;
    uint32_t power = 1, length = 1;
    while (hare) {
        if (visit(hare)) return Walk::Found;
        if (hare == tortoise) return Walk::Cycle;
        if (power == length) {
            tortoise = hare;
            power *= 2;
            length = 0;
        }
        hare = hare->parent;
        ++length;
    }
    return Walk::Ended;
}

// The world-object list holds every placed object that has no parent; contents lists reuse the
// same links.
bool InWorldList(CObj* o) {
    if (o->notPlaced) return false;
    return !o->IsDynamic() || !static_cast<CItemObj*>(o)->parent;
}

// Each in-list flag guards its unlink, so calling this for an object on none of the lists does
// nothing. The animated list keeps no tail, hence the null. The multi list is left out on purpose
// of this helper: membership there lasts until the object is destroyed.
void UnlinkTileLists(CObj* o) {
    WorldLists& l = g_lists;
    if (o->inAnimatedList) {
        Unlink<CObj>(l.animatedHead, nullptr, o, &CObj::nextAnimated, &CObj::prevAnimated);
        o->inAnimatedList = 0;
    }
    if (o->inLightList) {
        Unlink<CObj>(l.lightHead, &l.lightTail, o, &CObj::nextLight, &CObj::prevLight);
        o->inLightList = 0;
        // Sent just when the object really was on the light list, which pairs it with
        // LightSourceAdded in PlaceInWorld.
        DrawManager::Scene().LightSourceRemoved(o);
    }
    if (o->inFoliageList) {
        Unlink<CObj>(l.foliageHead, &l.foliageTail, o, &CObj::nextFoliage, &CObj::prevFoliage);
        o->inFoliageList = 0;
    }
}

void UnlinkMultiList(CObj* o) {
    if (!o->inMultiList) return;
    Unlink<CObj>(g_lists.multiHead, &g_lists.multiTail, o, &CObj::nextMulti, &CObj::prevMulti);
    o->inMultiList = 0;
}

// One buffer serves all names: the pointer from GetItemName or GetName holds its text until the
// next call, so copy it to keep it.
char g_nameBuffer[64];
}  // namespace

// ---------------------------------------------------------------------------------------------
// CObj

bool CObj::poolBuilding = false;

CObj::CObj() {
    // A pool block's elements get their slot when they are taken, not while the block is built.
    if (!poolBuilding) handleIndex_ = ObjHandles::Acquire(this);
}

// For an item the derived destructors have already released the slot and taken it out of the
// world, so the handle index is 0 here and the world step is skipped. The multi list is left here
// and nowhere else.
CObj::~CObj() {
    ObjHandles::Release(handleIndex_);
    handleIndex_ = 0;
    if (InWorldList(this)) CObj::RemoveFromWorld();
    DeleteAllBarks();
    UnlinkMultiList(this);
}

uint32_t CObj::GetTileFlags() { return TileData::ItemFlags(graphic, graphicOffset); }

// A bridge counts half its height, rounded down: at z 10 with height 5 its top is 12, while
// another tile's top is 15. Without tile data the top is z itself.
int32_t CObj::GetTopZ() {
    const TileDataItem* t = TileData::Item(graphic, graphicOffset);
    if (!t) return z;
    return (t->flags & TileFlags::Bridge) ? z + t->height / 2 : z + t->height;
}

// Breaks ties between objects at the same z. At z 10 a flat background tile gets 9, a background
// tile with height 10, and another tile with height 11.
int32_t CObj::ComputeDrawKey() {
    int32_t key = z;
    if (const TileDataItem* t = TileData::Item(graphic, graphicOffset)) {
        if (t->flags & TileFlags::Background) --key;
        if (t->height > 0) ++key;
    }
    return key;
}

// Takes a placed object to be on the world list, which holds for one without a parent. Contents
// are linked from their container's head instead, so CItemObj has its own form of this.
void CObj::RemoveFromWorld() {
    if (inList) RemoveFromDrawList();
    UnlinkTileLists(this);
    if (!notPlaced) Unlink<CObj>(g_lists.worldHead, &g_lists.worldTail, this, &CObj::nextWorld, &CObj::prevWorld);
    notPlaced = 1;
}

int32_t CObj::GetHeight() {
    const TileDataItem* t = TileData::Item(graphic, graphicOffset);
    return t ? t->height : 0;
}

int32_t CObj::GetAnimId() {
    const TileDataItem* t = TileData::Item(graphic, graphicOffset);
    return t ? t->animId : 0;
}

// For the amount-art graphics the picture follows the quantity and ignores graphicOffset: amount 1
// gives the base picture, 2 to 5 the next, 6 and more the one after. For the rest, -1 says that
// graphic plus offset lies outside the item art.
int32_t CObj::GetArt() {
    if (UsesAmountArt()) {
        const int32_t step = amount <= 1 ? 0 : amount <= 5 ? 1 : 2;
        return kFirstItemArt + graphic + step;
    }
    const int32_t id = graphic + graphicOffset;
    if (id < 0 || id >= kFirstItemArt) return -1;
    return kFirstItemArt + id;
}

bool CObj::IsPile() { return (GetTileFlags() & TileFlags::Stackable) && !UsesAmountArt() && amount > 1; }

bool CObj::UsesAmountArt() { return graphic == Graphics::kAmountArtA || graphic == Graphics::kAmountArtB; }

void CObj::PlaceInWorld(int32_t x, int32_t y, int32_t z_) {
    // Linking an object that is already linked somewhere would tie two lists together. One that
    // lies in the world only moves (its windows stay open); one in a container or worn leaves
    // its holder first.
    WorldLists& l = g_lists;
    if (!notPlaced) {
        if (InWorldList(this))
            Unlink<CObj>(l.worldHead, &l.worldTail, this, &CObj::nextWorld, &CObj::prevWorld);
        else
            RemoveFromWorld();
    }
    // Appended at the tail, so a mere move also carries the object to the end of the world list.
    PushBack<CObj>(l.worldHead, l.worldTail, this, &CObj::nextWorld, &CObj::prevWorld);
    locX = int16_t(x);
    locY = int16_t(y);
    z = int16_t(z_);
    notPlaced = 0;
    AddToDrawList();

    // The animation table is keyed by the art itself, without the server's increment.
    if (!inAnimatedList && (TileData::ItemFlags(graphic) & TileFlags::Animated)) {
        PushFront<CObj>(l.animatedHead, nullptr, this, &CObj::nextAnimated, &CObj::prevAnimated);
        inAnimatedList = 1;
    }
    const uint32_t flags = GetTileFlags();
    // An object that only moved has not been through RemoveFromWorld and may still be on these
    // lists; testing the in-list flag keeps it from being linked twice.
    if (!inFoliageList && (flags & TileFlags::Foliage)) {
        PushFront<CObj>(l.foliageHead, &l.foliageTail, this, &CObj::nextFoliage, &CObj::prevFoliage);
        inFoliageList = 1;
    }
    if (!inLightList && ((flags & TileFlags::LightSource) || IsLightGraphic(graphic))) {
        PushFront<CObj>(l.lightHead, &l.lightTail, this, &CObj::nextLight, &CObj::prevLight);
        inLightList = 1;
        DrawManager::Scene().LightSourceAdded(this);
    }
    // The scene subtracts the personal light from the global level itself; here the views that
    // show it are only told to redraw.
    if (IsPlayer() && static_cast<CItemObj*>(this)->personalLight != 0) {
        ObjectWindows().RefreshRadar();
        ObjectWindows().InvalidateView();
    }
}

// The distance is taken per axis, so the area is a square around the map centre: with range 3, an
// object 3 cells off on both axes is inside, and one 4 off on either is not. A held or worn item
// is measured from its outermost holder, and a multi's extent widens the range.
bool CObj::IsInRange(int32_t range) {
    if (IsPlayer()) return true;
    int32_t x = locX, y = locY;
    if (IsDynamic()) {
        CItemObj* item = static_cast<CItemObj*>(this);
        if (item->multiComponents) range += item->multiComponents->extent;
        const Point at = item->Outermost()->RangePosition();
        x = at.x;
        y = at.y;
    }
    return std::abs(x - MapManager::CenterX()) <= range && std::abs(y - MapManager::CenterY()) <= range;
}

bool CObj::IsInReach() {
    if (!IsInRange(3)) return false;
    // Inside a container locX and locY are a position within that container, so the line of sight
    // has to start at the outermost holder.
    CObj* from = IsDynamic() ? static_cast<CItemObj*>(this)->Outermost() : this;
    return LineOfSight(from->locX, from->locY, from->z, MapManager::CenterX(), MapManager::CenterY(),
                       MapManager::CenterZ() + 12, TileFlags::Impassable) == 1;
}

// The walk starts at the parent, so a container is not inside itself. A cycle met before the
// container is found counts as not inside.
bool CObj::IsInside(const CContainerObj* container) const {
    if (!container) return false;
    const CItemObj* item = dynamic_cast<const CItemObj*>(this);
    if (!item) return false;
    const Walk w = WalkAncestors(item, [container](const CItemObj* a) { return a == container; });
    if (w == Walk::Cycle)
        MVReport::error("CObj::IsInside: the containers above serial 0x%08x form a cycle; walk ended.\n", item->serial);
    return w == Walk::Found;
}

const char* CObj::GetName() {
    const bool plural = (GetTileFlags() & TileFlags::Stackable) && amount > 1;
    return GetItemName(graphic + graphicOffset, plural);
}

bool CObj::IsFlesh() const { return IsFleshGraphic(graphic + graphicOffset); }
bool CObj::IsBlood() const { return IsBloodGraphic(graphic + graphicOffset); }

// Ignored for anyone but the player. While the player is not placed the level is stored without a
// redraw; PlaceInWorld asks for one later if the level is not 0.
void CObj::SetPersonalLight(int32_t level) {
    if (!IsPlayer()) return;
    CItemObj* self = static_cast<CItemObj*>(this);
    if (level != self->personalLight && !notPlaced) {
        ObjectWindows().RefreshRadar();
        ObjectWindows().InvalidateView();
    }
    self->personalLight = level;
}

// ---------------------------------------------------------------------------------------------
// CItemObj

CItemObj::CItemObj() {
    // Pool elements are linked when they are taken (NewDynamicObj).
    if (poolBuilding) return;
    // New items go to the head, so the newest of several with one serial comes first. OnLinked
    // stores a handle, which works because the CObj constructor has already taken the slot.
    PushFront<CItemObj>(g_lists.dynamicHead, &g_lists.dynamicTail, this, &CItemObj::nextDynamic,
                        &CItemObj::prevDynamic);
    WorldObjects::OnLinked(this);
}

CItemObj::~CItemObj() {
    // Windows that look their owner up from here on find nothing.
    ObjHandles::Release(handleIndex_);
    handleIndex_ = 0;
    // Has to run while the members are still alive, since it uses the parent, the links and the
    // window handles. It sets notPlaced, which makes ~CObj skip its own removal.
    if (!notPlaced) CItemObj::RemoveFromWorld();
    vendorText.clear();
    multiComponents.reset();
    window1.reset();
    window2.reset();
    stackWindow.reset();
    // No flag records membership of the dynamic list, so it is read from the links: a node without
    // a predecessor is linked only if it is the head. A pool element that was never taken fails
    // both tests.
    if (prevDynamic || g_lists.dynamicHead == this) {
        Unlink<CItemObj>(g_lists.dynamicHead, &g_lists.dynamicTail, this, &CItemObj::nextDynamic,
                         &CItemObj::prevDynamic);
        WorldObjects::OnUnlinked(this);
    }
}

// Detaches an item from wherever it is: worn, in a container or lying in the world. The redraw
// requests and the unlinking read the old parent, so they come before it is cleared; the window
// hooks for the container run afterwards, when the item is no longer in it.
void CItemObj::RemoveFromWorld() {
    CContainerObj* container = parent && parent->IsContainer() ? static_cast<CContainerObj*>(parent) : nullptr;
    if (parent && parent->IsMobile())
        parent->DirtyScreenRect();
    else if (!parent && inList)
        RemoveFromDrawList();
    UnlinkTileLists(this);

    CContainerObj* shopStock = nullptr;
    // Must be read before parent and notPlaced change below. With the parent already cleared, a
    // contained item would look like a world object and be unlinked from the wrong list.
    const bool wasInWorld = InWorldList(this);
    if (container) {
        if (container->IsCorpse()) container->DirtyScreenRect();
        if (IsEquipped()) {
            container->TakeOff(this);
        } else if (prevWorld || container->contents == this) {
            // The condition checks that the item really is linked in the contents: it has a
            // predecessor or is the head. The contents list keeps no tail.
            Unlink<CObj>(container->contents, nullptr, this, &CObj::nextWorld, &CObj::prevWorld);
        }
        if (container->graphic == Graphics::kShopStock) shopStock = container;
    } else if (!parent && personalLight != 0) {
        ObjectWindows().RefreshRadar();
        ObjectWindows().InvalidateView();
    }
    parent = nullptr;
    if (wasInWorld) Unlink<CObj>(g_lists.worldHead, &g_lists.worldTail, this, &CObj::nextWorld, &CObj::prevWorld);
    notPlaced = 1;

    if (container) {
        Size size;
        // Graphics 13700 to 13729 take their size from gumps 2331 to 2360 (13700 - 11369 = 2331);
        // the others use their item art. locX and locY still hold the position in the container,
        // so the rectangle covers the spot just left. With no art the size stays at its default.
        if (graphic >= 13700 && graphic <= 13729)
            size = GetGumpSize(graphic - 11369);
        else if (const int32_t art = GetArt(); art >= 0)
            size = SkipDrawHandler::size(::GetArt(art));
        ObjectWindows().ContainerAreaChanged(container, Rect::FromPointSize({locX, locY}, size));
    }
    if (shopStock) ObjectWindows().VendorItemChanged(shopStock, serial);
    // A bulletin-board line is a child of its board: closing it takes it off the board.
    CloseWindow(window1);
    CloseWindow(window2);
    CloseWindow(stackWindow);
}

bool CItemObj::IsEquipped() { return parent && parent->IsMobile() && static_cast<CContainerObj*>(parent)->Wears(this); }

// Bit 0x20 of the server flags overrides the weight. Otherwise weight 90 can be lifted and 91
// cannot, and an item without tile data cannot be lifted.
bool CItemObj::CanLift() {
    if (serverFlags & 0x20) return true;
    const TileDataItem* t = TileData::Item(graphic, graphicOffset);
    return t && t->weight <= 90;
}

Point CItemObj::GetScreenAnchor() {
    // Arithmetic shifts halve toward the left (and the top) for negative sums as well.
    return {(screenRect.left + screenRect.right) >> 1, (screenRect.top + screenRect.bottom) >> 1};
}

// Puts the item into the contents list at the place the container's kind asks for, then tells the
// open windows. A null container or one that would close a loop is reported, and the item stays
// where it was.
void CItemObj::AddToContainer(CContainerObj* container, int32_t x, int32_t y, int32_t z_) {
    if (!container) {
        MVReport::error("CItemObj::AddToContainer: no container for serial 0x%08x.\n", serial);
        return;
    }
    // A container put into itself or into its own contents would make the parent chain a loop.
    if (container == this || (IsContainer() && container->IsInside(static_cast<CContainerObj*>(this)))) {
        MVReport::error("CItemObj::AddToContainer: serial 0x%08x cannot go into 0x%08x, which it holds.\n", serial,
                        container->serial);
        return;
    }
    // The contents list is about to reuse nextWorld and prevWorld, so the old list must be left
    // first.
    if (!notPlaced) RemoveFromWorld();

    enum { kShop, kByY, kSpellbook, kHead } order = kHead;
    if (container->graphic == Graphics::kShopStock)
        order = kShop;
    else if (container->graphic == Graphics::kOrderedByY)
        order = kByY;
    else if (container->IsSpellbook())
        order = kSpellbook;

    CObj* before = nullptr;
    CObj* last = nullptr;
    if (order != kHead) {
        for (CObj* c = container->contents; c; c = c->nextWorld) {
            // Shop stock rises by x, the by-y container falls by y, and a spellbook rises by
            // amount. With shop items at x 1, 3 and 5, a new one at x 3 stops at the old 3 and
            // goes before it, so among equals the newest comes first.
            const bool stop = order == kShop ? c->locX >= x : order == kByY ? c->locY <= y : c->amount >= amount;
            if (stop) {
                before = c;
                break;
            }
            last = c;
        }
    } else {
        before = container->contents;
    }
    // A null before means the end of the list: the scan ran through and last is the tail, or the
    // list is empty and the item becomes its head. In both branches contents has to be updated
    // when there is no predecessor.
    if (before) {
        nextWorld = before;
        prevWorld = before->prevWorld;
        if (prevWorld)
            prevWorld->nextWorld = this;
        else
            container->contents = this;
        before->prevWorld = this;
    } else {
        prevWorld = last;
        nextWorld = nullptr;
        if (last)
            last->nextWorld = this;
        else
            container->contents = this;
    }

    parent = container;
    locX = int16_t(x);
    locY = int16_t(y);
    z = int16_t(z_);
    notPlaced = 0;

    ObjectWindowHooks& windows = ObjectWindows();
    // The links, parent and position are complete by now, so a hook may read the container's
    // contents. Vendor stock is reported whether or not the container's gump is open; the calls
    // below need the gump.
    if (order == kShop) windows.VendorItemChanged(container, serial);
    if (container->containerGump) {
        switch (order) {
            case kShop:
            case kByY:
                windows.ContainerItemEntered(container, this);
                break;
            case kSpellbook:
                windows.SpellbookChanged(container);
                break;
            case kHead:
                windows.SpellbookChanged(container);
                windows.ContainerItemEntered(container, this);
                windows.BulletinBoardItem(container, this);
                break;
        }
    }
    // A corpse's picture shows what it holds: rebuild it.
    if (container->IsCorpse() && !container->parent && container->inList) {
        container->RemoveFromDrawList();
        container->AddToDrawList();
    }
}

// Each visited ancestor overwrites outer, so the last one remains: for an item in a bag in a chest
// that is the chest, and for one without a parent the item itself. In a loop no ancestor is
// outermost, so the item itself is returned.
CItemObj* CItemObj::Outermost() {
    CItemObj* outer = this;
    const Walk w = WalkAncestors(this, [&outer](const CItemObj* a) {
        outer = const_cast<CItemObj*>(a);
        return false;
    });
    if (w == Walk::Cycle) {
        MVReport::error("CItemObj::Outermost: the containers above serial 0x%08x form a cycle; walk ended.\n", serial);
        return this;
    }
    return outer;
}

// ---------------------------------------------------------------------------------------------
// Containers, map items, corpses

CContainerObj::CContainerObj(uint32_t serial_, uint16_t graphic_, int8_t graphicOffset_) {
    serial = serial_;
    // Keeps the low 14 bits, so 0x4001 is stored as 0x0001.
    graphic = graphic_ & 0x3fff;
    graphicOffset = graphicOffset_;
}

// Runs the removal itself, ahead of ~CItemObj, which then finds notPlaced set and skips it. The
// contents must go in this body too, because each item's removal reaches back through its parent
// to this container's list.
CContainerObj::~CContainerObj() {
    ObjHandles::Release(handleIndex_);
    handleIndex_ = 0;
    if (!notPlaced) CItemObj::RemoveFromWorld();
    // Each component unlinks itself from the owner's list as it goes.
    while (bigMobComponents) {
        CBigMobComponent* c = bigMobComponents;
        c->Release();
        // Release is expected to change the head. If it did not, the loop would never end, so the
        // rest of the list is abandoned instead.
        if (bigMobComponents == c) {
            MVReport::error("CContainerObj::~CContainerObj: a component stayed in the list; list dropped.\n");
            bigMobComponents = nullptr;
        }
    }
    CloseWindow(containerGump);
    DeleteContents();
}

bool CContainerObj::IsSpellbook() { return graphic == Graphics::kSpellbookA || graphic == Graphics::kSpellbookB; }

// Reads the head anew each round, since removing an item rewrites the links. The check after the
// removal guarantees progress: an item still at the head is unlinked by hand before its release.
void CContainerObj::DeleteContents() {
    while (CObj* c = contents) {
        c->RemoveFromWorld();
        if (contents == c) {
            // Not one of ours (the static form leaves contents alone): take it off by hand.
            Unlink<CObj>(contents, nullptr, c, &CObj::nextWorld, &CObj::prevWorld);
            if (c->IsDynamic()) static_cast<CItemObj*>(c)->parent = nullptr;
            c->notPlaced = 1;
        }
        c->Release();
    }
}

CMapObj::CMapObj(uint32_t serial_, uint16_t graphic_, int8_t graphicOffset_) {
    serial = serial_;
    graphic = graphic_ & 0x3fff;
    graphicOffset = graphicOffset_;
}

CMapObj::~CMapObj() { CloseWindow(courseGump); }

// The result depends on the command: adding, inserting and deleting answer the new pin count,
// replacing answers the index or -1 when there is no such pin, clearing answers 0, and an unknown
// command answers its number less one. With 3 pins, inserting at 1 puts the pin after the first
// and returns 4; inserting at 9 is clamped to 3, the end. Deleting a pin that does not exist
// leaves the count unchanged.
int32_t CMapObj::EditPin(int32_t command, int32_t index, int32_t x, int32_t y) {
    const CoursePin pin{int16_t(x), int16_t(y)};
    const int32_t count = pinCount();
    switch (command) {
        case 1:
            pins.push_back(pin);
            return pinCount();
        case 2: {
            // After pin index - 1: at the head for 0, at the end past the last.
            const int32_t at = index < 0 ? 0 : index > count ? count : index;
            pins.insert(pins.begin() + at, pin);
            return pinCount();
        }
        case 3:
            if (index < 0 || index >= count) return -1;
            pins[size_t(index)] = pin;
            return index;
        case 4:
            if (index >= 0 && index < count) pins.erase(pins.begin() + index);
            return pinCount();
        case 5:
            pins.clear();
            return 0;
        default:
            return command - 1;
    }
}

CCorpse::CCorpse(uint32_t serial_, uint16_t graphic_) : CContainerObj(serial_, graphic_, 0) { direction = 0; }

bool CCorpse::SetLayerSerial(int32_t layer, uint32_t serial_) {
    if (layer < kFirstLayer || layer > kLastLayer) {
        MVReport::warning("CCorpse::SetLayerSerial: layer %d of corpse 0x%08x is outside %d..%d; skipped.\n", layer,
                          serial, kFirstLayer, kLastLayer);
        return false;
    }
    layerSerials[layer - kFirstLayer] = serial_;
    return true;
}

// A layer outside the range answers 0 without a report, unlike the setter, so callers may probe
// freely.
uint32_t CCorpse::LayerSerial(int32_t layer) const {
    return layer < kFirstLayer || layer > kLastLayer ? 0 : layerSerials[layer - kFirstLayer];
}

// ---------------------------------------------------------------------------------------------
// Names, body parts, multis

const char* GetItemName(int32_t graphic, bool plural) {
    char* out = g_nameBuffer;
    // The last byte is reserved for the terminator: at most 63 characters are written and a longer
    // name is cut off.
    const char* const end = g_nameBuffer + sizeof g_nameBuffer - 1;
    *out = 0;
    const TileDataItem* t = TileData::Item(graphic);
    if (!t) return g_nameBuffer;
    auto put = [&](const char* s, size_t n) {
        for (size_t i = 0; i < n && s[i] && out < end; ++i) *out++ = s[i];
    };
    if (!plural) {
        // ArticleThe also serves as the mask, so its bits cover those of the other two articles.
        // The plural form takes no article.
        switch (t->flags & TileFlags::ArticleThe) {
            case TileFlags::ArticleA:
                put("a ", 2);
                break;
            case TileFlags::ArticleAn:
                put("an ", 3);
                break;
            case TileFlags::ArticleThe:
                put("the ", 4);
                break;
            default:
                break;
        }
    }
    // name is NUL-terminated within its 21 bytes.
    const char* p = t->name;
    while (*p) {
        if (*p != '%') {
            put(p++, 1);
            continue;
        }
        // Text between percent signs holds the plural ending, then optionally a slash and the
        // singular one. "loa%ves/f%" gives "loaves" or "loaf"; "coin%s%" has no slash and gives
        // "coins" or "coin".
        const char* part = ++p;
        const char* close = std::strchr(part, '%');
        const size_t length = close ? size_t(close - part) : std::strlen(part);
        const char* slash = static_cast<const char*>(std::memchr(part, '/', length));
        if (plural)
            put(part, slash ? size_t(slash - part) : length);
        else if (slash)
            put(slash + 1, length - size_t(slash + 1 - part));
        // Without a closing percent sign the part runs to the end of the name, and p must stop on
        // the terminator rather than step past it.
        p = part + length + (close ? 1 : 0);
    }
    *out = 0;
    return g_nameBuffer;
}

bool IsFleshGraphic(int32_t g) {
    return g == 6941 || g == 6942 || (g >= 7389 && g <= 7408) || (g >= 7583 && g <= 7588) || (g >= 7597 && g <= 7602);
}

bool IsBloodGraphic(int32_t g) {
    struct Range {
        int32_t first, last;
    };
    static constexpr Range kBlood[] = {{3616, 3616}, {3618, 3619}, {4379, 4385}, {4622, 4630},
                                       {4650, 4656}, {4677, 4685}, {4702, 4705}, {4719, 4722},
                                       {4728, 4731}, {7367, 7388}, {7409, 7442}, {7570, 7582}};
    // Both ends of a range belong to it, so 3616 and 3618 match while 3617 does not.
    for (const Range& r : kBlood)
        if (g >= r.first && g <= r.last) return true;
    return false;
}

// A second call for the same object changes nothing. The membership survives RemoveFromWorld and
// ends in ~CObj.
void AddMultiComp(CObj* object) {
    if (!object) {
        MVReport::error("AddMultiComp: no object.\n");
        return;
    }
    if (object->inMultiList) return;
    PushFront<CObj>(g_lists.multiHead, &g_lists.multiTail, object, &CObj::nextMulti, &CObj::prevMulti);
    object->inMultiList = 1;
}

bool IsPlayerObject(const CObj* object) { return object && const_cast<CObj*>(object)->IsPlayer(); }

WorldLists& Lists() { return g_lists; }
// Null brings back the built-in default, so the pointer is never null and callers need no test.
// The hooks are not owned here and must outlive their use; the barks below follow the same rule.
void SetObjectWindowHooks(ObjectWindowHooks* hooks) { g_windows = hooks ? hooks : &g_noWindows; }
ObjectWindowHooks& ObjectWindows() { return *g_windows; }
void SetObjectBarks(ObjectBarks* barks) { g_barks = barks ? barks : &g_noBarks; }
ObjectBarks& Barks() { return *g_barks; }

namespace {

// The serial index of the dynamic-object list. An object is filed when it is looked up first
// after its link (its constructor sets the serial after the list took it), so links only queue
// it; unlinks take it out at once. Among objects of one serial the list's first is the one
// linked last (the list grows at its head).
enum IndexState : uint8_t { kNotIndexed = 0, kWaiting = 1, kFiled = 2 };
// A multimap, because several live objects may carry one serial. The queue holds handles instead
// of pointers, since an object may be destroyed before the next lookup files it.
struct SerialIndex {
    std::unordered_multimap<uint32_t, CItemObj*> filed;
    std::vector<ObjHandle> waiting;
    uint64_t nextOrder = 0;
};
SerialIndex& Index() {
    static SerialIndex index;
    return index;
}

// Searches under indexedSerial, the key used when filing, because serial may have changed since.
// Objects can share a key, so the pointer picks the right entry.
void Unfile(CItemObj* o) {
    auto [first, last] = Index().filed.equal_range(o->indexedSerial);
    for (auto it = first; it != last; ++it)
        if (it->second == o) {
            Index().filed.erase(it);
            break;
        }
}

void FileWaiting() {
    SerialIndex& index = Index();
    for (const ObjHandle& h : index.waiting) {
        CObj* c = h.get();
        if (!c || !c->IsDynamic()) continue;
        auto* o = static_cast<CItemObj*>(c);
        // Drops objects unlinked since they were queued. One queued twice is filed once: the first
        // entry sets kFiled and the second is skipped here.
        if (o->indexState != kWaiting) continue;
        o->indexedSerial = o->serial;
        o->indexState = kFiled;
        index.filed.emplace(o->serial, o);
    }
    index.waiting.clear();
}

// Plain walk over the dynamic list, used to check the index in debug builds.
[[maybe_unused]] CItemObj* WalkFind(uint32_t serial) {
    for (CItemObj* o = g_lists.dynamicHead; o; o = o->nextDynamic)
        if (o->serial == serial) return o;
    return nullptr;
}

}  // namespace

namespace WorldObjects {
void OnLinked(CItemObj* object) {
    object->linkOrder = ++Index().nextOrder;
    object->indexState = kWaiting;
    Index().waiting.push_back(object->handle());
}

// An object still waiting keeps its queue entry; the state set here makes FileWaiting pass over
// it.
void OnUnlinked(CItemObj* object) {
    if (object->indexState == kFiled) Unfile(object);
    object->indexState = kNotIndexed;
}

// Call this after changing the serial of a linked object, or lookups by the new serial will miss
// it. An object still waiting needs nothing, as its serial is read when it is filed.
void SerialChanged(CItemObj* object) {
    if (!object || object->indexState != kFiled) return;
    Unfile(object);
    object->indexedSerial = object->serial;
    Index().filed.emplace(object->serial, object);
}

// Files the queue first, so an object created just before the call is found. Among objects with
// the same serial the highest linkOrder wins, which is the one nearest the list's head.
CItemObj* FindDynamic(uint32_t serial) {
    FileWaiting();
    CItemObj* found = nullptr;
    // Collected first and filed again after the loop, because SerialChanged erases and inserts in
    // the very map being iterated and would invalidate the iterators.
    std::vector<CItemObj*> moved;
    auto [first, last] = Index().filed.equal_range(serial);
    for (auto it = first; it != last; ++it) {
        CItemObj* o = it->second;
        if (o->serial != serial)
            moved.push_back(o);  // changed in place without telling: filed again below
        else if (!found || o->linkOrder > found->linkOrder)
            found = o;
    }
    for (CItemObj* o : moved) SerialChanged(o);
#ifndef NDEBUG
    // Debug builds compare the index with the list and, if they differ, return the list's answer.
    if (CItemObj* walked = WalkFind(serial); walked != found) {
        MVReport::error("WorldObjects::FindDynamic: the serial index answers differently for 0x%08x.\n", serial);
        return walked;
    }
#endif
    return found;
}
}  // namespace WorldObjects

// ---------------------------------------------------------------------------------------------
// Overhead texts: the bark windows stand above this module and do the work.

GumpHandle CObj::AddBark(const char* text, uint16_t hue_, uint16_t font, CGump* parentGump, bool persistent) {
    return g_barks->AddBark(this, text, hue_, font, parentGump, persistent);
}

GumpHandle CObj::ReplaceBark(const char* text, uint16_t hue_, uint16_t font, CGump* parentGump) {
    ClearBarks();
    return AddBark(text, hue_, font, parentGump, false);
}

void CObj::TrimBarks() { g_barks->TrimBarks(this); }

void CObj::ClearBarks() { g_barks->ClearBarks(this); }

// The object's own list is emptied here as well, so it keeps no entries whatever the installed
// ObjectBarks does.
void CObj::DeleteAllBarks() {
    g_barks->DeleteAllBarks(this);
    barks.clear();
}
