// A forged install for a benchmark that draws windows: the file manager, the data cache, the
// 8-bit and unicode fonts and the gump manager started over it (gump arts of the benchmark's own
// appended first), all stopped again at the end of the scope. Each run makes its own, so that no
// state of it outlives its benchmark.
#pragma once
#include <string>
#include <vector>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/unicode_font.h"
#include "demo/demo_support.h"
#include "forge/data_files.h"
#include "gumps/gump_manager.h"

namespace bench {

class StartedInstall {
  public:
    explicit StartedInstall(const char* prefix, const std::vector<forge::IndexedItem>& gumpArts = {})
        : folder_(prefix) {
        if (!folder_.ready()) return;
        std::string error;
        if (!gumpArts.empty() && !forge::AppendGumpArtItems(folder_.dir(), "", gumpArts, &error)) return;
        g_settings = Settings{};
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::Init();
        FontManager::startup();
        UnicodeLoadFonts();
        CGumpManager::startup();
        ready_ = true;
    }
    ~StartedInstall() {
        if (ready_) {
            CGumpManager::DeleteAllGumps();
            CGumpManager::FlushClosedGumps();
            CGumpManager::shutdown();
            UnicodeResetForTest();
            FontManager::shutdown();
            CDHDCache::shutdown();
            FileManager::shutdown();
        }
        g_settings = Settings{};
    }
    StartedInstall(const StartedInstall&) = delete;
    StartedInstall& operator=(const StartedInstall&) = delete;
    bool ready() const { return ready_; }

  private:
    demo::ForgedFolder folder_;
    bool ready_ = false;
};

}  // namespace bench
