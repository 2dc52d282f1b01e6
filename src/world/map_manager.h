// The map manager: the view centre (the player's cell), the land of the 37 x 37 cells and the
// statics of the 6 x 6 blocks around it, the wrap of the world's surface (5120 x 4096; x from
// 5120 up is a separate area that does not wrap), underground mode, corner heights, tile
// distance and line of sight.
//
// Land tiles and static objects become draw items of the scene; this module decides what they
// are and hands them to a MapWorldSink, which the world objects' code implements and installs
// once. The statics read are kept here per loaded block, so that they can be checked and looked
// up without the scene.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace MapManager {

constexpr int32_t kSurfaceWidth = 5120, kSurfaceHeight = 4096;  // the wrapping part
constexpr int32_t kMapWidth = 6144, kMapHeight = 4096;
constexpr int32_t kBlockColumns = kMapWidth / 8, kBlockRows = kMapHeight / 8;  // 768 x 512
constexpr int32_t kSurfaceBlockColumns = kSurfaceWidth / 8;  // 640
constexpr int32_t kViewRadius = 18;  // cells each way of the centre
constexpr int32_t kAreaBlocks = 6;  // statics blocks each way of the loaded area
constexpr int32_t kLoadedSlots = kAreaBlocks * kAreaBlocks;
constexpr int32_t kNoArea = -9999;
constexpr uint16_t kOutsideLandId = 0x8001;  // the land id of a cell outside the map
constexpr uint16_t kVoidLandId = 580;  // the land of the separate area's outside
constexpr int32_t kUndergroundMargin = 16;

// A static object as the statics file gives it, placed on the map.
struct StaticObject {
    uint16_t graphic = 0;  // after art substitution; 0x4000 and above became 1
    uint16_t amount = 0;  // first 16 bits of the tile data's 4-byte field
    uint16_t hue = 0;  // the record's hue
    uint8_t lightId = 0;  // the tile data quality for light sources, else 0
    int32_t x = 0, y = 0;
    int8_t z = 0;
};

// A land tile: flat at z = corner 0, or stretched over its four corners at their average.
struct LandTile {
    uint16_t id = 0;  // after translation; the tile-data record is id & 0x7fff
    int32_t x = 0, y = 0;  // unwrapped: the cell of the view
    int8_t z = 0;
    bool stretched = false;
    int8_t corners[4] = {};  // (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1)
};

struct BlockArea {
    int32_t blockX = kNoArea, blockY = kNoArea;  // the first of kAreaBlocks x kAreaBlocks
    bool Contains(int32_t bx, int32_t by) const {
        return bx >= blockX && bx < blockX + kAreaBlocks && by >= blockY && by < blockY + kAreaBlocks;
    }
};

// Where land tiles and statics become world objects (the scene's cell lists).
class MapWorldSink {
  public:
    virtual ~MapWorldSink() = default;
    // Release every world object that is neither serial-bearing nor a multi component and whose
    // block (x >> 3, y >> 3) lies outside `area`.
    virtual void ReleaseStaticsOutside(const BlockArea& area) = 0;
    virtual void PlaceStatic(const StaticObject& object) = 0;
    // True when the cell's draw list holds a land tile at exactly (x, y).
    virtual bool HasLandTile(int32_t x, int32_t y) = 0;
    virtual void PlaceLandTile(const LandTile& tile) = 0;
    // Add (dx, dy) to every draw item of the draw map and re-enter each in its list.
    virtual void ShiftObjects(int32_t dx, int32_t dy) = 0;
    // The view must be drawn again; ClearGameView also clears the game view's back buffer.
    virtual void InvalidateView() {}
    virtual void ClearGameView() {}
    // The tile-data flags of the last placed object at (x, y) whose span z .. z + height holds
    // z; false when there is none. The default answers from the loaded statics.
    virtual bool ObjectFlagsAt(int32_t x, int32_t y, int32_t z, uint32_t* flags);
};

