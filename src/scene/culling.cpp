// PLACEHOLDER bodies
#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/obj.h"

bool CLandTile::IsCulled() { return !inList; }
bool CObj::IsCulled() { return !inList; }
bool CMobile::IsCulled() { return !inList; }
