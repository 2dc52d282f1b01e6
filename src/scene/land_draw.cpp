// PLACEHOLDER bodies
#include "world/land_tile.h"

void CLandTile::DrawClip(const Rect& rect) { (void)rect; }
void CLandTile::ComputeScreenRect() {}
void CStretchedLandTile::DrawClip(const Rect& rect) { (void)rect; }
void CStretchedLandTile::ComputeScreenRect() {}
