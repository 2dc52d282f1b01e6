// The list half of the land tiles: position, corners and keys. Release (the pools) and the
// rectangle and drawing (world/scene_painter.cpp, forwarding to the scene) live with their owners.
#include "world/land_tile.h"

void CLandTile::Setup(uint16_t id, int32_t x, int32_t y, int32_t z_) {
    landId = id;
    locX = int16_t(x), locY = int16_t(y), z = int16_t(z_);
    SetListKeys();
}

void CStretchedLandTile::Setup(uint16_t id, int32_t x, int32_t y, const int8_t c[4]) {
    for (int i = 0; i < 4; ++i) corners[i] = c[i];
    // The tile stands at the average of its corners (arithmetic shift, as the map makes it);
    // the keys come from the surface height below.
    CLandTile::Setup(id, x, y, (int32_t(c[0]) + c[1] + c[2] + c[3]) >> 2);
}

// The walk surface over the four corners c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1),
// c3 (x, y + 1): the centre lies on the diagonal that bends least.
int32_t CStretchedLandTile::GetTopZ() {
    const int32_t c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    const int32_t d02 = c0 > c2 ? c0 - c2 : c2 - c0, d13 = c1 > c3 ? c1 - c3 : c3 - c1;
    return d13 >= d02 ? (c0 + c2) >> 1 : (c1 + c3) >> 1;
}

int32_t CStretchedLandTile::GetLowZ() {
    int32_t low = corners[0];
    for (int i = 1; i < 4; ++i)
        if (corners[i] < low) low = corners[i];
    return low;
}

// The edge height toward a direction (0 north .. 7 clockwise): the corner itself on the odd
// directions, the middle of the edge on the even ones. A direction outside 0..7 gives the centre.
int32_t CStretchedLandTile::GetZAtDir(int32_t direction) {
    const int32_t c0 = corners[0], c1 = corners[1], c2 = corners[2], c3 = corners[3];
    switch (direction) {
        case 0:
            return (c0 + c1) >> 1;
        case 1:
            return c1;
        case 2:
            return (c1 + c2) >> 1;
        case 3:
            return c2;
        case 4:
            return (c2 + c3) >> 1;
        case 5:
            return c3;
        case 6:
            return (c3 + c0) >> 1;
        case 7:
            return c0;
        default:
            return GetTopZ();
    }
}
