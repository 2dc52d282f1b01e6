/*
 * Turns the server's buying, selling, trading and dyeing packets into changes of windows and of
 * the items in a vendor's stock. Windows are found by walking the top-level list or through the
 * handle a container keeps to its window. Where several may close, their handles are collected
 * first, because closing one changes the list. Dye requests are the only ones that queue: one
 * window is open at a time, and the answered hook set by InstallCommerceMessages opens the next.
 */
#include "charwin/commerce_messages.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "charwin/bill_gump.h"
#include "charwin/container_gump.h"
#include "charwin/hue_gump.h"
#include "charwin/shop_gump.h"
#include "charwin/trade_gump.h"
#include "core/app/mv_report.h"
#include "core/app/speech_lists.h"
#include "gumps/gump_manager.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"

using namespace CommerceMessageIds;

namespace {
// Holds what a CHueGump needs until its turn comes; the three values are passed on unchanged.
struct WaitingDye {
    uint32_t serial = 0;
    uint16_t echo = 0, model = 0;
};
std::deque<WaitingDye> g_waitingDyes;  // bounded by kMaxWaitingDyes

// The open dye window (the one that answers the server), or null.
CGump* OpenDyeWindow() {
    // All the conditions are needed: a hue window with another debugName or without dyeReply does
    // not hold up the queue, nor does a closed one that is still linked.
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsHueGump() && !g->IsClosed() && std::string_view(g->debugName) == "hue gump" &&
            static_cast<CHueGump*>(g)->dyeReply)
            return g;
    return nullptr;
}

// Returns void so that a handler can log and leave in one return statement.
void Cut(const char* handler, MessageView message) {
    MVReport::error("PacketManager::%s: message of %u bytes cut inside its fields; skipped.\n", handler,
                    unsigned(message.size));
}

// Tries the player first, so its serial resolves without the object manager.
CObj* ObjectOf(uint32_t serial) {
    if (pPlayerObject && serial == pPlayerObject->serial) return pPlayerObject;
    return CObjectManager::FindObject(serial);
}

CMobile* MobileOf(uint32_t serial) {
    CObj* o = ObjectOf(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// A text of length bytes, cut at its first zero and at the copy's bound.
std::string CutText(const uint8_t* bytes, size_t length, size_t bound) {
    std::string s;
    // A text may end at its length, at the bound or at a zero byte, whichever comes first: the six
    // bytes of "Axe", a zero and two more give "Axe".
    for (size_t i = 0; i < length && i < bound && bytes[i]; ++i) s.push_back(char(bytes[i]));
    return s;
}

template <class Fn>
void ForEachShopOf(CObj* vendor, Fn&& fn) {
    // Handles are gathered before fn runs, because fn may delete the window and so break the walk
    // along nextSibling. A handle whose window has gone meanwhile gives null and is skipped.
    std::vector<GumpHandle> shops;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsShopGump() && !g->IsClosed() && g->owner() == vendor) shops.push_back(g->handle());
    for (const GumpHandle& h : shops)
        if (CGump* g = h.get()) fn(static_cast<CShopGump*>(g));
}

// The trade window whose pane shows the container, or null.
CTradeGump* TradeOfContainer(uint32_t serial) {
    // Follows the links from the serial to the container, to the pane showing it and to the trade
    // window holding that pane. Any link may be empty, and an ordinary container window has no
    // trade window, so each step is tested before its cast.
    CObj* o = ObjectOf(serial);
    if (!o || !o->IsContainer()) return nullptr;
    CGump* pane = static_cast<CContainerObj*>(o)->containerGump.get();
    if (!pane || !pane->IsContainerGump()) return nullptr;
    CGump* trade = static_cast<CContainerGump*>(pane)->tradeWindow.get();
    return trade && trade->IsTradeGump() ? static_cast<CTradeGump*>(trade) : nullptr;
}
}  // namespace

