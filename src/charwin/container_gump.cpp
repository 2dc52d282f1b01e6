#include "charwin/container_gump.h"

#include <vector>

#include "charwin/window_art.h"
#include "core/gfx/skip_draw_handler.h"
#include "core/gfx/span_handlers.h"
#include "world/obj.h"

CContainerGump::CContainerGump(int32_t x_, int32_t y_, CGump* parent_, CObj* owner_, int32_t frameCount_,
                               int32_t width_, int32_t height_, int32_t art)
    : CGump(x_, y_, parent_, owner_, frameCount_ > 0 ? frameCount_ : 1, width_, height_) {
    debugName = "container gump";
    gumpArt = art;
    WindowArt::MakeFrame(*this, art);
    if (CContainerObj* c = ownerContainer()) {
        c->containerGump = handle();
        RedrawArea(this, {0, 0, width, height});
    }
}

CContainerObj* CContainerGump::ownerContainer() const {
    CObj* o = owner();
    return o && o->IsContainer() ? static_cast<CContainerObj*>(o) : nullptr;
}

void CContainerGump::RedrawItem(CContainerGump* window, CItemObj* item) {
    if (!window || !item) return;
    const Size s = SkipDrawHandler::size(GetArt(item->GetArt()));
    RedrawArea(window, Rect::FromPointSize({item->locX, item->locY}, s));
}

void CContainerGump::RedrawArea(CContainerGump* window, const Rect& area) {
    if (!window) return;
    const Rect r = WindowArt::RedrawArea(*window, window->gumpArt, area);
    Bitmap16* bmp = window->currentBitmap();
    CContainerObj* c = window->ownerContainer();
    if (r.empty() || !bmp || !c) return;
    const Surface16 target = bmp->view().clipped(r);
    // The contents list is newest first; the oldest item is drawn first so the newest lies on top.
    std::vector<CObj*> items;
    for (CObj* o = c->contents; o && items.size() < 100000; o = o->nextWorld) items.push_back(o);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const ArtItem art = GetArt((*it)->GetArt());
        if (art) SkipDrawHandler::draw(SpanCopy, art, target, {(*it)->locX, (*it)->locY});
    }
}
