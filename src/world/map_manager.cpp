#include "world/map_manager.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "core/app/mv_report.h"
#include "core/files/byte_reader.h"
#include "core/files/dhd_cache.h"
#include "world/draw_item.h"
#include "world/tile_data.h"

namespace MapManager {
namespace {

constexpr uint32_t kStaticRecordSize = 7;
constexpr uint32_t kCellSize = 3;  // tile id (16) and height (8)
constexpr uint32_t kBlockHeader = 4;

// A loaded block: its number in the file, and where it lies in the view's coordinates, which a
// wrap of the surface shifts together with its objects (block x 639 becomes -1). Slots are kept
// and freed by the view position, the same rule by which their objects are released; by the
// file number alone a block shifted across the seam would be freed while its objects stay, and
// read again (twice in the world) on the way back.
struct Slot {
    int32_t block = -1;
    int32_t viewX = 0, viewY = 0;
    std::vector<StaticObject> statics;
};

struct State {
    int32_t x = 0, y = 0, z = 0;
    BlockArea area;
    std::array<Slot, kLoadedSlots> slots;
    int32_t mapId = -1;
    int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    MapBlockBounds bounds;
    bool underground = false;
    int32_t cutLevel = 0;
    bool playerPlaced = false;
    // The centre around which every cell of the 37 x 37 area was last found holding its land:
    // a step then needs only the cells that came into the area. Dropped by whatever may change
    // the land in the table other than a step (a new centre, a shift, a reset).
    bool landComplete = false;
    int32_t landX = 0, landY = 0;
};
State g_state;
MapWorldSink* g_sink = nullptr;

bool InMap(int32_t x, int32_t y) { return x >= 0 && x < kMapWidth && y >= 0 && y < kMapHeight; }

// The art variant in force maps every id to itself.
uint16_t LandTileTranslate(uint16_t id) { return id; }
uint16_t StaticArtSubstitute(uint16_t graphic) { return graphic; }

struct Cell {
    uint16_t id = kOutsideLandId;
    int8_t z = 0;
};

// A cell of the map file; outside the map (or in a block the file lacks) the outside id at 0.
Cell ReadCell(int32_t x, int32_t y) {
    if (!InMap(x, y)) return {};
    const uint32_t block = static_cast<uint32_t>(x >> 3) * kBlockRows + static_cast<uint32_t>(y >> 3);
    const uint8_t* p = CDHDCache::ReadIndexEntry(DataFile::Map0, block);
    if (!p) return {};
    ByteReader r(p, DataFile::kMapBlockSize);
    r.seek(kBlockHeader + static_cast<uint64_t>((y & 7) * 8 + (x & 7)) * kCellSize);
    Cell c;
    c.id = LandTileTranslate(r.u16le());
    c.z = r.s8();
    return c;
}

int32_t Wrap(int32_t v, int32_t size) {
    if (v < 0) return v + size;
    if (v >= size) return v - size;
    return v;
}

void Invalidate() {
    if (g_sink) g_sink->InvalidateView();
}

// The rule shared by both land builders: flat when the land has no texture, or when it and the
// 4 x 4 cells around it all lie at one height; else stretched over its corners.
LandTile BuildLand(int32_t viewX, int32_t viewY, int32_t cellX, int32_t cellY, uint16_t id) {
    LandTile t;
    t.id = id;
    t.x = viewX;
    t.y = viewY;
    GetCornerZ(cellX, cellY, t.corners);
    const TileDataLand* land = TileData::Land(id & 0x7fff);
    bool flat = !land || land->texture == 0;
    if (!flat && t.corners[0] == t.corners[1] && t.corners[0] == t.corners[2] && t.corners[0] == t.corners[3]) {
        flat = true;
        for (int32_t ny = cellY - 1; ny <= cellY + 2 && flat; ++ny)
            for (int32_t nx = cellX - 1; nx <= cellX + 2; ++nx) {
                if (!InMap(nx, ny)) goto done;  // a neighbour off the map ends the test
                if (ReadCell(nx, ny).z != t.corners[0]) {
                    flat = false;
                    break;
                }
            }
    }
done:
    t.stretched = !flat;
    t.z = flat ? t.corners[0]
               : static_cast<int8_t>((int32_t(t.corners[0]) + t.corners[1] + t.corners[2] + t.corners[3]) >> 2);
    return t;
}

bool InSlots(int32_t bx, int32_t by) {
    for (const Slot& s : g_state.slots)
        if (s.block >= 0 && s.viewX == bx && s.viewY == by) return true;
    return false;
}

void LoadBlock(int32_t bx, int32_t by) {
    const int32_t block = bx * kBlockRows + by;
    Slot* slot = nullptr;
    for (Slot& s : g_state.slots)
        if (s.block < 0) {
            slot = &s;
            break;
        }
    if (!slot) {
        MVReport::error("MapManager::LoadStatics: no free slot for block %d; skipped.\n", block);
        return;
    }
    slot->block = block;
    slot->viewX = bx;
    slot->viewY = by;
    slot->statics.clear();
    uint32_t length = 0;
    const uint8_t* p =
        CDHDCache::GetCacheItem(DataFile::StaIdx0, DataFile::Statics0, static_cast<uint32_t>(block), &length, nullptr);
    if (!p) return;
    // The cache's bytes live until the next call into it: read them all before placing anything.
    ParseStatics(bx, by, p, length, &slot->statics);
    if (g_sink)
        for (const StaticObject& o : slot->statics) g_sink->PlaceStatic(o);
}

}  // namespace

LandCell ReadLandCell(int32_t x, int32_t y) {
    const Cell c = ReadCell(x, y);
    return {c.id, c.z};
}

LandCell LandCellReader::read(int32_t x, int32_t y) {
    if (!InMap(x, y)) return {};
    const int64_t block = int64_t(x >> 3) * kBlockRows + (y >> 3);
    if (block != block_) {
        block_ = block;
        bytes_ = CDHDCache::ReadIndexEntry(DataFile::Map0, static_cast<uint32_t>(block));
    }
    if (!bytes_) return {};
    const uint8_t* p = bytes_ + kBlockHeader + static_cast<uint32_t>((y & 7) * 8 + (x & 7)) * kCellSize;
    return {LandTileTranslate(static_cast<uint16_t>(p[0] | p[1] << 8)), static_cast<int8_t>(p[2])};
}

bool ReadBlockStatics(int32_t bx, int32_t by, std::vector<StaticObject>& out) {
    out.clear();
    if (bx < 0 || by < 0 || bx >= kBlockColumns || by >= kBlockRows) return false;
    uint32_t length = 0;
    const uint8_t* p = CDHDCache::GetCacheItem(DataFile::StaIdx0, DataFile::Statics0,
                                               static_cast<uint32_t>(bx * kBlockRows + by), &length, nullptr);
    if (!p) return false;
    ParseStatics(bx, by, p, length, &out);
    return true;
}

size_t ParseStatics(int32_t bx, int32_t by, const uint8_t* data, uint64_t length, std::vector<StaticObject>* out) {
    out->clear();
    const int32_t block = bx * kBlockRows + by;
    if (length % kStaticRecordSize)
        MVReport::warning("MapManager::LoadStatics: block %d ends in a partial record (%u bytes); skipped.\n", block,
                          static_cast<unsigned>(length % kStaticRecordSize));
    ByteReader r(data, static_cast<size_t>(length));
    out->reserve(length / kStaticRecordSize);
    while (r.remaining() >= kStaticRecordSize) {
        uint16_t graphic = r.u16le();
        const uint8_t x = r.u8(), y = r.u8();
        const int8_t z = r.s8();
        const uint16_t hue = r.u16le();
        if (x > 7 || y > 7) {
            MVReport::warning("MapManager::LoadStatics: block %d has a static at (%u, %u) outside it; skipped.\n",
                              block, x, y);
            continue;
        }
        if (graphic >= 0x4000) graphic = 1;
        StaticObject o;
        o.graphic = static_cast<uint16_t>(StaticArtSubstitute(graphic) & 0x3fff);
        if (const TileDataItem* t = TileData::Item(o.graphic)) {
            o.amount = static_cast<uint16_t>(t->extra & 0xffff);
            if (t->flags & TileFlags::LightSource) o.lightId = t->quality;
        }
        o.hue = hue;
        o.x = bx * 8 + x;
        o.y = by * 8 + y;
        o.z = z;
        out->push_back(o);
    }
    return out->size();
}

bool MapWorldSink::ObjectFlagsAt(int32_t x, int32_t y, int32_t z, uint32_t* flags) {
    const StaticObject* o = GetStaticAt(x, y, z);
    if (!o) return false;
    *flags = TileData::ItemFlags(o->graphic);
    return true;
}

void SetWorldSink(MapWorldSink* sink) {
    g_sink = sink;
    g_state.landComplete = false;
}

bool ObjectFlagsAt(int32_t x, int32_t y, int32_t z, uint32_t* flags) {
    if (g_sink) return g_sink->ObjectFlagsAt(x, y, z, flags);
    const StaticObject* o = GetStaticAt(x, y, z);
    if (!o) return false;
    *flags = TileData::ItemFlags(o->graphic);
    return true;
}

void startup() {
    MVReport::outputText("MapManager::startup: begin.\n");
    g_state = State{};
}

void Reset() {
    g_state.landComplete = false;
    g_state.area = BlockArea{};
    for (Slot& s : g_state.slots) s = Slot{};
    g_state.mapId = -1;
}

void SetPlayerPlaced(bool placed) {
    g_state.playerPlaced = placed;
    g_state.landComplete = false;
}

void SetMapArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    g_state.areaX = x;
    g_state.areaY = y;
    g_state.areaWidth = width;
    g_state.areaHeight = height;
}

