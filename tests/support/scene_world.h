// The scene over a forged install's world for the scope of a test: the world's sinks installed,
// the draw order built and the cell lists empty; at the end every object, the player and the
// placement preview's objects go and the sinks come out again. Declare it after the ForgedWorld
// whose files it reads, so that the files outlive it.
#pragma once
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mdari_vunager.h"
#include "world/mobile.h"
#include "world/multi_preview.h"
#include "world/object_manager.h"
#include "world/world_sinks.h"

namespace mvtest {

class SceneWorld {
  public:
    SceneWorld() {
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        MapManager::SetWorldSink(WorldSinks::Map());
        MdariVunager::SetComponentSink(WorldSinks::Components());
        CMultiPreview::instance()->SetSink(WorldSinks::Preview());
    }
    ~SceneWorld() {
        CMultiPreview::instance()->DeletePreviewObjects();
        CMultiPreview::destroy();
        CObjectManager::DeleteAllObjects();
        delete pPlayerObject;
        pPlayerObject = nullptr;
        MapManager::SetPlayerPlaced(false);
        MdariVunager::SetComponentSink(nullptr);
        DrawManager::clearMap();
    }
    SceneWorld(const SceneWorld&) = delete;
    SceneWorld& operator=(const SceneWorld&) = delete;
};

}  // namespace mvtest
