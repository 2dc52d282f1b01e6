// PLACEHOLDER bodies
#include "scene/item_draw.h"
#include "world/obj.h"
#include "world/preview_obj.h"

void CObj::DrawClip(const Rect& rect) { (void)rect; }
void CObj::ComputeScreenRect() {}
void CPreviewObj::DrawClip(const Rect& rect) { (void)rect; }

namespace ItemDraw {
bool HitTest(CObj* object, int32_t dx, int32_t dy) { return (void)object, (void)dx, (void)dy, false; }
}  // namespace ItemDraw