// The 7-byte static records of block (bx, by): a record outside its block or a partial one at
// the end is logged and skipped. Returns the statics kept.
size_t ParseStatics(int32_t blockX, int32_t blockY, const uint8_t* data, uint64_t size, std::vector<StaticObject>* out);

// Installed once at start-up; null means no world objects (the statics are still kept here).
void SetWorldSink(MapWorldSink* sink);
// The object test of line of sight: through the sink, or the loaded statics without one.
bool ObjectFlagsAt(int32_t x, int32_t y, int32_t z, uint32_t* flags);

void startup();
void Reset();  // at login: no loaded area, all slots free, map id -1

// Messages 0x1B, 0x20, 0x76 and the player's position; x -1 keeps the centre.
void SetCenter(int32_t x, int32_t y, int32_t z, int32_t mapId);
// The map area that messages 0x1B and 0x76 announce, turned into block bounds when the map id
// changes.
void SetMapArea(int32_t x, int32_t y, int32_t width, int32_t height);
// After a step of the player: wraps the surface and shifts every draw item.
void MoveCenter(int32_t dx, int32_t dy, int32_t z);
void UpdateLand();
void LoadStatics();
void ShiftObjects(int32_t dx, int32_t dy);
// The player is placed: SetCenter and MoveCenter update the land only then.
void SetPlayerPlaced(bool placed);

// The four corner heights of a cell (corner cells wrap modulo 6144 and 4096); all 0 outside.
void GetCornerZ(int32_t x, int32_t y, int8_t corners[4]);
// The cell's land id after translation; kOutsideLandId outside the map.
uint16_t GetLandTile(int32_t x, int32_t y);
// The land tile the view builds at (x, y): wrapped on the surface (CreateLandTile), or in the
// separate area (CreateDungeonLandTile).
LandTile CreateLandTile(int32_t x, int32_t y);
LandTile CreateDungeonLandTile(int32_t x, int32_t y);

int32_t CenterX();
int32_t CenterY();
int32_t CenterZ();
int32_t MapId();
bool IsUnderground();
int32_t CutLevel();
BlockArea LoadedArea();
struct MapBlockBounds {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
MapBlockBounds MapBounds();
// The block numbers in the 36 slots (-1 free) and the statics read for a block in a slot.
std::vector<int32_t> LoadedBlocks();
const std::vector<StaticObject>* LoadedStatics(int32_t blockNumber);
// The last loaded static at (x, y) whose span z .. z + height holds z, or null.
const StaticObject* GetStaticAt(int32_t x, int32_t y, int32_t z);

// A cell of map file 0 as it stands (no wrap): its land id and height; outside the map (or in a
// block the file lacks) kOutsideLandId at 0. The radar reads every cell of its picture this way.
struct LandCell {
    uint16_t id = kOutsideLandId;
    int8_t z = 0;
};
LandCell ReadLandCell(int32_t x, int32_t y);
// Reads cells as ReadLandCell does and keeps the last block's bytes from one read to the next:
// for a run of reads with no other use of the data cache between them (the radar's picture,
// row by row, looked a block up for each of its cells).
class LandCellReader {
  public:
    LandCell read(int32_t x, int32_t y);

  private:
    int64_t block_ = -1;
    const uint8_t* bytes_ = nullptr;
};
// The statics of block (bx, by) from the statics file, whether loaded or not (the radar's view is
// wider than the loaded area); false (out cleared) outside the map or for a block without statics.
bool ReadBlockStatics(int32_t bx, int32_t by, std::vector<StaticObject>& out);

}  // namespace MapManager

// Tile distance: 9999 when exactly one position is in the separate area (x 5120 or more); on the
// surface (the first position's x below 5120) the shorter way round counts.
int32_t GetTileDistance(int32_t ax, int32_t ay, int32_t bx, int32_t by);
int32_t GetTileDistanceXY(int32_t ax, int32_t ay, int32_t x, int32_t y);
// 1 when no object on the straight way (ends excluded) has any of the mask's tile-data flags.
int LineOfSight(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY, int32_t toZ, uint32_t mask);
