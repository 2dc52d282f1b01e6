/*
 * Runs the window of a secure trade: two container panes, a tick box for each side and both names
 * painted into the frame. The constructor builds the children and stores the window's handle in
 * the partner mobile, and OnClose undoes both. The player's clicks go out through SendSecureTrade
 * with the own container's serial naming the trade, while SetBoxes puts the agreed ticks on show.
 * World code can cancel a trade through the hook object, once InstallTradeHooks has registered it.
 */
#include "charwin/trade_gump.h"

#include <algorithm>

#include "charwin/container_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/app/mv_report.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/span_handlers.h"
#include "gumps/gump_manager.h"
#include "gumps/window_art.h"
#include "input/mouse_manager.h"
#include "net/client_sock.h"
#include "net/packet_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/world_sinks.h"

using namespace TradeArt;

namespace {
// Serial 0 and unknown serials give null. Mobiles are refused even when they answer as containers,
// since a pane shows only an item's contents.
CContainerObj* ContainerOf(uint32_t serial) {
    if (serial == 0) return nullptr;
    CObj* o = CObjectManager::FindObject(serial);
    return o && o->IsContainer() && !o->IsMobile() ? static_cast<CContainerObj*>(o) : nullptr;
}

// The kind test runs before the static_cast, so a handle that is empty or refers to another kind
// of gump gives null instead of a wrongly typed pointer.
template <class T>
T* As(const GumpHandle& h, bool (CGump::*kind)()) {
    CGump* g = h.get();
    return g && (g->*kind)() ? static_cast<T*>(g) : nullptr;
}
}  // namespace

// Returns false with a warning when the builder yields no bytes or the socket is missing or not
// connected; otherwise the result is that of sendPacket.
bool SendSecureTrade(uint8_t action, uint32_t container, uint32_t value1, uint32_t value2) {
    uint8_t message[32];
    const size_t n = PacketManager::buildSecureTrade(message, sizeof message, action, container, value1, value2);
    if (!n || !g_clientSock || !g_clientSock->isConnected()) {
        MVReport::warning("SendSecureTrade: no connection; action %u for 0x%08x not sent.\n", unsigned(action), container);
        return false;
    }
    return g_clientSock->sendPacket(message, n);
}

// The partner becomes the window's owner, which OnClose relies on to find the mobile again. A null
// name is kept as empty text, and a long one is cut to kPartnerNameLength, the same cut that Shows
// applies when comparing.
CTradeGump::CTradeGump(CMobile* partner, uint32_t ownContainer, uint32_t partnerContainer, const char* name)
    : CGump(0, 0, nullptr, partner, 1, 0, 0) {
    debugName = "trade gump";
    if (partner) partner->tradeWindow = handle();
    partnerName = name ? name : "";
    if (partnerName.size() > kPartnerNameLength) partnerName.resize(kPartnerNameLength);
    gumpArt = kFrame;
    const Size s = WindowArt::ArtSize(kFrame);
    width = s.width;
    height = s.height;
    WindowArt::MakeFrame(*this, kFrame);

    const Size pane = WindowArt::ArtSize(kPaneArt);
    // An empty handle means that side has no pane. The window still opens, but without an own pane
    // OwnContainerSerial gives 0 and no trade messages can be sent from it.
    auto makePane = [&](uint32_t serial, Point at, bool own) -> GumpHandle {
        CContainerObj* c = ContainerOf(serial);
        if (!c) {
            MVReport::warning("CTradeGump: 0x%08x is no known container; no pane.\n", serial);
            return {};
        }
        // A container has one window: a second pane (both sides one container, or a container that
        // another trade or window shows) would take it from the first, which kept pointing at it.
        if (c->containerGump.get()) {
            MVReport::warning("CTradeGump: 0x%08x is shown in another window; no pane.\n", serial);
            return {};
        }
        auto* p = new CContainerGump(at.x, at.y, nullptr, c, 1, pane.width, pane.height, kPaneArt);
        p->tradeWindow = handle();
        p->ownTradePane = own;
        CGumpManager::AddGump(p, this);
        return p->handle();
    };
    // The own pane is made first, so if both serials name one container, the player's side gets
    // it.
    ownPane = makePane(ownContainer, kOwnPane, true);
    partnerPane = makePane(partnerContainer, kPartnerPane, false);

    auto* mine = new CToggleControlGump(kOwnBox.x, kOwnBox.y, 0, kBoxOff, kBoxOn, kFont, kHue, "", false, 0, 0);
    mine->hoverArt = kBoxOffHover;
    mine->hoverCheckedArt = kBoxOnHover;
    CGumpManager::AddGump(mine, this);
    ownBox = mine->handle();
    auto* theirs =
        new CToggleControlGump(kPartnerBox.x, kPartnerBox.y, 0, kBoxOff, kBoxOn, kFont, kHue, "", false, kBoxOff, kBoxOn);
    theirs->disabled = 1;  // read-only: only the server ticks it
    theirs->Redraw();
    CGumpManager::AddGump(theirs, this);
    partnerBox = theirs->handle();

    if (Bitmap16* frame = currentBitmap(); frame && !frame->pixels.empty()) {
        const Surface16 view = frame->view();
        // Measures "Aq" rather than the name, so the baseline does not depend on which letters the
        // name has. With a baseline of 12 the text is drawn at y 52.
        const auto aq = FontManager::CalcInfo(kFont, "Aq");
        FontManager::DrawString({84, (aq ? aq->baseLine : 0) + 40}, kFont, kHue, g_settings.PlayerName.c_str(), view);
        const auto theirsInfo = FontManager::CalcInfo(kFont, partnerName.c_str());
        // Right-aligned to x 260: a name 80 pixels wide starts at 180. If it cannot be measured,
        // it starts at 260.
        FontManager::DrawString({260 - (theirsInfo ? theirsInfo->size.width : 0), (theirsInfo ? theirsInfo->baseLine : 0) + 170},
                                kFont, kHue, partnerName.c_str(), view);
    }
}