namespace PacketManager {

// Entries carry no item serial; they are matched to the container's items purely by position, so
// the contents must already be there in the server's order.
void handleShopBuyList(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint8_t count = r.getByte();
    if (r.error()) return Cut("handleShopBuyList", message);
    if (serial == 0) return;
    CObj* o = ObjectOf(serial);
    // A mobile is refused here even if it answers IsContainer, since the list belongs to a stock
    // container that the vendor carries.
    if (!o || !o->IsContainer() || o->IsMobile()) {
        MVReport::warning("PacketManager::handleShopBuyList: 0x%08x is no known container; skipped.\n", serial);
        return;
    }
    auto* c = static_cast<CContainerObj*>(o);
    // Old prices and names are wiped first, so an item that this list does not reach keeps nothing
    // from an earlier one.
    for (CObj* i = c->contents; i; i = i->nextWorld)
        if (i->IsDynamic()) {
            static_cast<CItemObj*>(i)->vendorPrice = 0;
            static_cast<CItemObj*>(i)->vendorText.clear();
        }
    CObj* item = c->contents;
    for (size_t e = 0; e < count; ++e) {
        const uint32_t price = r.getLong();
        const uint8_t length = r.getByte();
        const uint8_t* name = r.getBytes(length);
        // A null name is an error only when bytes were promised. The items priced before the cut
        // keep their new values.
        if (r.error() || (length && !name)) {
            MVReport::warning("PacketManager::handleShopBuyList: entry %zu of %u is cut; the list ends there.\n", e,
                              unsigned(count));
            break;
        }
        while (item && !item->IsDynamic()) item = item->nextWorld;
        // With more entries than items the surplus is dropped. Objects that are not dynamic use up
        // no entry: for contents A, a non-dynamic one and B, the second entry goes to B.
        if (!item) break;
        auto* it = static_cast<CItemObj*>(item);
        it->vendorPrice = price;
        // The last of the L bytes stands for the terminating zero; L = 0 is an empty name.
        it->vendorText = length ? CutText(name, size_t(length) - 1, CommerceLimits::kNameLength) : std::string();
        item = item->nextWorld;
    }
    // The shop windows belong to the vendor, which is the container's parent; they are redrawn
    // once, after the whole list.
    if (CObj* vendor = c->parent) ForEachShopOf(vendor, [](CShopGump* s) { CShopGump::Redraw(s); });
}

// Reads the offers first and only then looks at windows, so a list that yields nothing leaves an
// open shop alone.
void handleShopSellList(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t count = r.getShort();
    if (r.error()) return Cut("handleShopSellList", message);
    if (serial == 0 || count == 0) return;
    std::vector<SellOffer> offers;
    for (size_t e = 0; e < count; ++e) {
        SellOffer o;
        o.serial = r.getLong();
        o.graphic = r.getShort();
        o.hue = r.getShort();
        o.amount = r.getShort();
        o.price = r.getShort();
        const uint16_t length = r.getShort();
        const uint8_t* name = r.getBytes(length);
        if (r.error() || (length && !name)) {
            MVReport::warning("PacketManager::handleShopSellList: entry %zu of %u is cut; the list ends there.\n", e,
                              unsigned(count));
            break;
        }
        // The full length is passed, unlike in the buy list; CutText stops at a zero, so a name
        // may come with or without one.
        o.name = CutText(name, length, CommerceLimits::kNameLength);
        offers.push_back(std::move(o));
    }
    CMobile* vendor = MobileOf(serial);
    if (!vendor) {
        MVReport::warning("PacketManager::handleShopSellList: vendor 0x%08x is no known mobile; nothing opens.\n",
                          serial);
        return;
    }
    // The count was not zero, so this happens only when the very first entry is cut.
    if (offers.empty()) return;
    // One shop window at a time: the sell window replaces whatever shop is open. The same list of
    // the same vendor again leaves the open window as it is (its amounts chosen and its picture).
    std::vector<GumpHandle> open;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (!g->IsShopGump() || g->IsClosed()) continue;
        auto* s = static_cast<CShopGump*>(g);
        // A window still awaiting the answer to its bill does not count as the same and is
        // replaced. Nothing has been deleted when this returns, because the deletions wait for the
        // end of the walk.
        if (s->sellMode && !s->awaitingAnswer && s->owner() == vendor && s->offers == offers) return;
        open.push_back(g->handle());
    }
    for (const GumpHandle& h : open) CGumpManager::DeleteGump(h.get());
    auto* shop = new CShopGump(100, 0, vendor, std::move(offers));
    CGumpManager::AddGump(shop);
    // The bill that belongs to the shop is raised last and ends up in front of it.
    if (CGump* bill = shop->PartnerGump()) CGump::BringToFront(bill, 0);
}

void handleBuyItems(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint8_t flag = r.getByte();
    if (r.error()) return Cut("handleBuyItems", message);
    CObj* vendor = ObjectOf(serial);
    if (!vendor) {
        MVReport::warning("PacketManager::handleBuyItems: vendor 0x%08x is unknown; skipped.\n", serial);
        return;
    }
    // A flag of 1 keeps the vendor's shops open and resets the wait and the signature, so the bill
    // can be signed again. A flag of 0 closes them; other values do nothing.
    if (flag == 1) {
        ForEachShopOf(vendor, [](CShopGump* s) {
            s->awaitingAnswer = 0;
            if (CBillGump* b = s->Bill()) {
                b->signing = 0;
                b->signatureWidth = 0;
            }
            CShopGump::Redraw(s);
            if (CBillGump* b = s->Bill()) b->Redraw();
        });
    } else if (flag == 0) {
        // Closing the shops may touch containers; their windows are kept from repainting while
        // this block lasts.
        ScopedContainerFlag quiet(ContainerRedrawSuppressed());
        ForEachShopOf(vendor, [](CShopGump* s) { CGumpManager::DeleteGump(s); });
    }
}

