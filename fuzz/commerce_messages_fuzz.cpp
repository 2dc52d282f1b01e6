// Random sequences of the commerce messages (0x74, 0x9E, 0x3B, 0x6F, 0x95) and of the player's
// hand on the shop, bill, trade and hue windows against a live world: the player, a vendor wearing
// two stock containers of items, a partner and two trade containers; the buy window and its bill
// and the trade window open at the start of every input. After each step: at most one shop
// window, each with its bill linked back; bill lines unique, 1..999, within the stock or the offer
// (unless the shop awaits the server's answer, or the item left this tick), each on a line that
// exists; every trade pane linked back to its window and its container, the partner's link to the
// window; every hue picker's hue 2..1001 with its shade; and the windows and objects within the
// bounds of fuzz_bounds.h.
//
// Input: records of a selector byte and its data.
//   selector % 16 < 5: a message of that id (kIds); the payload comes from the input as far as it
//     goes, zero-filled after (a variable one takes a length byte first). selector / 16 puts a
//     serial into the first serial field: 1 the player, 2 the vendor, 3 the partner, 4 the first
//     stock container, 5 the own trade container, 6 the partner's, 7 a stock item, 8 unknown.
//   5: a double click on the shop at (next, next).
//   6: a bill line's + or - (next byte: line and sign) held for next % 64 idle calls.
//   7: accept the bill.   8: a tick after 1..256 ms.   9: a click on the own trade box.
//   10: a press on a hue picker at (next, next), or (next % 3) its shade arrows.
//   11: a scroll arrow of shop or bill, or the bill's clear (next % 5).
//   12: a right click on a window (next % 4: shop, bill, trade, hue).
//   13: a stock item sent again with amount next, or (high bit) deleted.
//   14: OK on a hue picker.   15: a thumb move of the shop, bill or hue picker to next of 255.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "charwin/bill_gump.h"
#include "charwin/commerce_messages.h"
#include "charwin/container_gump.h"
#include "charwin/hue_gump.h"
#include "charwin/item_messages.h"
#include "charwin/object_windows.h"
#include "charwin/shop_gump.h"
#include "charwin/trade_gump.h"
#include "controls/button_gump.h"
#include "controls/thumb_gump.h"
#include "controls/toggle_control_gump.h"
#include "core/files/config.h"
#include "core/files/dhd_cache.h"
#include "core/files/file_manager.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "forge/commerce_files.h"
#include "forge/forge.h"
#include "forge/world_files.h"
#include "fuzz_bounds.h"
#include "fuzz_fatal.h"
#include "fuzz_install.h"
#include "fuzz_leaks.h"
#include "fuzz_quarantine.h"
#include "fuzz_world.h"
#include "gumps/gump_manager.h"
#include "net/client_sock.h"
#include "net/message_dispatch.h"
#include "net/packet_length_table.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "world/draw_map.h"
#include "world/map_manager.h"
#include "world/mobile.h"
#include "world/object_manager.h"
#include "world/object_messages.h"
#include "world/tile_data.h"
#include "world/world_requests.h"

namespace fs = std::filesystem;

