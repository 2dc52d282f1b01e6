// The pools of the four most numerous draw items: static objects (blocks of 512), serial-bearing
// items (64) and the two land-tile kinds (128 each). Blocks are never returned while the program
// runs; released objects wait on a free list for reuse.
#pragma once
#include <cstdint>

class CObj;
class CItemObj;
class CLandTile;
class CStretchedLandTile;
struct LandCell;

// A static CObj of the (substituted) graphic; amount and hue from its tile data.
CObj* NewStaticObj(uint16_t graphic);
// A CItemObj linked at the head of the dynamic-object list.
CItemObj* NewDynamicObj(uint32_t serial, uint16_t graphic, int8_t graphicOffset);
CLandTile* NewLandTile(uint16_t graphic, int32_t x, int32_t y, int32_t z);
CStretchedLandTile* NewStretchedLandTile(uint16_t graphic, int32_t x, int32_t y, const int8_t corners[4]);

struct PoolCounts {
    int32_t inUse = 0;
    int32_t allocated = 0;
};
namespace ObjectPools {
PoolCounts Statics();
PoolCounts Dynamics();
PoolCounts LandTiles();
PoolCounts StretchedLandTiles();
// Give an object back (the classes' Release calls these).
void ReturnStatic(CObj* object);
void ReturnDynamic(CItemObj* object);
void ReturnLandTile(CLandTile* tile);
void ReturnStretchedLandTile(CStretchedLandTile* tile);
}  // namespace ObjectPools
