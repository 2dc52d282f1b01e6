// PLACEHOLDER bodies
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