void SetCenter(int32_t x, int32_t y, int32_t z, int32_t mapId) {
    Invalidate();
    g_state.landComplete = false;  // the server's position: every cell is looked at again
    if (x != -1) {
        g_state.x = x;
        g_state.y = y;
        g_state.z = z;
    }
    if (mapId != g_state.mapId) {
        g_state.mapId = mapId;
        const State& s = g_state;
        g_state.bounds = {s.areaX >> 3, s.areaY >> 3, (s.areaX + s.areaWidth) >> 3, (s.areaY + s.areaHeight) >> 3};
    }
    if (g_state.playerPlaced && x != -1) {
        UpdateLand();
        DrawManager::Scene().ViewCentreReset();
        DrawManager::Scene().UpdateRoofClip();  // the player stands somewhere new
    }
}

void MoveCenter(int32_t dx, int32_t dy, int32_t z) {
    const bool surface = g_state.x < kSurfaceWidth;
    int32_t x = g_state.x + dx, y = g_state.y + dy;
    if (surface) {
        if (x > kSurfaceWidth - 1) {
            x -= kSurfaceWidth;
            ShiftObjects(-kSurfaceWidth, 0);
        } else if (x < 0) {
            x += kSurfaceWidth;
            ShiftObjects(kSurfaceWidth, 0);
        }
        if (y > kSurfaceHeight - 1) {
            y -= kSurfaceHeight;
            ShiftObjects(0, -kSurfaceHeight);
        } else if (y < 0) {
            y += kSurfaceHeight;
            ShiftObjects(0, kSurfaceHeight);
        }
    }
    g_state.x = x;
    g_state.y = y;
    g_state.z = z;
    // Unfollowed moves let the table drop land anywhere: the next update looks at every cell.
    if (!g_state.playerPlaced) g_state.landComplete = false;
    if (g_state.playerPlaced) {
        UpdateLand();
        DrawManager::Scene().UpdateRoofClip();  // a step ends where the centre moved
    }
}

