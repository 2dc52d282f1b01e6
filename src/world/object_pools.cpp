#include "world/object_pools.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/app/memory_manager.h"
#include "core/app/mv_report.h"
#include "world/intrusive_list.h"
#include "world/land_tile.h"
#include "world/mdari_vunager.h"
#include "world/obj.h"
#include "world/tile_data.h"

namespace {

constexpr int32_t kStaticBlock = 512, kDynamicBlock = 64, kLandBlock = 128;

// One pool: the free list runs through a link field that a free object does not otherwise use
// (Link::get/set). The blocks' address ranges are kept sorted so that Release can tell a pool
// element from an object that was made with plain new (multi components, previews, tests): those
// are deleted instead of being pushed on the free list.
template <class T, class Link>
struct Pool {
    T* freeHead = nullptr;
    PoolCounts counts;
    std::vector<std::pair<uintptr_t, uintptr_t>> blocks;

    bool Owns(const T* o) const {
        const uintptr_t a = reinterpret_cast<uintptr_t>(o);
        auto it = std::upper_bound(blocks.begin(), blocks.end(), a,
                                   [](uintptr_t v, const std::pair<uintptr_t, uintptr_t>& b) { return v < b.first; });
        return it != blocks.begin() && a < std::prev(it)->second;
    }

    void Push(T* o) {
        Link::set(o, freeHead);
        freeHead = o;
    }

    // Pops the free list, or builds a new block of n elements and hands out its first one.
    T* Take(int32_t n, bool checkElements) {
        T* o = freeHead;
        if (o) {
            freeHead = Link::get(o);
            Link::set(o, nullptr);
        } else {
            CObj::poolBuilding = true;
            T* block = new T[size_t(n)];
            CObj::poolBuilding = false;
            counts.allocated += n;
            const std::pair<uintptr_t, uintptr_t> range{reinterpret_cast<uintptr_t>(block),
                                                        reinterpret_cast<uintptr_t>(block + n)};
            blocks.insert(std::upper_bound(blocks.begin(), blocks.end(), range), range);
            for (int32_t i = n - 1; i >= 1; --i) {
                if (checkElements && !MemoryManager::validateRawPointer(&block[i], block[i].valid, __FILE__, __LINE__))
                    MVReport::error(
                        "NewStaticObj: either pointer '&(p[i])' is not valid, or the data it points to is not "
                        "valid. the program may crash!\n");
                Push(&block[i]);
            }
            o = &block[0];
        }
        ++counts.inUse;
        return o;
    }

    void Return(T* o) {
        --counts.inUse;
        Push(o);
    }
};

struct WorldLink {
    static CObj* get(CObj* o) { return o->nextWorld; }
    static void set(CObj* o, CObj* next) { o->nextWorld = next; }
};
struct DynamicLink {
    static CItemObj* get(CItemObj* o) { return o->nextDynamic; }
    static void set(CItemObj* o, CItemObj* next) { o->nextDynamic = next; }
};
template <class T>
struct DrawLink {
    static T* get(T* o) { return static_cast<T*>(o->nextDraw); }
    static void set(T* o, T* next) { o->nextDraw = next; }
};

// The pools live to the end of the process, blocks included: nothing runs their destructors at
// exit, when the lists and handle slots they would unlink from may be gone already.
auto& StaticPool() {
    static auto* pool = new Pool<CObj, WorldLink>;
    return *pool;
}
auto& DynamicPool() {
    static auto* pool = new Pool<CItemObj, DynamicLink>;
    return *pool;
}
auto& LandPool() {
    static auto* pool = new Pool<CLandTile, DrawLink<CLandTile>>;
    return *pool;
}
auto& StretchedPool() {
    static auto* pool = new Pool<CStretchedLandTile, DrawLink<CStretchedLandTile>>;
    return *pool;
}

void ResetDrawItem(CDrawItem* d) {
    d->valid = MemoryManager::VALID_OBJECT_BIT_PATTERN;
    d->screenRect = {};
    d->nextDraw = nullptr;
    d->prevDraw = nullptr;
    d->inList = 0;
    d->locX = -1;
    d->locY = -1;
    d->z = 0;
    d->columnKey = 0;
    d->rowKey = 0;
    d->drawKey = 0;
    d->listRow = -1;
    d->listColumn = -1;
}

// The constructor's values: a taken object starts as a new one would, with a new handle slot.
void ResetObj(CObj* o) {
    ResetDrawItem(o);
    o->graphic = 0;
    o->graphicOffset = 0;
    o->amount = 0;
    o->hue = 0;
    o->nextWorld = o->prevWorld = nullptr;
    o->nextLight = o->prevLight = nullptr;
    o->nextAnimated = o->prevAnimated = nullptr;
    o->nextFoliage = o->prevFoliage = nullptr;
    o->nextMulti = o->prevMulti = nullptr;
    o->barks.clear();
    o->notPlaced = 1;
    o->inLightList = 0;
    o->inAnimatedList = 0;
    o->inFoliageList = 0;
    o->inMultiList = 0;
    o->direction = 0;
    o->foliageHidden = 0;
    o->multiFlags = 0;
    o->handleIndex_ = ObjHandles::Acquire(o);
}

void UnlinkMulti(CObj* o) {
    if (!o->inMultiList) return;
    WorldLists& l = Lists();
    IntrusiveList::Unlink<CObj>(l.multiHead, &l.multiTail, o, &CObj::nextMulti, &CObj::prevMulti);
    o->inMultiList = 0;
}

void UnlinkDynamic(CItemObj* o) {
    WorldLists& l = Lists();
    if (!o->prevDynamic && l.dynamicHead != o) return;
    IntrusiveList::Unlink<CItemObj>(l.dynamicHead, &l.dynamicTail, o, &CItemObj::nextDynamic, &CItemObj::prevDynamic);
    WorldObjects::OnUnlinked(o);
}

}  // namespace

