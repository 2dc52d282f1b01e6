// How the scene draws the world's draw items. The items' rectangle, drawing and culling
// (CObj::DrawClip, CMobile::ComputeScreenRect, CLandTile::IsCulled, ...) are members of the world's
// classes that forward to the painter installed here; the scene implements it (art, animation
// frames, the rasteriser, the roof and ground clips) and src/app installs it once at start-up.
// Without one (NoPainter) nothing is drawn, every rectangle is empty and a listed item is not
// culled (an unlisted one always is). Main thread only.
#pragma once
#include <cstdint>

#include "core/gfx/geometry.h"

class CCorpse;
class CLandTile;
class CMobile;
class CObj;
class CPreviewObj;
class CStretchedLandTile;

class ScenePainter {
  public:
    virtual ~ScenePainter() = default;
    // Statics, items, containers and map items: the art's rectangle (world pixels) into
    // screenRect, the drawing clipped to rect (view pixels), the roof, ground and foliage clips.
    virtual void ObjectScreenRect(CObj* object) = 0;
    virtual void DrawObject(CObj* object, const Rect& rect) = 0;
    virtual bool IsObjectCulled(CObj* object) = 0;
    // The placement preview: the object's picture, translucent.
    virtual void DrawPreview(CPreviewObj* object, const Rect& rect) = 0;
    // Corpses: the corpse pose of the body's animation and the worn layers.
    virtual void CorpseScreenRect(CCorpse* corpse) = 0;
    virtual void DrawCorpse(CCorpse* corpse, const Rect& rect) = 0;
    // Mobiles: the rectangle of the current frame with what it wears (also the anchor row and
    // cell shift), the drawing, the culling under floors; DrawSitting as CMobile::DrawSitting.
    virtual void MobileScreenRect(CMobile* mobile) = 0;
    virtual void DrawMobile(CMobile* mobile, const Rect& rect) = 0;
    virtual bool IsMobileCulled(CMobile* mobile) = 0;
    virtual bool DrawSitting(CMobile* mobile, const Rect* clip, int32_t hitX, int32_t hitY) = 0;
    // Land: the flat diamond, the stretched tile (its triangles and corner light too), and the
    // ground clip of both.
    virtual void LandScreenRect(CLandTile* tile) = 0;
    virtual void DrawLand(CLandTile* tile, const Rect& rect) = 0;
    virtual bool IsLandCulled(CLandTile* tile) = 0;
    virtual void StretchedLandScreenRect(CStretchedLandTile* tile) = 0;
    virtual void DrawStretchedLand(CStretchedLandTile* tile, const Rect& rect) = 0;
};

class NoPainter : public ScenePainter {
  public:
    void ObjectScreenRect(CObj* object) override;
    void DrawObject(CObj*, const Rect&) override {}
    bool IsObjectCulled(CObj*) override { return false; }
    void DrawPreview(CPreviewObj*, const Rect&) override {}
    void CorpseScreenRect(CCorpse* corpse) override;
    void DrawCorpse(CCorpse*, const Rect&) override {}
    void MobileScreenRect(CMobile* mobile) override;
    void DrawMobile(CMobile*, const Rect&) override {}
    bool IsMobileCulled(CMobile*) override { return false; }
    bool DrawSitting(CMobile*, const Rect*, int32_t, int32_t) override { return false; }
    void LandScreenRect(CLandTile* tile) override;
    void DrawLand(CLandTile*, const Rect&) override {}
    bool IsLandCulled(CLandTile*) override { return false; }
    void StretchedLandScreenRect(CStretchedLandTile* tile) override;
    void DrawStretchedLand(CStretchedLandTile*, const Rect&) override {}
};

void SetScenePainter(ScenePainter* painter);  // null: NoPainter
ScenePainter& Painter();
