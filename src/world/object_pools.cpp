// PLACEHOLDER bodies: the pools are being built.
#include "world/object_pools.h"

#include "world/land_tile.h"
#include "world/obj.h"

CObj* NewStaticObj(uint16_t graphic) {
    CObj* o = new CObj;
    o->graphic = graphic & 0x3fff;
    return o;
}
CItemObj* NewDynamicObj(uint32_t serial, uint16_t graphic, int8_t graphicOffset) {
    CItemObj* o = new CItemObj;
    o->serial = serial;
    o->graphic = graphic & 0x3fff;
    o->graphicOffset = graphicOffset;
    return o;
}
CLandTile* NewLandTile(uint16_t graphic, int32_t x, int32_t y, int32_t z) {
    CLandTile* t = new CLandTile;
    t->Setup(graphic, x, y, z);
    return t;
}
CStretchedLandTile* NewStretchedLandTile(uint16_t graphic, int32_t x, int32_t y, const int8_t corners[4]) {
    CStretchedLandTile* t = new CStretchedLandTile;
    t->Setup(graphic, x, y, corners);
    return t;
}
namespace ObjectPools {
PoolCounts Statics() { return {}; }
PoolCounts Dynamics() { return {}; }
PoolCounts LandTiles() { return {}; }
PoolCounts StretchedLandTiles() { return {}; }
void ReturnStatic(CObj* object) { delete object; }
void ReturnDynamic(CItemObj* object) { delete object; }
void ReturnLandTile(CLandTile* tile) { delete tile; }
void ReturnStretchedLandTile(CStretchedLandTile* tile) { delete tile; }
}  // namespace ObjectPools
