// PLACEHOLDER bodies: the land tiles' list half is being built.
#include "world/land_tile.h"

void CLandTile::Setup(uint16_t id, int32_t x, int32_t y, int32_t z_) {
    landId = id;
    locX = int16_t(x), locY = int16_t(y), z = int16_t(z_);
}
void CStretchedLandTile::Setup(uint16_t id, int32_t x, int32_t y, const int8_t c[4]) {
    CLandTile::Setup(id, x, y, c[0]);
    for (int i = 0; i < 4; ++i) corners[i] = c[i];
}
int32_t CStretchedLandTile::GetTopZ() { return z; }
int32_t CStretchedLandTile::GetLowZ() { return z; }
int32_t CStretchedLandTile::GetZAtDir(int32_t) { return z; }
