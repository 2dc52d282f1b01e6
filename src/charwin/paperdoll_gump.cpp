#include "charwin/paperdoll_gump.h"

#include <iterator>

#include "core/gfx/gump_art.h"
#include "gumps/desktop.h"
#include "gumps/window_art.h"
#include "world/mobile.h"
#include "world/tile_data.h"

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

CMobile* CPaperdollGump::Mobile() const {
    CObj* o = owner();
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

int32_t CPaperdollGump::GetLayerAt(CPaperdollGump* window, int32_t px, int32_t py, bool includeLayer21) {
    // The order the layers are drawn in (bottom first) when layer 19 lies above 15; the hit test
    // always walks it from the top.
    static constexpr int32_t kOrder[] = {20, 5,  4,  3,  24, 13, 17, 8, 9, 14, 15, 19, 7,
                                         23, 22, 12, 10, 11, 16, 18, 6, 1, 2,  21, 25};
    CMobile* mobile = window ? window->Mobile() : nullptr;
    if (!mobile || window->minimised || px <= kPictureX - 1 || py <= kPictureY - 1) return -1;
    for (int32_t i = int32_t(std::size(kOrder)) - 1; i >= 0; --i) {
        const int32_t layer = kOrder[i];
        CItemObj* item = mobile->layers[layer];
        if (!item || layer == 11 || layer == 16 || (layer == 21 && !includeLayer21)) continue;
        const TileDataItem* t = TileData::Item(item->graphic, item->graphicOffset);
        const int32_t n = t ? t->animId : 0;
        if (n == 0 || n >= 0xFFF6) continue;
        if (GetGumpPixel(n + kPaperdollArtBase, {px - kPictureX, py - kPictureY}) != 0) return layer;
    }
    return -1;
}
