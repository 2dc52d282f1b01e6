// What src/app installs for the world to reach the modules above it (the scene's painter, the
// window manager's half of the object windows, the texts over objects, the mouse), for the targets
// that drive world objects, so that they reach what the program reaches. A target that installs
// the item windows' own object windows does so after this.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "dialogs/text/object_barks.h"
#include "forge/forge.h"
#include "fuzz_install.h"
#include "gumps/gump_manager.h"
#include "gumps/object_window_gumps.h"
#include "input/world_mouse.h"
#include "scene/item_painter.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/tile_data.h"

namespace fuzzing {
inline void InstallWorldInterfaces() {
    static ObjectWindowGumps windows;
    SceneView::InstallItemPainter();
    SetObjectWindowHooks(&windows);
    InstallObjectBarks();
    MouseManager::InstallWorldMouse();
}

// A forged install in a temporary folder of its own ("mv-fuzz-STEM-N"), the settings of a fuzz run
// (disk caching, the version file) and the world's managers started on it: files, tile data,
// caches, map, draw order and the window manager. Returns the folder; the caller removes it.
inline std::string StartForgedWorld(const char* stem) {
    std::string root = (std::filesystem::temp_directory_path() /
                        ("mv-fuzz-" + std::string(stem) + "-" + std::to_string(std::random_device{}())))
                           .string();
    if (!fuzzing::WriteInstall(root)) std::abort();
    ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
    g_settings = Settings{};
    g_settings.HdUsage = 1;
    g_settings.UseVerData = true;
    FileManager::startup();
    CObjectManager::LoadTileData();
    CDHDCache::startup();
    CDHDCache::Init();
    LoadVersionFile();
    MapManager::startup();
    DrawManager::buildDrawOrder();
    DrawManager::clearMap();
    CGumpManager::startup();
    return root;
}
}  // namespace fuzzing