CTradeGump::~CTradeGump() = default;

// Only panes this window made are closed; a refused pane left an empty handle, so a container
// shown in another window is not touched.
void CTradeGump::OnClose() {
    for (const GumpHandle* h : {&ownPane, &partnerPane}) {
        CContainerGump* pane = As<CContainerGump>(*h, &CGump::IsContainerGump);
        if (!pane) continue;
        // Read before the pane is deleted, because the pane may not be used afterwards.
        CContainerObj* c = pane->ownerContainer();
        CGumpManager::DeleteGump(pane);
        if (c) {
            c->containerGump.reset();
            CObjectManager::DeferRelease(c);
        }
    }
    CObj* o = owner();
    if (o && o->IsMobile()) {
        auto* m = static_cast<CMobile*>(o);
        // A later trade with the same mobile may have stored its own handle here, and that one
        // must stay.
        if (m->tradeWindow == handle()) m->tradeWindow.reset();
    }
    MouseManager::ReleaseCaptureOf(this);
}

CContainerGump* CTradeGump::OwnPane() const { return As<CContainerGump>(ownPane, &CGump::IsContainerGump); }
CContainerGump* CTradeGump::PartnerPane() const { return As<CContainerGump>(partnerPane, &CGump::IsContainerGump); }
CToggleControlGump* CTradeGump::OwnBox() const { return As<CToggleControlGump>(ownBox, &CGump::IsToggleControlGump); }
CToggleControlGump* CTradeGump::PartnerBox() const {
    return As<CToggleControlGump>(partnerBox, &CGump::IsToggleControlGump);
}

// False when either pane is gone. The name is cut before comparing, as the stored one was, so an
// overlong name still matches its own window.
bool CTradeGump::Shows(uint32_t ownContainer, uint32_t partnerContainer, const std::string& name) const {
    CContainerGump* p = PartnerPane();
    CContainerObj* c = p ? p->ownerContainer() : nullptr;
    return OwnContainerSerial() == ownContainer && c && c->serial == partnerContainer &&
           partnerName == name.substr(0, kPartnerNameLength);
}

uint32_t CTradeGump::OwnContainerSerial() const {
    CContainerGump* p = OwnPane();
    CContainerObj* c = p ? p->ownerContainer() : nullptr;
    return c ? c->serial : 0;
}

void CTradeGump::SetBoxes(bool own, bool partner) {
    if (CToggleControlGump* b = OwnBox()) {
        b->checked = own ? 1 : 0;
        b->Redraw();
    }
    if (CToggleControlGump* b = PartnerBox()) {
        b->checked = partner ? 1 : 0;
        b->Redraw();
    }
}

// The bounds are tested before the pixel is read. Zero pixels of the frame do not count as part of
// the window.
bool CTradeGump::HitTest(int32_t px, int32_t py) {
    Bitmap16* frame = currentBitmap();
    return frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height && frame->row(py)[px] != 0;
}

void CTradeGump::HandleLButtonDown(int32_t px, int32_t py) {
    CGump::BringToFront(this, 0);
    moving = 1;
    downPoint = {px, py};
}

void CTradeGump::HandleLButtonUp(int32_t, int32_t) {
    moving = 0;
    MouseManager::ReleaseCaptureOf(this);
}

// Coordinates are relative to the window: pressed at (10, 10) and dragged to (15, 12), it moves by
// (5, 2), which puts the pointer back over the pressed point.
void CTradeGump::HandleMouseDrag(int32_t px, int32_t py) {
    if (moving) Move(px - downPoint.x, py - downPoint.y);
}

// With an own container the window stays open after the request. Without one there is no serial to
// send, so it is deleted locally.
void CTradeGump::HandleRButtonUp(int32_t, int32_t) {
    MouseManager::ReleaseCaptureOf(this);
    if (const uint32_t own = OwnContainerSerial()) {
        SendSecureTrade(kClose, own, 0, 0);  // the server closes the window
        return;
    }
    CGumpManager::DeleteGump(this);
}

void CTradeGump::OnChildClicked(CGump* child) {
    CToggleControlGump* box = OwnBox();
    if (!box || child != box) return;
    const uint32_t own = OwnContainerSerial();
    if (!own || !g_clientSock || !g_clientSock->isConnected()) return;
    // The box has already toggled when this runs. Clicking an empty box makes checked 1, so 1 is
    // sent, and the lines below turn it back to 0 until SetBoxes ticks it.
    SendSecureTrade(kBoxes, own, box->checked ? 1 : 0, 0);
    // The box shows the server's word, not the click.
    box->checked = box->checked ? 0 : 1;
    box->Redraw();
}

namespace {
class TradeMobileHooks final : public WorldMobileHooks {
  public:
    // Only sends the close request and leaves the window in place. A closed window, another kind
    // of gump or a trade without an own pane sends nothing.
    void CancelTrade(CMobile*, CGump* trade) override {
        if (!trade || !trade->IsTradeGump() || trade->IsClosed()) return;
        if (const uint32_t own = static_cast<CTradeGump*>(trade)->OwnContainerSerial()) SendSecureTrade(kClose, own, 0, 0);
    }
};
TradeMobileHooks g_tradeHooks;
}  // namespace

// Registers a static object by address, so the pointer stays valid while the program runs.
void InstallTradeHooks() { SetMobileHooks(&g_tradeHooks); }