namespace {

constexpr uint8_t kIds[] = {0x74, 0x9E, 0x3B, 0x6F, 0x95};
constexpr uint8_t kMessageKinds = sizeof kIds;
constexpr uint8_t kActions = 16;
constexpr int32_t kCentre = 1000;
constexpr uint32_t kPlayer = 0x00000100, kVendor = 0x00000200, kPartner = 0x00000300;
constexpr uint32_t kStock = 0x40000100, kResale = 0x40000101, kOwnBox = 0x40000102, kTheirBox = 0x40000103;
constexpr uint32_t kFirstItem = 0x40000200;
constexpr uint32_t kItems = 6;

struct Setup {
    std::string root;
    platform::SteppedClock clock;
    CClientSock sock;
    Setup() {
        fuzzing::InstallThrowingFatalHandler();
        fuzzing::InstallWorldInterfaces();
        platform::SetMessageBoxRecorder([](const std::string&, const std::string&) {});
        platform::SetClock(&clock);
        root = (fs::temp_directory_path() / ("mv-fuzz-commerce-" + std::to_string(std::random_device{}()))).string();
        if (!fuzzing::WriteInstall(root)) std::abort();
        ::setenv("MORAVEL_REGISTRY", (root + "/registry.txt").c_str(), 1);
        g_settings = Settings{};
        g_settings.HdUsage = 1;
        g_settings.UseVerData = true;
        g_settings.PlayerName = "Fuzzer";
        FileManager::startup();
        CObjectManager::LoadTileData();
        CDHDCache::startup();
        CDHDCache::Init();
        LoadVersionFile();
        HueManager::startup();
        FontManager::startup();
        MapManager::startup();
        DrawManager::buildDrawOrder();
        DrawManager::clearMap();
        CGumpManager::startup();
        InstallObjectWindows();
        InstallWorldRequests();
        InstallObjectMessages();
        InstallItemMessages();
        InstallCommerceMessages();
        CGumpManager::FreeClosedAfterEachMessage(true);  // as the program frees them
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        pPlayerObject = new CPlayerMobile(kPlayer, 400, 0);
    }
    ~Setup() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void Dispatch(const std::vector<uint8_t>& m) {
    PacketManager::DispatchMessage({m.data(), m.size()}, *g_clientSock);
    CObjectManager::FlushDeferredReleases();
}

std::vector<uint8_t> Be(std::initializer_list<std::pair<uint32_t, int>> fields, uint8_t id) {
    std::vector<uint8_t> m{id};
    for (auto [v, n] : fields)
        for (int b = n - 1; b >= 0; --b) m.push_back(uint8_t(v >> (8 * b)));
    return m;
}
std::vector<uint8_t> ContainerItem(uint32_t serial, uint16_t graphic, uint16_t amount, int16_t x, uint32_t container) {
    return Be({{serial, 4}, {graphic, 2}, {0, 1}, {amount, 2}, {uint16_t(x), 2}, {10, 2}, {container, 4}, {0, 2}}, 0x25);
}
std::vector<uint8_t> Equip(uint32_t serial, uint16_t graphic, uint8_t layer, uint32_t wearer) {
    return Be({{serial, 4}, {graphic, 2}, {0, 1}, {layer, 1}, {wearer, 4}, {0, 2}}, 0x2E);
}

template <class T>
T* First(bool (CGump::*kind)()) {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if ((g->*kind)() && !g->IsClosed()) return static_cast<T*>(g);
    return nullptr;
}
CHueGump* Picker() {
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
        if (g->IsHueGump() && !g->IsClosed() && std::string_view(g->debugName) == "hue gump")
            return static_cast<CHueGump*>(g);
    return nullptr;
}

// The world of each input: the old one reset, the vendor with its stock, the partner with the
// trade, the buy window and its bill.
void Build() {
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    CObjectManager::DeleteAllObjects();
    DrawManager::clearMap();
    if (!pPlayerObject->notPlaced) pPlayerObject->RemoveFromWorld();
    MapManager::SetCenter(kCentre, kCentre, 0, 0);
    pPlayerObject->PlaceInWorld(kCentre, kCentre, 0);
    CObjectManager::HandleMove(kVendor, 400, 0, 0, kCentre + 1, kCentre, 0, 0, 0, 0);
    CObjectManager::HandleMove(kPartner, 400, 0, 0, kCentre - 1, kCentre, 0, 0, 0, 0);
    Dispatch(Equip(kStock, Graphics::kShopStock, 26, kVendor));
    Dispatch(Equip(kResale, Graphics::kShopStock, 27, kVendor));
    for (uint32_t i = 0; i < kItems; ++i)
        Dispatch(ContainerItem(kFirstItem + i, forge::kStockShortGraphic, uint16_t(1 + 3 * i), int16_t(10 + i),
                               i < 4 ? kStock : kResale));
    Dispatch(ContainerItem(kOwnBox, forge::kContainerGraphic, 1, 10, kPlayer));
    Dispatch(ContainerItem(kTheirBox, forge::kContainerGraphic, 1, 10, kPartner));
    CObj* vendor = CObjectManager::FindObject(kVendor);
    if (vendor) CGumpManager::AddGump(new CShopGump(150, 5, vendor));
    CObj* partner = CObjectManager::FindObject(kPartner);
    if (partner && partner->IsMobile())
        CGumpManager::AddGump(new CTradeGump(static_cast<CMobile*>(partner), kOwnBox, kTheirBox, "Partner"));
    CGumpManager::FlushClosedGumps();
}

void Require(bool holds, int line) {
    if (holds) return;
    std::fprintf(stderr, "commerce messages: the check of line %d failed\n", line);
    std::abort();
}

void Check(const fuzzing::Growth& start, size_t steps, size_t bytesRead) {
    start.Check(steps, bytesRead);
    int shops = 0;
    for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling) {
        if (g->IsShopGump()) {
            ++shops;
            auto* s = static_cast<CShopGump*>(g);
            CBillGump* b = s->Bill();
            Require(b && b->Shop() == s, __LINE__);
            for (size_t i = 0; i < s->bill.size(); ++i) {
                const BillLine& l = s->bill[i];
                Require(l.amount >= 1 && l.amount <= 999, __LINE__);
                for (size_t j = i + 1; j < s->bill.size(); ++j) Require(s->bill[j].serial != l.serial, __LINE__);
                if (s->sellMode) {
                    Require(l.sellIndex < s->offers.size(), __LINE__);
                    Require(l.amount <= s->offers[l.sellIndex].amount, __LINE__);
                    continue;
                }
                Require(l.layer == 26 || l.layer == 27, __LINE__);
                if (s->awaitingAnswer) continue;
                CItemObj* item = s->StockItem(l.layer, l.serial);
                if (!item) {
                    bool pending = false;
                    for (uint32_t p : s->pendingGone) pending = pending || p == l.serial;
                    Require(pending, __LINE__);
                    continue;
                }
                Require(l.amount <= (l.layer == 26 ? item->amount : 1), __LINE__);
            }
            Require(b->firstVisible >= 0 && (s->bill.empty() || size_t(b->firstVisible) < s->bill.size()), __LINE__);
        }
        if (g->IsBillGump()) {
            auto* b = static_cast<CBillGump*>(g);
            Require(b->Shop() && b->Shop()->Bill() == b, __LINE__);
        }
        if (g->IsTradeGump()) {
            auto* t = static_cast<CTradeGump*>(g);
            for (CContainerGump* pane : {t->OwnPane(), t->PartnerPane()}) {
                if (!pane) continue;
                Require(pane->tradeWindow.get() == t, __LINE__);
                if (CContainerObj* c = pane->ownerContainer()) Require(c->containerGump.get() == pane, __LINE__);
            }
            CObj* o = t->owner();
            if (o && o->IsMobile()) Require(static_cast<CMobile*>(o)->tradeWindow.get() == t, __LINE__);
        }
        if (g->IsHueGump() && std::string_view(g->debugName) == "hue gump") {
            auto* p = static_cast<CHueGump*>(g);
            Require(p->hue >= 2 && p->hue <= 1001 && p->shade <= 4 && (p->hue - 2) % 5 == p->shade, __LINE__);
        }
    }
    Require(shops <= 1, __LINE__);
    // One trade window per partner (the vendor and the partner are the mobiles besides the player).
    fuzzing::BoundWindows("trade windows", 2, [](CGump* g) { return g->IsTradeGump(); });
}

uint32_t SerialOf(uint32_t choice) {
    switch (choice) {
        case 1: return kPlayer;
        case 2: return kVendor;
        case 3: return kPartner;
        case 4: return kStock;
        case 5: return kOwnBox;
        case 6: return kTheirBox;
        case 7: return kFirstItem;
        case 8: return 0x40009999;
        default: return 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::TurnOffPerInputLeakCheck(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    try {
        Build();
        const fuzzing::Growth start = fuzzing::Growth::Now();
        fuzzing::CheckSameStart(start);
        Check(start, 0, 0);
        const fuzzing::WriteBudget writes = fuzzing::WriteBudget::Start(setup.clock.TickCount());
        size_t at = 0, steps = 0;
        auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        std::vector<uint8_t> message;
        while (at < size) {
            const uint8_t selector = data[at++];
            const uint8_t action = selector % kActions;
            ++steps;
            CShopGump* shop = First<CShopGump>(&CGump::IsShopGump);
            CBillGump* bill = shop ? shop->Bill() : nullptr;
            if (action < kMessageKinds) {
                const uint8_t id = kIds[action];
                const uint16_t table = PacketLengthOf(id);
                size_t length = table, from = 1;
                if (table == kVariableLength) {
                    length = 3 + size_t(next()) * 2;
                    from = 3;
                }
                message.assign(length, 0);
                message[0] = id;
                if (from == 3) message[1] = uint8_t(length >> 8), message[2] = uint8_t(length);
                for (size_t i = from; i < length && at < size; ++i) message[i] = data[at++];
                // The trade's serial lies after its action byte.
                const size_t field = id == 0x6F ? from + 1 : from;
                if (const uint32_t serial = SerialOf(selector / kActions); serial && length >= field + 4)
                    for (int b = 0; b < 4; ++b) message[field + size_t(b)] = uint8_t(serial >> (24 - 8 * b));
                Dispatch(message);
            } else if (action == 5) {
                const int32_t x = next(), y = next();
                if (shop) {
                    shop->HandleLButtonDown(x, y);
                    shop->HandleLButtonUp(x, y);
                    if (CShopGump* again = First<CShopGump>(&CGump::IsShopGump)) {
                        again->HandleLButtonDown(x, y);
                        again->HandleLButtonUp(x, y);
                    }
                }
            } else if (action == 6) {
                const uint8_t pick = next(), idles = next() % 64;
                if (bill && !bill->lineButtons.empty()) {
                    const auto& lb = bill->lineButtons[(pick / 2) % bill->lineButtons.size()];
                    CGump* b = (pick & 1) ? lb.down.get() : lb.up.get();
                    if (b) {
                        const GumpHandle h = b->handle();
                        b->HandleLButtonDown(1, 1);
                        for (int i = 0; i < idles && h.get(); ++i) h.get()->HandleMouseIdle();
                        if (CGump* still = h.get()) still->HandleLButtonUp(1, 1);
                    }
                }
            } else if (action == 7) {
                if (bill) BtnBillAccept(bill);
            } else if (action == 8) {
                setup.clock.Advance(uint32_t(next()) + 1);
                CGumpManager::Update();
            } else if (action == 9) {
                if (CTradeGump* t = First<CTradeGump>(&CGump::IsTradeGump))
                    if (CToggleControlGump* box = t->OwnBox()) {
                        box->HandleLButtonDown(2, 2);
                        box->HandleLButtonUp(2, 2);
                    }
            } else if (action == 10) {
                const uint8_t how = next();
                const int32_t x = next(), y = next();
                if (CHueGump* p = Picker()) {
                    if (how % 3 == 0) {
                        p->HandleLButtonDown(x, y);
                        p->HandleMouseDrag(x + 3, y + 3);
                        p->HandleLButtonUp(x, y);
                    } else if (how % 3 == 1) {
                        BtnHueShadeDown(p);
                    } else {
                        BtnHueShadeUp(p);
                    }
                }
            } else if (action == 11) {
                switch (next() % 5) {
                    case 0: if (shop) BtnShopScrollDown(shop); break;
                    case 1: if (shop) BtnShopScrollUp(shop); break;
                    case 2: if (bill) BtnBillScrollDown(bill); break;
                    case 3: if (bill) BtnBillScrollUp(bill); break;
                    default: if (bill) BtnBillClear(bill); break;
                }
            } else if (action == 12) {
                CGump* target = nullptr;
                switch (next() % 4) {
                    case 0: target = shop; break;
                    case 1: target = bill; break;
                    case 2: target = First<CTradeGump>(&CGump::IsTradeGump); break;
                    default: target = Picker(); break;
                }
                if (target) target->HandleRButtonUp(5, 5);
            } else if (action == 13) {
                const uint8_t pick = next(), amount = next();
                const uint32_t serial = kFirstItem + pick % kItems;
                if (amount & 0x80)
                    Dispatch(Be({{serial, 4}}, 0x1D));
                else
                    Dispatch(ContainerItem(serial, forge::kStockShortGraphic, amount, int16_t(10 + pick % kItems),
                                           pick % kItems < 4 ? kStock : kResale));
            } else if (action == 14) {
                if (CHueGump* p = Picker()) CGumpManager::DeleteGump(p);
            } else {
                const uint8_t which = next(), to = next();
                CGump* g = which % 3 == 0   ? static_cast<CGump*>(shop)
                           : which % 3 == 1 ? static_cast<CGump*>(bill)
                                            : static_cast<CGump*>(Picker());
                if (g) {
                    CThumbGump* t = g->IsShopGump()   ? static_cast<CShopGump*>(g)->Slider()
                                    : g->IsBillGump() ? static_cast<CBillGump*>(g)->Slider()
                                                      : static_cast<CHueGump*>(g)->Slider();
                    if (t) g->OnThumbMoved(t->Range() * to / 255, t->Range(), t);
                }
            }
            CObjectManager::FlushDeferredReleases();
            g_clientSock->clearPendingForTest();
            CGumpManager::FlushClosedGumps();
            Check(start, steps, at);
            writes.Check(setup.clock.TickCount());
        }
    } catch (const fuzzing::FatalReport&) {}
    CGumpManager::DeleteAllGumps();
    CGumpManager::FlushClosedGumps();
    g_clientSock->clearPendingForTest();
    return 0;
}
