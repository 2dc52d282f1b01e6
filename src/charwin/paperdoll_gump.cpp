#include "charwin/paperdoll_gump.h"

#include "charwin/window_art.h"
#include "gumps/desktop.h"
#include "world/mobile.h"

CPaperdollGump::CPaperdollGump(int32_t x_, int32_t y_, CGump* parent_, CObj* owner_, int32_t frameCount_,
                               int32_t width_, int32_t height_, const char* title_, int32_t warMode_)
    : CGump(x_, y_, parent_, owner_, frameCount_ > 0 ? frameCount_ : 1, width_, height_),
      title(title_ ? title_ : ""),
      warMode(warMode_) {
    debugName = "paperdoll gump";
    gumpArt = kArt;
    WindowArt::MakeFrame(*this, kArt);
    // A restored desktop's paperdoll row goes to the first paperdoll made while it waits.
    PlacementRow row;
    if (CGumpManager::TakePlacementRow(DSK_PAPERDOLL, row)) {
        x = 0;
        y = 0;
        Move(row.x, row.y);
        minimised = row.minimised;
    }
}

void CPaperdollGump::Invalidate(CPaperdollGump* window) {
    if (window) window->needsRedraw = true;
}

namespace {
void InvalidateIn(CGump* first, CObj* mobile, int depth) {
    if (depth > 64) return;
    for (CGump* g = first; g; g = g->nextSibling) {
        if (g->IsPaperdollGump() && g->owner() == mobile) CPaperdollGump::Invalidate(static_cast<CPaperdollGump*>(g));
        InvalidateIn(g->firstChild, mobile, depth + 1);
    }
}
}  // namespace

void CPaperdollGump::InvalidateAllOf(CMobile* mobile) {
    if (mobile) InvalidateIn(CGumpManager::TopGump(), mobile, 0);
}

void CPaperdollGump::Update() {
    if (!needsRedraw) return;
    needsRedraw = false;
    WindowArt::RedrawArea(*this, gumpArt, {0, 0, width, height});
    ++redrawCount;
}
