// Mobiles seated on chairs. The animation data has no sitting action: a human standing still on a
// chair is composed (body and worn items) into a small picture in a standing pose, remapped
// through a table that lowers the body and bends the legs, drawn with the chair's offset, and
// a strip of the chair is drawn again over it. The same picture answers hit tests and gives the
// rectangle.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CMobile;

namespace ChairSitRenderer {
constexpr int32_t kPictureWidth = 64, kPictureHeight = 128;

struct Chair {
    uint16_t graphic;
    uint8_t facings;  // bits 1 north, 2 east, 4 south, 8 west; 16: only while standing still
    int8_t offsetEastSouth, offsetNorthWest;
    uint8_t overlap;
};
// The chair record of a graphic, or null.
const Chair* FindChair(int32_t graphic);

// Whether the mobile sits; sets the current chair.
bool IsSeated(CMobile* mobile);
// The facing (0, 2, 4 or 6) the current chair allows nearest to the direction.
int32_t NearestChairFacing(int32_t direction);
int32_t NearestChairFacing(const Chair& chair, int32_t direction);
// The seated rectangle (world pixels) of a mobile that IsSeated answered for.
Rect SeatedRect(CMobile* mobile);
void SeatedDraw(CMobile* mobile, const Rect& clip);
bool SeatedHitTest(CMobile* mobile, int32_t x, int32_t y);
}  // namespace ChairSitRenderer
