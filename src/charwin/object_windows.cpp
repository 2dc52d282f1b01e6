/*
 * Connects the world, the gump manager and the item lift to the window classes of this module.
 * Three hook objects do it: g_windows redraws the open windows of an object that changed,
 * g_managerHooks serves the gump manager and passes on what it does not handle, and g_lift serves
 * the lift. The Make functions build windows for WindowFactory from an OpenRequest.
 * RegisterObjectWindows fills the factory, while InstallObjectWindows sets the hooks.
 */
#include "charwin/object_windows.h"

#include "charwin/book_gump.h"
#include "charwin/container_gump.h"
#include "charwin/drag_gump.h"
#include "charwin/paperdoll_gump.h"
#include "charwin/pointer_gump.h"
#include "charwin/radar_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/spellbook_gump.h"
#include "charwin/stack_gump.h"
#include "charwin/status_gump.h"
#include "core/files/config.h"
#include "gumps/gump_manager.h"
#include "gumps/object_window_gumps.h"
#include "gumps/window_factory.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/draw_item.h"
#include "world/mobile.h"
#include "world/obj.h"
#include "world/world_requests.h"

namespace {

// Every gump of the tree from first on (top-level list and children), depth first.
template <class Fn>
void ForEachGump(CGump* first, Fn&& fn, int depth = 0) {
    // Depths 0 to 64 are visited, which bounds the recursion should the tree ever contain itself.
    if (depth > 64) return;
    // The children and the sibling link are read after fn has run, so fn must not delete the gump
    // it is given.
    for (CGump* g = first; g; g = g->nextSibling) {
        fn(g);
        ForEachGump(g->firstChild, fn, depth + 1);
    }
}

class Windows final : public ObjectWindowGumps {
  public:
    void ContainerItemEntered(CContainerObj* container, CItemObj* item) override {
        if (!container) return;
        CGump* g = container->containerGump.get();
        if (g && g->IsContainerGump()) CContainerGump::RedrawItem(static_cast<CContainerGump*>(g), item);
    }
    void ContainerAreaChanged(CContainerObj* container, const Rect& area) override {
        if (!container) return;
        // A spell that left the book takes its page with it.
        if (CGump* g = container->containerGump.get(); g && g->IsSpellbookGump()) RedrawSpellbookWindow(g);
        // Child windows are searched as well, and a window is matched by its owner, so it need not
        // be the one in containerGump.
        ForEachGump(CGumpManager::TopGump(), [&](CGump* g) {
            if (g->IsContainerGump() && g->owner() == container)
                CContainerGump::RedrawArea(static_cast<CContainerGump*>(g), area);
        });
    }
    // A spell put into the book: its index line and its page.
    void SpellbookChanged(CContainerObj* book) override {
        if (book) RedrawSpellbookWindow(book->containerGump.get());
    }
    // The board's window is its container window: an item put on an open board is a message
    // whose summary is asked for (sub 4).
    void BulletinBoardItem(CContainerObj* board, CItemObj* item) override {
        CGump* g = board && item ? board->containerGump.get() : nullptr;
        if (!g || !g->IsBBGump() || g->IsClosed() || !g_clientSock) return;
        uint8_t message[16];
        const size_t n = PacketManager::buildBulletinBoardRequest(message, sizeof message, 4, board->serial,
                                                                  item->serial);
        // A length of 0 means that no request was built, and nothing is sent.
        if (n) g_clientSock->sendPacket(message, n);
    }
    void VendorItemChanged(CContainerObj* stock, uint32_t serial) override {
        // A shop window belongs to the vendor and not to the stock, so the match goes through the
        // stock's parent. Stock without a parent has no window to tell.
        CObj* vendor = stock ? stock->parent : nullptr;
        if (!vendor) return;
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsShopGump() && g->owner() == vendor)
                CShopGump::OnVendorItemChanged(static_cast<CShopGump*>(g), serial);
    }
    void PaperdollChanged(CMobile* mobile) override { CPaperdollGump::InvalidateAllOf(mobile); }
    void MobileFlagsChanged(CMobile* mobile) override {
        if (!mobile) return;
        // Walks the top-level list only; a status window inside another gump is not reached.
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsStatusGump() && g->owner() == mobile)
                CStatusGump::Redraw(static_cast<CStatusGump*>(g), 1, 1, 1, 1);
    }
    void RefreshRadar() override {
        CGump* g = CGumpManager::Singles().radar.get();
        if (g && g->IsRadarGump()) CRadarGump::Redraw(static_cast<CRadarGump*>(g));
    }
    void InvalidateView() override { DrawManager::Scene().InvalidateView(); }
};

GumpManagerHooks g_plainHooks;

// Status redraws and radar ticks end here. The speech line, the focus kind and captured keys go
// straight on to next, so hooks installed earlier keep working.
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
    // Amount and book windows are repainted here and not passed on; any other gump, null included,
    // goes to next.
    void FocusLost(CGump* gump) override {
        if (gump && gump->IsStackGump())
            CStackGump::Redraw(static_cast<CStackGump*>(gump), 0);
        else if (gump && gump->IsBookGump())
            static_cast<CBookGump*>(gump)->Redraw();  // the caret goes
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
        // The record is not used, as BeginItemDrag takes no argument. Without a picture the caller
        // gets the empty handle.
        CDragGump* picture = DragGump::BeginItemDrag();
        return picture ? picture->handle() : GumpHandle();
    }
};
Lift g_lift;