void ShiftObjects(int32_t dx, int32_t dy) {
    Invalidate();
    g_state.landComplete = false;
    // The statics kept here move with their draw items, so that lookups stay in view coordinates.
    for (Slot& s : g_state.slots) {
        s.viewX += dx / 8;
        s.viewY += dy / 8;
        for (StaticObject& o : s.statics) {
            o.x = static_cast<int16_t>(o.x + dx);
            o.y = static_cast<int16_t>(o.y + dy);
        }
    }
    if (g_sink) g_sink->ShiftObjects(dx, dy);
}

void LoadStatics() {
    const BlockArea area{(g_state.x - kViewRadius) >> 3, (g_state.y - kViewRadius) >> 3};
    if (area.blockX == g_state.area.blockX && area.blockY == g_state.area.blockY) return;
    if (g_sink) g_sink->ReleaseStaticsOutside(area);
    for (Slot& s : g_state.slots)
        if (s.block >= 0 && !area.Contains(s.viewX, s.viewY)) s = Slot{};
    // Statics do not wrap. On the surface the columns from 640 up belong to the separate area and
    // would land on the wrapped edge of the view, so only the surface's own blocks load there.
    const int32_t columns = g_state.x < kSurfaceWidth ? kSurfaceBlockColumns : kBlockColumns;
    for (int32_t by = area.blockY; by < area.blockY + kAreaBlocks; ++by) {
        if (by < 0 || by >= kBlockRows) continue;
        for (int32_t bx = area.blockX; bx < area.blockX + kAreaBlocks; ++bx) {
            if (bx < 0 || bx >= columns) continue;
            if (!InSlots(bx, by)) LoadBlock(bx, by);
        }
    }
    g_state.area = area;
}

