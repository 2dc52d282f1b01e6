#include "scene/chair_sit.h"

#include "world/mobile.h"

namespace ChairSitRenderer {
const Chair* FindChair(int32_t graphic) { return (void)graphic, nullptr; }
bool IsSeated(CMobile* mobile) { return (void)mobile, false; }
int32_t NearestChairFacing(int32_t direction) { return direction & 6; }
int32_t NearestChairFacing(const Chair& chair, int32_t direction) { return (void)chair, direction & 6; }
Rect SeatedRect(CMobile* mobile) { return mobile->screenRect; }
void SeatedDraw(CMobile* mobile, const Rect& clip) { (void)mobile, (void)clip; }
bool SeatedHitTest(CMobile* mobile, int32_t x, int32_t y) { return (void)mobile, (void)x, (void)y, false; }
}  // namespace ChairSitRenderer
