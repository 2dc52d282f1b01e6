#include "charwin/shop_gump.h"

#include <algorithm>

#include "gumps/window_art.h"
#include "world/obj.h"

CShopGump::CShopGump(int32_t x_, int32_t y_, CObj* vendor) : CGump(x_, y_, nullptr, vendor, 1, 0, 0) {
    debugName = "shop gump";
    gumpArt = kArt;
    const Size s = WindowArt::ArtSize(kArt);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, kArt);
    if (vendor && vendor->IsDynamic()) {
        auto* v = static_cast<CItemObj*>(vendor);
        if (!v->window1)
            v->window1 = handle();
        else if (!v->window2)
            v->window2 = handle();
    }
}

void CShopGump::OnClose() {
    CObj* o = owner();
    if (!o || !o->IsDynamic()) return;
    auto* v = static_cast<CItemObj*>(o);
    if (v->window1 == handle()) v->window1.reset();
    if (v->window2 == handle()) v->window2.reset();
}

void CShopGump::OnVendorItemChanged(CShopGump* window, uint32_t serial) {
    if (!window || window->mode != 0) return;
    CObj* vendor = window->owner();
    CItemObj* item = WorldObjects::FindDynamic(serial);
    const bool inStock = item && vendor && item->parent && item->parent->parent == vendor &&
                         item->parent->graphic == Graphics::kShopStock;
    auto& lines = window->bill;
    for (auto it = lines.begin(); it != lines.end();) {
        if (it->serial != serial) {
            ++it;
            continue;
        }
        if (!inStock || item->amount == 0) {
            it = lines.erase(it);
            continue;
        }
        it->amount = std::min<uint16_t>(it->amount, item->amount);
        ++it;
    }
    Redraw(window);
}

void CShopGump::Redraw(CShopGump* window) {
    if (!window) return;
    WindowArt::RedrawArea(*window, window->gumpArt, {0, 0, window->width, window->height});
    ++window->redrawCount;
}
