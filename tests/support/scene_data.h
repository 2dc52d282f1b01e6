// Small data sets of the ground for the scope of a test: land art, textures and land tile data
// laid into the data cache from memory (no install folder), and a scene target over a canvas
// with canary borders. Tests of mv_game (the scene).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/graphic_manager.h"
#include "forge/data_files.h"
#include "scene/view_buffer.h"
#include "support/canvas.h"
#include "support/forged_install.h"
#include "world/draw_item.h"
#include "world/tile_data.h"

namespace mvtest {

// Land art whose pixel i (0..1011) is first + i: every pixel tells where it was read from.
inline std::vector<uint8_t> NumberedLandArt(uint16_t first) {
    ByteWriter w;
    for (uint32_t i = 0; i < 1012; ++i) w.u16le(static_cast<uint16_t>(first + i));
    return w.take();
}

// An s x s texture of 5-5-5 texels, each given by texel(u, v).
template <typename F>
std::vector<uint8_t> TextureBytes(int32_t s, F texel) {
    ByteWriter w;
    for (int32_t v = 0; v < s; ++v)
        for (int32_t u = 0; u < s; ++u) w.u16le(static_cast<uint16_t>(texel(u, v)));
    return w.take();
}

struct ItemTile {
    uint32_t flags = 0;
    uint8_t quality = 0;
    uint8_t height = 0;
};

// Tile data with the given texture per land id and the given item records (others zero).
inline std::vector<uint8_t> SceneTileData(const std::map<int32_t, uint16_t>& textures,
                                          const std::map<int32_t, ItemTile>& items) {
    ByteWriter w;
    for (int32_t i = 0; i < TileData::kRecords; ++i) {
        if (i % TileData::kGroupRecords == 0) w.u32le(0);
        auto it = textures.find(i);
        w.u32le(0);
        w.u16le(it == textures.end() ? 0 : it->second);
        w.fixedString("land", 20);
    }
    for (int32_t i = 0; i < TileData::kRecords; ++i) {
        if (i % TileData::kGroupRecords == 0) w.u32le(0);
        auto it = items.find(i);
        const ItemTile t = it == items.end() ? ItemTile{} : it->second;
        w.u32le(t.flags);
        w.u8(0);
        w.u8(t.quality);
        w.u32le(0);
        w.u16le(0);
        w.u16le(0);
        w.u16le(0);
        w.u8(t.height);
        w.fixedString("item", 20);
    }
    return w.take();
}

// The data cache over art and textures in memory, with tile data, (the file manager over an install folder that
// holds only the registry); the grey table built.
class ScopedSceneData {
  public:
    ScopedSceneData(const std::vector<forge::IndexedItem>& art, const std::vector<forge::IndexedItem>& textures,
                    const std::map<int32_t, uint16_t>& landTextures = {}, const std::map<int32_t, ItemTile>& items = {})
        : install_(forge::Options{}, ForgedInstall::Contents::RegistryOnly) {
        forge::BuildIndexed(forge::kArtRecords, art, artIndex_, artData_);
        forge::BuildIndexed(forge::kTextureRecords, textures, texIndex_, texData_);
        CDHDCache::MemoryInstall install;
        for (int i = 0; i < DataFile::Count; ++i) install.files[i] = {nullptr, 0, true};
        install.files[DataFile::ArtIdx] = {artIndex_.data(), artIndex_.size(), true};
        install.files[DataFile::Art] = {artData_.data(), artData_.size(), true};
        install.files[DataFile::TexIdx] = {texIndex_.data(), texIndex_.size(), true};
        install.files[DataFile::TexMaps] = {texData_.data(), texData_.size(), true};
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        FileManager::shutdown();
        FileManager::startup();
        CDHDCache::startup();
        CDHDCache::InitInMemory(install);
        const std::vector<uint8_t> tiles = SceneTileData(landTextures, items);
        TileData::LoadBytes(tiles.data(), tiles.size());
        GraphicManager::startup();
    }
    ~ScopedSceneData() {
        CDHDCache::shutdown();
        TileData::Clear();
        FileManager::shutdown();
        g_settings = Settings{};
    }
    ScopedSceneData(const ScopedSceneData&) = delete;
    ScopedSceneData& operator=(const ScopedSceneData&) = delete;

  private:
    ForgedInstall install_;
    std::vector<uint8_t> artIndex_, artData_, texIndex_, texData_;
};

// The scene target of the scope: the whole canvas is view rectangle [origin, origin + size),
// the view corner `corner`; the previous target and view corner come back at the end.
class ScopedSceneTarget {
  public:
    ScopedSceneTarget(Canvas& canvas, Point origin = {}, Point corner = {})
        : previous_(SceneView::CurrentTarget()), previousCorner_(DrawManager::ViewCorner()) {
        SceneTarget t;
        t.surface = canvas.surface();
        t.origin = origin;
        t.corner = corner;
        SceneView::SetCurrentTarget(t);
        DrawManager::SetViewCorner(corner);
    }
    ~ScopedSceneTarget() {
        SceneView::SetCurrentTarget(previous_);
        DrawManager::SetViewCorner(previousCorner_);
    }
    ScopedSceneTarget(const ScopedSceneTarget&) = delete;
    ScopedSceneTarget& operator=(const ScopedSceneTarget&) = delete;

  private:
    SceneTarget previous_;
    Point previousCorner_;
};

}  // namespace mvtest