CObj* NewStaticObj(uint16_t graphic) {
    // The map module substitutes the art of the variant in force before it asks for the object.
    CObj* o = StaticPool().Take(kStaticBlock, true);
    ResetObj(o);
    o->graphic = graphic & 0x3fff;
    if (const TileDataItem* t = TileData::Item(o->graphic)) {
        o->amount = static_cast<uint16_t>(t->extra & 0xffff);
        o->hue = t->value2;
    }
    return o;
}

CItemObj* NewDynamicObj(uint32_t serial, uint16_t graphic, int8_t graphicOffset) {
    CItemObj* o = DynamicPool().Take(kDynamicBlock, false);
    ResetObj(o);
    o->serial = serial;
    o->parent = nullptr;
    o->window1.reset();
    o->window2.reset();
    o->stackWindow.reset();
    o->multiComponents.reset();
    o->serverFlags = 0;
    o->layer = 0;
    o->personalLight = 0;
    o->vendorText.clear();
    o->vendorPrice = 0;
    o->graphicOffset = graphicOffset;
    o->graphic = graphic & 0x3fff;
    WorldLists& l = Lists();
    IntrusiveList::PushFront<CItemObj>(l.dynamicHead, &l.dynamicTail, o, &CItemObj::nextDynamic,
                                       &CItemObj::prevDynamic);
    WorldObjects::OnLinked(o);
    return o;
}

CLandTile* NewLandTile(uint16_t graphic, int32_t x, int32_t y, int32_t z) {
    CLandTile* t = LandPool().Take(kLandBlock, false);
    ResetDrawItem(t);
    t->Setup(graphic, x, y, z);
    return t;
}

CStretchedLandTile* NewStretchedLandTile(uint16_t graphic, int32_t x, int32_t y, const int8_t corners[4]) {
    CStretchedLandTile* t = StretchedPool().Take(kLandBlock, false);
    ResetDrawItem(t);
    t->Setup(graphic, x, y, corners);
    return t;
}

// ---- the pooled classes' Release ----

void CObj::Release() {
    if (!StaticPool().Owns(this)) {
        delete this;
        return;
    }
    // A taken object always holds a slot: none means it is on the free list already.
    if (!handleIndex_) {
        MVReport::error("CObj::Release: object %p is released twice; ignored.\n", static_cast<void*>(this));
        return;
    }
    ObjHandles::Release(handleIndex_);
    handleIndex_ = 0;
    if (!notPlaced) RemoveFromWorld();
    if (inList) RemoveFromDrawList();
    DeleteAllBarks();
    UnlinkMulti(this);
    ObjectPools::ReturnStatic(this);
}

void CItemObj::Release() {
    if (!DynamicPool().Owns(this)) {
        delete this;
        return;
    }
    if (!handleIndex_) {
        MVReport::error("CItemObj::Release: serial 0x%08x is released twice; ignored.\n", serial);
        return;
    }
    // Windows that show the item find no owner from here on.
    ObjHandles::Release(handleIndex_);
    handleIndex_ = 0;
    vendorText.clear();
    multiComponents.reset();
    if (!notPlaced) RemoveFromWorld();
    if (inList) RemoveFromDrawList();
    UnlinkDynamic(this);
    DeleteAllBarks();
    UnlinkMulti(this);
    window1.reset();
    window2.reset();
    stackWindow.reset();
    ObjectPools::ReturnDynamic(this);
}

void CLandTile::Release() {
    if (!LandPool().Owns(this)) {
        delete this;
        return;
    }
    if (inList) RemoveFromDrawList();
    ObjectPools::ReturnLandTile(this);
}

void CStretchedLandTile::Release() {
    if (!StretchedPool().Owns(this)) {
        delete this;
        return;
    }
    if (inList) RemoveFromDrawList();
    ObjectPools::ReturnStretchedLandTile(this);
}

namespace ObjectPools {
PoolCounts Statics() { return StaticPool().counts; }
PoolCounts Dynamics() { return DynamicPool().counts; }
PoolCounts LandTiles() { return LandPool().counts; }
PoolCounts StretchedLandTiles() { return StretchedPool().counts; }
void ReturnStatic(CObj* object) { StaticPool().Return(object); }
void ReturnDynamic(CItemObj* object) { DynamicPool().Return(object); }
void ReturnLandTile(CLandTile* tile) { LandPool().Return(tile); }
void ReturnStretchedLandTile(CStretchedLandTile* tile) { StretchedPool().Return(tile); }
}  // namespace ObjectPools