namespace {

// Places the land of (x, y) when its cell holds none; false when it still holds none after.
bool EnsureLand(int32_t x, int32_t y, bool surface) {
    if (g_sink->HasLandTile(x, y)) return true;
    g_sink->PlaceLandTile(surface ? CreateLandTile(x, y) : CreateDungeonLandTile(x, y));
    return g_sink->HasLandTile(x, y);
}

}  // namespace

void UpdateLand() {
    LoadStatics();
    const bool surface = g_state.x < kSurfaceWidth;
    if (g_sink) {
        const int32_t left = g_state.x - kViewRadius, right = g_state.x + kViewRadius;
        const int32_t top = g_state.y - kViewRadius, bottom = g_state.y + kViewRadius;
        const int64_t dx = int64_t{g_state.x} - g_state.landX, dy = int64_t{g_state.y} - g_state.landY;
        const bool incremental =
            g_state.landComplete && std::llabs(dx) <= 2 * kViewRadius && std::llabs(dy) <= 2 * kViewRadius;
        // The cells the last complete area held need no look: only those outside it do.
        const int32_t oldLeft = g_state.landX - kViewRadius, oldRight = g_state.landX + kViewRadius;
        const int32_t oldTop = g_state.landY - kViewRadius, oldBottom = g_state.landY + kViewRadius;
        bool complete = true;
        for (int32_t y = top; y <= bottom; ++y) {
            const bool rowKept = incremental && y >= oldTop && y <= oldBottom;
            for (int32_t x = left; x <= right; ++x) {
                if (rowKept && x >= oldLeft && x <= oldRight) {
                    x = oldRight;  // skip the kept run of this row
                    continue;
                }
                if (!EnsureLand(x, y, surface)) complete = false;
            }
        }
        g_state.landComplete = complete;
        g_state.landX = g_state.x;
        g_state.landY = g_state.y;
    }

    // The overview follows the centre: its picture is built around the new cell.
    DrawManager::Scene().RefreshRadar();

    const LandTile centre =
        surface ? CreateLandTile(g_state.x, g_state.y) : CreateDungeonLandTile(g_state.x, g_state.y);
    const int32_t level = g_state.z + kUndergroundMargin;
    if (level < centre.z) {
        if (!g_state.underground) {
            if (g_sink) g_sink->ClearGameView();
            g_state.underground = true;
            g_state.cutLevel = level;
            Invalidate();
        } else if (level != g_state.cutLevel) {
            g_state.cutLevel = level;
            Invalidate();
        }
    } else if (g_state.underground) {
        g_state.underground = false;
        Invalidate();
    }
}

void GetCornerZ(int32_t x, int32_t y, int8_t corners[4]) {
    for (int i = 0; i < 4; ++i) corners[i] = 0;
    if (!InMap(x, y)) return;
    const int32_t x1 = (x + 1) % kMapWidth, y1 = (y + 1) % kMapHeight;
    corners[0] = ReadCell(x, y).z;
    corners[1] = ReadCell(x1, y).z;
    corners[2] = ReadCell(x1, y1).z;
    corners[3] = ReadCell(x, y1).z;
}

