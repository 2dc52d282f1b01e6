// A cell writer for the walk's unit fixtures: tile-data records with the flags and heights a case
// needs, and land tiles, statics and mobiles placed straight into the scene's cell lists. Every
// placed item is taken out and released when the writer goes, and the tile data is emptied.
#pragma once
#include <cstdint>
#include <vector>

#include "core/files/byte_reader.h"
#include "world/draw_item.h"
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/object_pools.h"
#include "world/tile_data.h"

namespace walkfix {

// Item graphics and land ids of the fixture's tile data.
constexpr uint16_t kFloor = 100;  // surface, height 0
constexpr uint16_t kWall = 101;  // impassable, height 20
constexpr uint16_t kBridge = 102;  // bridge and surface, height 10 (top z + 5)
constexpr uint16_t kStairsEast = 103;  // bridge and surface, rising east (0x40000000), height 10
constexpr uint16_t kGhostWall = 104;  // impassable, ghost-passable (0x20000000), height 20
constexpr uint16_t kGhostGraphic = 1682;  // impassable, height 20: ghosts walk through it
constexpr uint16_t kLand = 3, kWater = 5;  // passable land; impassable land

class CellWriter {
  public:
    CellWriter() {
        TileData::Clear();
        Item(kFloor, TileFlags::Surface, 0);
        Item(kWall, TileFlags::Impassable, 20);
        Item(kBridge, TileFlags::Bridge | TileFlags::Surface, 10);
        Item(kStairsEast, TileFlags::Bridge | TileFlags::Surface | TileFlags::StairBack, 10);
        Item(kGhostWall, TileFlags::Impassable | TileFlags::GhostPassable, 20);
        Item(kGhostGraphic, TileFlags::Impassable, 20);
        Land(kWater, TileFlags::Impassable);
    }
    ~CellWriter() {
        Clear();
        TileData::Clear();
    }
    CellWriter(const CellWriter&) = delete;
    CellWriter& operator=(const CellWriter&) = delete;

    static void Item(uint16_t graphic, uint32_t flags, uint8_t height) {
        uint8_t r[TileData::kItemRecordSize] = {};
        for (int i = 0; i < 4; ++i) r[i] = uint8_t(flags >> (8 * i));
        r[16] = height;  // after flags 4, weight, quality, extra 4, value1 2, value2 2, animation 2
        ByteReader bytes(r, sizeof r);
        TileData::PatchItem(graphic, bytes);
    }
    static void Land(uint16_t id, uint32_t flags) {
        uint8_t r[TileData::kLandRecordSize] = {};
        for (int i = 0; i < 4; ++i) r[i] = uint8_t(flags >> (8 * i));
        ByteReader bytes(r, sizeof r);
        TileData::PatchLand(id, bytes);
    }

    CLandTile* Flat(int32_t x, int32_t y, int32_t z, uint16_t id = kLand) {
        CLandTile* t = NewLandTile(id, x, y, z);
        return Keep(t);
    }
    CStretchedLandTile* Slope(int32_t x, int32_t y, int8_t c0, int8_t c1, int8_t c2, int8_t c3, uint16_t id = kLand) {
        const int8_t c[4] = {c0, c1, c2, c3};
        return Keep(NewStretchedLandTile(id, x, y, c));
    }
    CObj* Static(uint16_t graphic, int32_t x, int32_t y, int32_t z) {
        CObj* o = NewStaticObj(graphic);
        o->locX = int16_t(x), o->locY = int16_t(y), o->z = int16_t(z);
        return Keep(o);
    }
    // A row of flat land from (x0, y0) to (x1, y1) inclusive.
    void Ground(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t z = 0) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x) Flat(x, y, z);
    }
    void Clear() {
        for (CDrawItem* item : items_) {
            if (item->inList) item->RemoveFromDrawList();
            item->Release();
        }
        items_.clear();
    }

  private:
    template <class T>
    T* Keep(T* item) {
        item->AddToDrawList();
        items_.push_back(item);
        return item;
    }
    std::vector<CDrawItem*> items_;
};

}  // namespace walkfix
