#include "charwin/object_windows.h"

#include "charwin/container_gump.h"
#include "charwin/drag_gump.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/radar_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/stack_gump.h"
#include "charwin/status_gump.h"
#include "gumps/gump_manager.h"
#include "net/world_requests.h"
#include "world/draw_item.h"
#include "world/mobile.h"
#include "world/obj.h"

namespace {

// Every gump of the tree from first on (top-level list and children), depth first.
template <class Fn>
void ForEachGump(CGump* first, Fn&& fn, int depth = 0) {
    if (depth > 64) return;
    for (CGump* g = first; g; g = g->nextSibling) {
        fn(g);
        ForEachGump(g->firstChild, fn, depth + 1);
    }
}

class Windows final : public ObjectWindowHooks {
  public:
    void ContainerItemEntered(CContainerObj* container, CItemObj* item) override {
        if (!container) return;
        CGump* g = container->containerGump.get();
        if (g && g->IsContainerGump()) CContainerGump::RedrawItem(static_cast<CContainerGump*>(g), item);
    }
    void ContainerAreaChanged(CContainerObj* container, const Rect& area) override {
        if (!container) return;
        ForEachGump(CGumpManager::TopGump(), [&](CGump* g) {
            if (g->IsContainerGump() && g->owner() == container)
                CContainerGump::RedrawArea(static_cast<CContainerGump*>(g), area);
        });
    }
    // No spellbook window with pages exists yet; until then a book entry has nothing to redraw.
    void SpellbookChanged(CContainerObj* book) override { (void)book; }
    void VendorItemChanged(CContainerObj* stock, uint32_t serial) override {
        CObj* vendor = stock ? stock->parent : nullptr;
        if (!vendor) return;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsShopGump() && g->owner() == vendor)
                CShopGump::OnVendorItemChanged(static_cast<CShopGump*>(g), serial);
    }
    void PaperdollChanged(CMobile* mobile) override { CPaperdollGump::InvalidateAllOf(mobile); }
    void RefreshRadar() override {
        CGump* g = CGumpManager::Singles().radar.get();
        if (g && g->IsRadarGump()) CRadarGump::Redraw(static_cast<CRadarGump*>(g));
    }
    void InvalidateView() override { DrawManager::Scene().InvalidateView(); }
};

GumpManagerHooks g_plainHooks;

class ManagerHooks final : public GumpManagerHooks {
  public:
    GumpManagerHooks* next = &g_plainHooks;  // the hooks installed before (never this)

    void RedrawSpeechLine() override { next->RedrawSpeechLine(); }
    void RedrawStatusGump(CGump* status) override {
        if (status && status->IsStatusGump()) CStatusGump::Redraw(static_cast<CStatusGump*>(status), 1, 1, 1, 1);
    }
    void RadarTick(CGump* radar) override {
        if (!radar || !radar->IsRadarGump()) return;
        CRadarGump::Refresh(static_cast<CRadarGump*>(radar));
        CRadarGump::BlinkPlayer(static_cast<CRadarGump*>(radar));
    }
    void FocusLost(CGump* gump) override {
        if (gump && gump->IsStackGump())
            CStackGump::Redraw(static_cast<CStackGump*>(gump), 0);
        else
            next->FocusLost(gump);
    }
    FocusKind FocusKindOf(CGump* gump) override { return next->FocusKindOf(gump); }
    void KeyCaptured(CGump* gump, uint32_t virtualKey, uint32_t keyData) override {
        next->KeyCaptured(gump, virtualKey, keyData);
    }
};

Windows g_windows;
ManagerHooks g_managerHooks;

class Lift final : public LiftWindows {
  public:
    // The amount window of a pile lift follows the mouse until the button goes up.
    void CaptureMouse(CGump* window) override {
        if (window && window->IsStackGump()) static_cast<CStackGump*>(window)->BeginMove();
    }
    GumpHandle BeginDrag(const HeldItemRecord&) override {
        CDragGump* picture = DragGump::BeginItemDrag();
        return picture ? picture->handle() : GumpHandle();
    }
};
Lift g_lift;

}  // namespace

ObjectWindowHooks& ObjectWindowsImpl() { return g_windows; }
GumpManagerHooks& WindowManagerHooksImpl() { return g_managerHooks; }

void InstallLiftWindows() { SetLiftWindows(&g_lift); }

void InstallObjectWindows() {
    SetObjectWindowHooks(&g_windows);
    InstallLiftWindows();
    GumpManagerHooks* before = &CGumpManager::Hooks();
    if (before == &g_managerHooks) return;  // installed already
    g_managerHooks.next = before ? before : &g_plainHooks;
    CGumpManager::SetHooks(&g_managerHooks);
}
