// PLACEHOLDER bodies
#include "world/obj.h"
#include "world/preview_obj.h"

void CObj::DrawClip(const Rect& rect) { (void)rect; }
void CObj::ComputeScreenRect() {}
void CPreviewObj::DrawClip(const Rect& rect) { (void)rect; }
