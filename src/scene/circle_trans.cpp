// PLACEHOLDER bodies
#include "scene/circle_trans.h"

namespace CircleTrans {
bool IsOn() { return false; }
bool Covers(CObj* object) { return (void)object, false; }
Rect ScreenRect() { return {}; }
}  // namespace CircleTrans
