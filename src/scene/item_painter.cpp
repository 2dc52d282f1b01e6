/*
 * Connects the world's draw items to the scene code that measures, draws and culls them. The world
 * calls through the ScenePainter interface, and each override passes its arguments straight on to
 * ItemDraw, MobileDraw, LandDraw or DrawManager. Nothing is kept between calls, so any order or
 * state these functions need is theirs and the caller's to uphold. InstallItemPainter has to run
 * before the world can reach this painter.
 */
#include "scene/item_painter.h"

#include "scene/draw_manager.h"
#include "scene/item_draw.h"
#include "scene/land_draw.h"
#include "scene/mobile_draw.h"
#include "world/scene_painter.h"

namespace {

class Painter final : public ScenePainter {
  public:
    void ObjectScreenRect(CObj* object) override { ItemDraw::ComputeScreenRect(object); }
    void DrawObject(CObj* object, const Rect& rect) override { ItemDraw::Draw(object, rect); }
    bool IsObjectCulled(CObj* object) override { return DrawManager::IsObjCulled(object); }
    void DrawPreview(CPreviewObj* object, const Rect& rect) override { ItemDraw::DrawPreview(object, rect); }
    void CorpseScreenRect(CCorpse* corpse) override { MobileDraw::ComputeCorpseRect(corpse); }
    void DrawCorpse(CCorpse* corpse, const Rect& rect) override { MobileDraw::DrawCorpse(corpse, rect); }
    void MobileScreenRect(CMobile* mobile) override { MobileDraw::ComputeScreenRect(mobile); }
    void DrawMobile(CMobile* mobile, const Rect& rect) override { MobileDraw::Draw(mobile, rect); }
    bool IsMobileCulled(CMobile* mobile) override { return DrawManager::IsMobileCulled(mobile); }
    bool DrawSitting(CMobile* mobile, const Rect* clip, int32_t hitX, int32_t hitY) override {
        return MobileDraw::DrawSitting(mobile, clip, hitX, hitY);
    }
    void LandScreenRect(CLandTile* tile) override { LandDraw::ComputeFlatRect(tile); }
    void DrawLand(CLandTile* tile, const Rect& rect) override { LandDraw::DrawFlat(tile, rect); }
    bool IsLandCulled(CLandTile* tile) override { return DrawManager::IsLandCulled(tile); }
    void StretchedLandScreenRect(CStretchedLandTile* tile) override { LandDraw::ComputeStretchedRect(tile); }
    void DrawStretchedLand(CStretchedLandTile* tile, const Rect& rect) override { LandDraw::DrawStretched(tile, rect); }
};
// One instance is enough as it has no fields. It has static storage, so the pointer handed to
// SetScenePainter stays good while the program runs.
Painter g_painter;

}  // namespace

namespace SceneView {
ScenePainter& ItemPainter() { return g_painter; }
void InstallItemPainter() { SetScenePainter(&g_painter); }
}  // namespace SceneView
