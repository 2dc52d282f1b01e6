// Item tile-data records set for the scope (flags, layer, animation id); the tables are cleared
// after. Tests of mv_game.
#pragma once
#include <vector>

#include "core/files/byte_reader.h"
#include "world/tile_data.h"

namespace mvtest {

class ScopedTileItems {
  public:
    ScopedTileItems() { TileData::Clear(); }
    ~ScopedTileItems() { TileData::Clear(); }
    ScopedTileItems(const ScopedTileItems&) = delete;
    ScopedTileItems& operator=(const ScopedTileItems&) = delete;

    void Set(uint16_t graphic, uint32_t flags, uint8_t layer, uint16_t animId, uint8_t height = 0) {
        ByteWriter w;
        w.u32le(flags);
        w.u8(1);
        w.u8(layer);
        w.u32le(0);
        w.u16le(0);
        w.u16le(0);
        w.u16le(animId);
        w.u8(height);
        for (int i = 0; i < 20; ++i) w.u8(0);
        std::vector<uint8_t> bytes = w.take();
        ByteReader r(bytes.data(), bytes.size());
        TileData::PatchItem(graphic, r);
    }
};

}  // namespace mvtest
