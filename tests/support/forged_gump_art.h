// The forged gump art readable through the data cache for a whole test suite: a forged install,
// the file manager and the cache started over it, and all of it stopped again. Tests of the
// gump layer (mv_testsupport_core and mv_game).
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "support/forged_install.h"

namespace mvtest {

class ForgedGumpArt {
  public:
    explicit ForgedGumpArt(ForgedInstall::Access access = ForgedInstall::Access::ReadOnly)
        : install_(forge::Options{}, ForgedInstall::Contents::Everything, access) {
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
    }
    ~ForgedGumpArt() {
        CDHDCache::shutdown();
        FileManager::shutdown();
    }
    ForgedGumpArt(const ForgedGumpArt&) = delete;
    ForgedGumpArt& operator=(const ForgedGumpArt&) = delete;
    bool ok() const { return install_.ok(); }

  private:
    ForgedInstall install_;  // written before the constructor starts the cache over it
};

}  // namespace mvtest
