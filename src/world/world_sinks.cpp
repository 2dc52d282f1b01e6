#include "world/world_sinks.h"

#include "world/draw_item.h"
#include "world/draw_map.h"
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_manager.h"
#include "world/object_pools.h"
#include "world/preview_obj.h"
#include "world/tile_data.h"

namespace {

// The table must stand for the current centre before land is looked for or made in it: a slot
// that scrolled in still holds the land of the cell 64 away.
void RefreshTable() { DrawManager::refreshScrolledCells(); }

void ShiftMobileSteps(CMobile* m, int32_t dx, int32_t dy) {
    m->prevX = static_cast<int16_t>(m->prevX + dx);
    m->prevY = static_cast<int16_t>(m->prevY + dy);
    for (int32_t i = 0; i < m->stepCount && i < CMobile::kStepQueue; ++i) {
        m->stepQueue[i].x = static_cast<int16_t>(m->stepQueue[i].x + dx);
        m->stepQueue[i].y = static_cast<int16_t>(m->stepQueue[i].y + dy);
    }
}

}  // namespace

void WorldMapSink::ReleaseStaticsOutside(const MapManager::BlockArea& area) {
    RefreshTable();
    for (CObj* o = Lists().worldHead; o;) {
        CObj* next = o->nextWorld;
        if (!o->IsDynamic() && !o->IsMultiComponent() && !CPreviewObj::IsPreview(o) &&
            !area.Contains(o->locX >> 3, o->locY >> 3))
            CObjectManager::DeferRelease(o);
        o = next;
    }
}

void WorldMapSink::PlaceStatic(const MapManager::StaticObject& s) {
    CObj* o = NewStaticObj(s.graphic);
    o->amount = s.amount;
    o->hue = s.hue;
    if (TileData::ItemFlags(o->graphic) & TileFlags::LightSource) o->direction = s.lightId;
    o->PlaceInWorld(s.x, s.y, s.z);
}

bool WorldMapSink::HasLandTile(int32_t x, int32_t y) {
    RefreshTable();
    for (CDrawItem* d = DrawManager::getFirstInCell(x, y); d; d = d->nextDraw)
        if (d->IsLand() && d->locX == x && d->locY == y) return true;
    return false;
}

void WorldMapSink::PlaceLandTile(const MapManager::LandTile& t) {
    RefreshTable();
    CLandTile* tile = nullptr;
    if (t.stretched) {
        CStretchedLandTile* s = NewStretchedLandTile(t.id, t.x, t.y, t.corners);
        s->z = t.z;  // the corners' average, as the map computed it
        tile = s;
    } else {
        tile = NewLandTile(t.id, t.x, t.y, t.z);
    }
    tile->AddToDrawList();
}

void WorldMapSink::ShiftObjects(int32_t dx, int32_t dy) {
    // Components belong to their owner, which makes them again when it re-enters its list.
    std::vector<CDrawItem*> items;
    for (auto& row : DrawMapThingie::table)
        for (CDrawItem* head : row)
            for (CDrawItem* d = head; d; d = d->nextDraw)
                if (!d->IsBigMobComponent()) items.push_back(d);
    for (CDrawItem* d : items) {
        if (d->inList) d->RemoveFromDrawList();
        d->locX = static_cast<int16_t>(d->locX + dx);
        d->locY = static_cast<int16_t>(d->locY + dy);
        if (d->IsMobile()) ShiftMobileSteps(static_cast<CMobile*>(d), dx, dy);
        d->AddToDrawList();
    }
    // Components out of range are in no list but come back at their stored place.
    for (CObj* o = Lists().multiHead; o; o = o->nextMulti)
        if (o->notPlaced) {
            o->locX = static_cast<int16_t>(o->locX + dx);
            o->locY = static_cast<int16_t>(o->locY + dy);
        }
    InvalidateView();
}

void WorldMapSink::InvalidateView() { DrawManager::Scene().InvalidateView(); }

// The scene clears the game view's part of the back buffer when it draws the invalidated view.
void WorldMapSink::ClearGameView() { DrawManager::Scene().InvalidateView(); }

bool WorldMapSink::ObjectFlagsAt(int32_t x, int32_t y, int32_t z, uint32_t* flags) {
    CObj* o = GetObjectAt(x, y, z);
    if (!o) return false;
    *flags = o->GetTileFlags();
    return true;
}

int32_t WorldComponentSink::CreateComponent(uint16_t graphic) {
    CObj* o = NewStaticObj(graphic);
    o->SetMultiComponent();
    AddMultiComp(o);
    if (free_.empty() && slots_.size() >= 64 && (slots_.size() & (slots_.size() - 1)) == 0) {
        // Slots of components the world reset released itself (a kept list) are found here.
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!slots_[i].get()) free_.push_back(static_cast<int32_t>(i));
    }
    int32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        slots_[id] = o->handle();
    } else {
        id = static_cast<int32_t>(slots_.size());
        slots_.push_back(o->handle());
    }
    return id;
}

CObj* WorldComponentSink::Component(int32_t object) const {
    if (object < 0 || static_cast<size_t>(object) >= slots_.size()) return nullptr;
    return slots_[object].get();
}

void WorldComponentSink::PlaceComponent(int32_t object, int32_t x, int32_t y, int32_t z) {
    CObj* o = Component(object);
    if (!o) return;
    if (!o->notPlaced) o->RemoveFromWorld();
    o->PlaceInWorld(x, y, z);
}

void WorldComponentSink::ReleaseComponent(int32_t object) {
    CObj* o = Component(object);
    if (!o) return;  // released with the world; the sweep above finds the slot
    CObjectManager::DeferRelease(o);
    slots_[object].reset();
    free_.push_back(object);
}

int32_t WorldPreviewSink::GetTopZAt(int32_t x, int32_t y) { return ::GetTopZAt(x, y); }

void WorldPreviewSink::AddPreviewObject(uint16_t graphic, uint16_t hue, int32_t x, int32_t y, int32_t z) {
    new CPreviewObj(graphic, hue, x, y, z);  // owned by the preview-object list
}

void WorldPreviewSink::DeletePreviewObjects() { CPreviewObj::DeleteAll(); }

void WorldMobileHooks::ReleaseObject(CObj* object) {
    if (object) CObjectManager::DeferRelease(object);
}

namespace WorldSinks {
WorldMapSink* Map() {
    static WorldMapSink sink;
    return &sink;
}
WorldComponentSink* Components() {
    static WorldComponentSink sink;
    return &sink;
}
WorldPreviewSink* Preview() {
    static WorldPreviewSink sink;
    return &sink;
}
WorldMobileHooks* Mobiles() {
    static WorldMobileHooks hooks;
    return &hooks;
}
}  // namespace WorldSinks
