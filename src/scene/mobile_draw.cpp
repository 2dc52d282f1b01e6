// PLACEHOLDER bodies
#include "scene/mobile_draw.h"
#include "world/mobile.h"
#include "world/obj.h"

void CCorpse::DrawClip(const Rect& rect) { (void)rect; }
void CCorpse::ComputeScreenRect() {}
void CMobile::DrawClip(const Rect& rect) { (void)rect; }
void CMobile::ComputeScreenRect() {}
void CMobile::ComputeAnimRect() {}
bool CMobile::DrawSitting(const Rect* clip, int32_t hitX, int32_t hitY) {
    return (void)clip, (void)hitX, (void)hitY, false;
}

namespace MobileDraw {
bool HitTest(CMobile* mobile, int32_t x, int32_t y) { return (void)mobile, (void)x, (void)y, false; }
bool HitTestCorpse(CCorpse* corpse, int32_t x, int32_t y) { return (void)corpse, (void)x, (void)y, false; }
}  // namespace MobileDraw
