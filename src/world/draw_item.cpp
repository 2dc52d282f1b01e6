// PLACEHOLDER bodies: the cell lists are being built.
#include "world/draw_item.h"

CDrawItem::~CDrawItem() { valid = 0; }
void CDrawItem::Release() { delete this; }
void CDrawItem::AddToDrawList() {}
void CDrawItem::RemoveFromDrawList() {}
void CDrawItem::DirtyScreenRect() {}
void CDrawItem::InsertIntoCell(int32_t, int32_t) {}
void CDrawItem::UnlinkFromCell() {}

namespace DrawMapThingie {
CDrawItem* table[kSize][kSize] = {};
}
namespace DrawManager {
namespace {
SceneHooks g_noScene;
SceneHooks* g_scene = &g_noScene;
Point g_corner;
ClipState g_clip;
}  // namespace
void SetSceneHooks(SceneHooks* hooks) { g_scene = hooks ? hooks : &g_noScene; }
SceneHooks& Scene() { return *g_scene; }
Point ViewCorner() { return g_corner; }
void SetViewCorner(Point corner) { g_corner = corner; }
ClipState& Clip() { return g_clip; }
}  // namespace DrawManager