// The meaning of the fields depends on the action: on opening, serial is the partner, while for
// closing and for the boxes it is a container shown in one of the trade's panes.
void handleSecureTrade(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint8_t action = r.getByte();
    const uint32_t serial = r.getLong();
    const uint32_t value1 = r.getLong();
    const uint32_t value2 = r.getLong();
    if (r.error()) return Cut("handleSecureTrade", message);
    // Read after the check of the 13 fixed bytes, so a message that ends there is still good and
    // simply has an empty name.
    const uint8_t hasName = r.getByte();
    std::string name = hasName && !r.error() ? r.getString() : std::string();
    if (name.size() > TradeArt::kPartnerNameLength) name.resize(TradeArt::kPartnerNameLength);
    switch (action) {
        case TradeArt::kOpen: {
            CMobile* partner = MobileOf(serial);
            if (!partner || partner == pPlayerObject) {
                MVReport::warning("PacketManager::handleSecureTrade: partner 0x%08x is no known mobile; nothing opens.\n",
                                  serial);
                return;
            }
            // Refusing sends a close for value1, and no window is made on this side.
            if (IsIgnored(serial)) {
                MVReport::message("PacketManager::handleSecureTrade: 0x%08x is ignored; the offer is refused.\n", serial);
                SendSecureTrade(TradeArt::kClose, value1, 0, 0);
                return;
            }
            // One trade window per partner: an older one goes first, unless it is this very trade.
            if (CGump* old = partner->tradeWindow.get()) {
                // A repeated open for the trade already shown keeps its window and the state it
                // has.
                if (old->IsTradeGump() && static_cast<CTradeGump*>(old)->Shows(value1, value2, name)) return;
                CGumpManager::DeleteGump(old);
            }
            CGumpManager::AddGump(new CTradeGump(partner, value1, value2, name.c_str()));
            return;
        }
        case TradeArt::kClose:
            if (CTradeGump* t = TradeOfContainer(serial)) CGumpManager::DeleteGump(t);
            return;
        case TradeArt::kBoxes:
            // Any value but zero counts as a ticked box.
            if (CTradeGump* t = TradeOfContainer(serial)) t->SetBoxes(value1 != 0, value2 != 0);
            return;
        default: return;
    }
}

void handleDye(MessageView message, CClientSock&) {
    MessageReader r(message);
    const uint32_t serial = r.getLong();
    const uint16_t echo = r.getShort();
    const uint16_t model = r.getShort();
    if (r.error()) return Cut("handleDye", message);
    // One dye window at a time: each answers when it closes, so a second request waits its turn.
    if (CGump* open = OpenDyeWindow()) {
        // The open window is raised even when the new request is then dropped, so the player sees
        // what the queue waits for.
        CGump::BringToFront(open, 0);
        if (g_waitingDyes.size() >= kMaxWaitingDyes) {
            MVReport::warning("PacketManager::handleDye: %zu dye requests wait already; the request for 0x%08x is "
                              "dropped.\n",
                              g_waitingDyes.size(), serial);
            return;
        }
        // Requests are not compared, so two for the same object wait as two entries.
        g_waitingDyes.push_back({serial, echo, model});
        MVReport::message("PacketManager::handleDye: a dye window is open; the request for 0x%08x waits its turn.\n",
                          serial);
        return;
    }
    CGumpManager::AddGump(new CHueGump(serial, echo, model));
}

}  // namespace PacketManager

// Safe to call at any time: it does nothing while a dye window is still open. The entry is copied
// before pop_front, which destroys the original.
void OpenWaitingDyeRequest() {
    if (g_waitingDyes.empty() || OpenDyeWindow()) return;
    const WaitingDye next = g_waitingDyes.front();
    g_waitingDyes.pop_front();
    CGumpManager::AddGump(new CHueGump(next.serial, next.echo, next.model));
}

// Drops the waiting requests without opening them; a dye window already open stays.
void ClearWaitingDyeRequests() { g_waitingDyes.clear(); }
size_t WaitingDyeRequests() { return g_waitingDyes.size(); }

void InstallCommerceMessages() {
    // Starts with an empty queue, so nothing carries over from an earlier installation.
    ClearWaitingDyeRequests();
    // The next waiting request takes its turn; when every window goes, they go too.
    SetDyeAnsweredHook([](bool tearingDown) { tearingDown ? ClearWaitingDyeRequests() : OpenWaitingDyeRequest(); });
    PacketManager::SetHandler(kShopBuyList, &PacketManager::handleShopBuyList);
    PacketManager::SetHandler(kShopSellList, &PacketManager::handleShopSellList);
    PacketManager::SetHandler(kBuyItems, &PacketManager::handleBuyItems);
    PacketManager::SetHandler(kSecureTrade, &PacketManager::handleSecureTrade);
    PacketManager::SetHandler(kDye, &PacketManager::handleDye);
    InstallTradeHooks();
}