// ---- the window factory's entries ----

CGump* MakePaperdoll(const OpenRequest& r) {
    // Flush with the top and the right edge: a window 260 wide on a screen 800 wide starts at x =
    // 540.
    return new CPaperdollGump(r.screen.width - r.size.width, 0, r.parent, r.owner, 1, r.size.width, r.size.height, "",
                              0);
}

// OpenGump asks for a shop only with its vendor.
CGump* MakeShop(const OpenRequest& r) { return new CShopGump(150, 5, r.owner); }

// The amount window opens centred on the mouse.
CGump* MakeStack(const OpenRequest& r) {
    int mx = 0, my = 0;
    MouseManager::GetPosition(mx, my);
    return new CStackGump(mx - CStackGump::kWidth / 2, my - CStackGump::kHeight / 2, r.owner);
}

// Serves both radar sizes, which differ only in the art that the request carries.
CGump* MakeRadar(const OpenRequest& r) { return new CRadarGump(0, 0, r.art); }

// A container opens at the right edge, or with OffsetGumps one cascade step further on.
CGump* MakeContainer(const OpenRequest& r) {
    const Size size = r.size, screen = r.screen;
    if (g_settings.OffsetGumps) {
        // A reference to the manager's own position, so each container opened here moves the start
        // of the next one.
        Point& c = CGumpManager::CascadePosition();
        c.x += 16;
        c.y += 16;
        // Each axis wraps by itself. On a screen 800 wide with a window 200 wide, x = 568 steps to
        // 584; 584 + 200 reaches 800 - 16 = 784, so x goes back to 16 while y may go on.
        if (c.x + size.width >= screen.width - 16) c.x = 16;
        if (c.y + size.height >= screen.height - 16) c.y = 16;
        return new CContainerGump(c.x, c.y, r.parent, r.owner, 1, size.width, size.height, r.art);
    }
    // With the same sizes x is 800 - 200 - 10 = 590.
    return new CContainerGump(screen.width - size.width - 10, 10, r.parent, r.owner, 1, size.width, size.height, r.art);
}

CGump* MakeStatus(CObj* mobile, int32_t small) { return new CStatusGump(mobile, small); }

// The one quest pointer: made on the first call, then moved, shown or hidden.
void ShowPointer(int32_t x, int32_t y, int32_t show) {
    auto* pointer = static_cast<CPointerGump*>(CGumpManager::Singles().pointer.get());
    // A first call with show 0 still makes the pointer, which then stays invisible until a later
    // call shows it.
    if (!pointer) {
        pointer = new CPointerGump(x, y, show);
        CGumpManager::AddGump(pointer);
        pointer->visible = show ? 1 : 0;
        return;
    }
    if (show) {
        pointer->pointX = x;
        pointer->pointY = y;
        pointer->visible = 1;
    } else {
        // pointX and pointY keep their last values, as the position of a hiding call is ignored.
        pointer->visible = 0;
    }
}

}  // namespace

void RegisterObjectWindows() {
    WindowFactory::SetMaker(OpenGumpArt::kPaperdoll, &MakePaperdoll);
    WindowFactory::SetMaker(OpenGumpArt::kShop, &MakeShop);
    WindowFactory::SetMaker(OpenGumpArt::kStack, &MakeStack);
    WindowFactory::SetMaker(OpenGumpArt::kSmallRadar, &MakeRadar);
    WindowFactory::SetMaker(OpenGumpArt::kLargeRadar, &MakeRadar);
    WindowFactory::SetContainerMaker(&MakeContainer);
    WindowFactory::SetStatusMaker(&MakeStatus);
    WindowFactory::SetPointerShower(&ShowPointer);
}

// Undoes RegisterObjectWindows entry by entry, so an art added there has to be added here too. The
// hooks set by InstallObjectWindows stay in place.
void RemoveObjectWindows() {
    for (int32_t art : {OpenGumpArt::kPaperdoll, OpenGumpArt::kShop, OpenGumpArt::kStack, OpenGumpArt::kSmallRadar,
                        OpenGumpArt::kLargeRadar})
        WindowFactory::SetMaker(art, nullptr);
    WindowFactory::SetContainerMaker(nullptr);
    WindowFactory::SetStatusMaker(nullptr);
    WindowFactory::SetPointerShower(nullptr);
}

ObjectWindowHooks& ObjectWindowsImpl() { return g_windows; }
// Hands out the object without installing it; its next is g_plainHooks until InstallObjectWindows
// runs.
GumpManagerHooks& WindowManagerHooksImpl() { return g_managerHooks; }

void InstallLiftWindows() { SetLiftWindows(&g_lift); }

void InstallObjectWindows() {
    SetObjectWindowHooks(&g_windows);
    InstallLiftWindows();
    // Read before SetHooks replaces it, since the hooks found here become the next link of the
    // chain.
    GumpManagerHooks* before = &CGumpManager::Hooks();
    // Without this test a second call would make next point at the object itself, and a forwarded
    // call would recurse without end.
    if (before == &g_managerHooks) return;  // installed already
    g_managerHooks.next = before ? before : &g_plainHooks;
    CGumpManager::SetHooks(&g_managerHooks);
}
