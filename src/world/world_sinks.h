// The world objects behind the modules that decide what the world holds without owning it: the
// map manager's land tiles and statics (MapWorldSink), the multis' component objects
// (MultiComponentSink) and the placement preview's objects (PreviewSink). Each is installed once
// at start-up; all of them make and release draw items of the cell lists.
#pragma once
#include <cstdint>
#include <vector>

#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/obj_handle.h"

class WorldMapSink : public MapManager::MapWorldSink {
  public:
    void ReleaseStaticsOutside(const MapManager::BlockArea& area) override;
    void PlaceStatic(const MapManager::StaticObject& object) override;
    bool HasLandTile(int32_t x, int32_t y) override;
    void PlaceLandTile(const MapManager::LandTile& tile) override;
    void ShiftObjects(int32_t dx, int32_t dy) override;
    void InvalidateView() override;
    void ClearGameView() override;
    bool ObjectFlagsAt(int32_t x, int32_t y, int32_t z, uint32_t* flags) override;
};

// Component objects are static objects marked as multi components; the multi code holds them by
// a slot number of this table, each slot a checked handle.
class WorldComponentSink : public MultiComponentSink {
  public:
    int32_t CreateComponent(uint16_t graphic) override;
    void PlaceComponent(int32_t object, int32_t x, int32_t y, int32_t z) override;
    void ReleaseComponent(int32_t object) override;
    CObj* Component(int32_t object) const;

  private:
    std::vector<ObjHandle> slots_;
    std::vector<int32_t> free_;
};

// A mobile released at the end of its death goes through the object manager, which defers the
// release while one of its lists is being walked.
class WorldMobileHooks : public MobileHooks {
  public:
    void ReleaseObject(CObj* object) override;
};

class WorldPreviewSink : public PreviewSink {
  public:
    int32_t GetTopZAt(int32_t x, int32_t y) override;
    void AddPreviewObject(uint16_t graphic, uint16_t hue, int32_t x, int32_t y, int32_t z) override;
    void DeletePreviewObjects() override;
};

namespace WorldSinks {
// The program's sinks (one each, living until exit).
WorldMapSink* Map();
WorldComponentSink* Components();
WorldPreviewSink* Preview();
WorldMobileHooks* Mobiles();
}  // namespace WorldSinks