uint16_t GetLandTile(int32_t x, int32_t y) { return ReadCell(x, y).id; }

LandTile CreateLandTile(int32_t x, int32_t y) {
    const int32_t wx = Wrap(x, kSurfaceWidth), wy = Wrap(y, kSurfaceHeight);
    return BuildLand(x, y, wx, wy, GetLandTile(wx, wy));
}

LandTile CreateDungeonLandTile(int32_t x, int32_t y) {
    const bool inside = x >= kSurfaceWidth && x < kMapWidth && y >= 0 && y < kMapHeight;
    return BuildLand(x, y, x, y, inside ? GetLandTile(x, y) : kVoidLandId);
}

int32_t CenterX() { return g_state.x; }
int32_t CenterY() { return g_state.y; }
int32_t CenterZ() { return g_state.z; }
int32_t MapId() { return g_state.mapId; }
bool IsUnderground() { return g_state.underground; }
int32_t CutLevel() { return g_state.cutLevel; }
BlockArea LoadedArea() { return g_state.area; }
MapBlockBounds MapBounds() { return g_state.bounds; }

std::vector<int32_t> LoadedBlocks() {
    std::vector<int32_t> v;
    for (const Slot& s : g_state.slots) v.push_back(s.block);
    return v;
}

const std::vector<StaticObject>* LoadedStatics(int32_t blockNumber) {
    if (blockNumber < 0) return nullptr;
    for (const Slot& s : g_state.slots)
        if (s.block == blockNumber) return &s.statics;
    return nullptr;
}

const StaticObject* GetStaticAt(int32_t x, int32_t y, int32_t z) {
    const StaticObject* found = nullptr;
    for (const Slot& s : g_state.slots)
        for (const StaticObject& o : s.statics) {
            if (o.x != x || o.y != y) continue;
            const TileDataItem* t = TileData::Item(o.graphic);
            const int32_t height = t ? t->height : 0;
            if (z >= o.z && z < o.z + height) found = &o;
        }
    return found;
}

}  // namespace MapManager

int32_t GetTileDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const bool aSurface = ax < MapManager::kSurfaceWidth, bSurface = bx < MapManager::kSurfaceWidth;
    if (aSurface != bSurface) return 9999;
    int64_t dx = std::abs(int64_t(ax) - bx), dy = std::abs(int64_t(ay) - by);
    if (aSurface) {
        // The way round the other side; its length is never negative, even for a position that
        // lies a little past the edge (a wrapped announcement).
        dx = std::min(dx, std::abs(MapManager::kSurfaceWidth - dx));
        dy = std::min(dy, std::abs(MapManager::kSurfaceHeight - dy));
    }
    return static_cast<int32_t>(std::max(dx, dy));
}

int32_t GetTileDistanceXY(int32_t ax, int32_t ay, int32_t x, int32_t y) { return GetTileDistance(ax, ay, x, y); }

int LineOfSight(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY, int32_t toZ, uint32_t mask) {
    if (fromX == toX && fromY == toY) return 1;
    const int64_t dx = int64_t(toX) - fromX, dy = int64_t(toY) - fromY, dz = int64_t(toZ) - fromZ;
    const int64_t n = std::max(std::abs(dx), std::abs(dy));
    const int64_t sx = dx * 65536 / n, sy = dy * 65536 / n, sz = dz * 65536 / n;
    int64_t px = int64_t(fromX) * 65536, py = int64_t(fromY) * 65536, pz = int64_t(fromZ) * 65536;
    for (int64_t i = 1; i < n; ++i) {
        px += sx;
        py += sy;
        pz += sz;
        uint32_t flags = 0;
        if (MapManager::ObjectFlagsAt(static_cast<int32_t>(px >> 16), static_cast<int32_t>(py >> 16),
                                      static_cast<int32_t>(pz >> 16), &flags) &&
            (flags & mask))
            return 0;
    }
    return 1;
}
