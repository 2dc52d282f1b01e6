// The scene's operations of the world's draw items, each forwarded to the installed painter. An
// item that is in no cell list is culled here already: that rule is the lists' own.
#include "world/scene_painter.h"

#include "world/land_tile.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/preview_obj.h"

namespace {
NoPainter g_noPainter;
// Never null: it starts at the empty painter and SetScenePainter puts that back for null, so the
// forwards below call through it without a check.
ScenePainter* g_painter = &g_noPainter;
}  // namespace

// The rectangle is emptied rather than left alone, so no stale one from an earlier painter
// remains.
void NoPainter::ObjectScreenRect(CObj* object) { object->screenRect = {}; }
void NoPainter::CorpseScreenRect(CCorpse* corpse) { corpse->screenRect = {}; }
void NoPainter::MobileScreenRect(CMobile* mobile) { mobile->screenRect = {}; }
void NoPainter::LandScreenRect(CLandTile* tile) { tile->screenRect = {}; }
void NoPainter::StretchedLandScreenRect(CStretchedLandTile* tile) { tile->screenRect = {}; }

void SetScenePainter(ScenePainter* painter) { g_painter = painter ? painter : &g_noPainter; }
ScenePainter& Painter() { return *g_painter; }

void CObj::ComputeScreenRect() { g_painter->ObjectScreenRect(this); }
void CObj::DrawClip(const Rect& rect) { g_painter->DrawObject(this, rect); }
// The list test comes first, so the painter is asked only about objects that are in a cell list.
bool CObj::IsCulled() { return !inList || g_painter->IsObjectCulled(this); }

// Overrides the drawing alone; the preview's rectangle still comes from CObj::ComputeScreenRect
// and so from ObjectScreenRect.
void CPreviewObj::DrawClip(const Rect& rect) { g_painter->DrawPreview(this, rect); }

void CCorpse::ComputeScreenRect() { g_painter->CorpseScreenRect(this); }
void CCorpse::DrawClip(const Rect& rect) { g_painter->DrawCorpse(this, rect); }

void CMobile::ComputeScreenRect() { g_painter->MobileScreenRect(this); }
void CMobile::DrawClip(const Rect& rect) { g_painter->DrawMobile(this, rect); }
bool CMobile::IsCulled() { return !inList || g_painter->IsMobileCulled(this); }
// The result is the painter's answer passed on unchanged; with the empty painter it is false.
bool CMobile::DrawSitting(const Rect* clip, int32_t hitX, int32_t hitY) {
    return g_painter->DrawSitting(this, clip, hitX, hitY);
}
// Has no calculation of its own: it refreshes screenRect through ComputeScreenRect.
void CMobile::ComputeAnimRect() { ComputeScreenRect(); }

void CLandTile::ComputeScreenRect() { g_painter->LandScreenRect(this); }
void CLandTile::DrawClip(const Rect& rect) { g_painter->DrawLand(this, rect); }
bool CLandTile::IsCulled() { return !inList || g_painter->IsLandCulled(this); }

// Stretched tiles have their own rectangle and drawing calls, while the painter's IsLandCulled
// serves both kinds of land.
void CStretchedLandTile::ComputeScreenRect() { g_painter->StretchedLandScreenRect(this); }
void CStretchedLandTile::DrawClip(const Rect& rect) { g_painter->DrawStretchedLand(this, rect); }
