// The world's data files of a forged install for the scope of a test: the file manager, the
// data-file cache (with the patch data) and the tile data are started over the forge's files and
// shut down again at the end. Tests of the world data (mv_testsupport_core and mv_game).
#pragma once
#include <gtest/gtest.h>

#include <optional>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "support/forged_install.h"
#include "world/map_manager.h"
#include "world/tile_data.h"

namespace mvtest {

class ForgedWorld {
  public:
    explicit ForgedWorld(ForgedInstall::Access access = ForgedInstall::Access::ReadOnly) {
        install_.emplace(forge::Options{}, ForgedInstall::Contents::Everything, access);
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        g_settings.UseVerData = true;
        FileManager::shutdown();
        FileManager::startup();
        CObjectManager::LoadTileData();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
        MapManager::startup();
    }
    ~ForgedWorld() {
        MapManager::SetWorldSink(nullptr);
        MapManager::Reset();
        CDHDCache::shutdown();
        TileData::Clear();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    ForgedWorld(const ForgedWorld&) = delete;
    ForgedWorld& operator=(const ForgedWorld&) = delete;

    bool ok() const { return install_->ok(); }
    const ForgedInstall& install() const { return *install_; }

  private:
    std::optional<ForgedInstall> install_;
};

}  // namespace mvtest
