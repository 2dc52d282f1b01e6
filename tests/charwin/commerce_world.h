// A vendor, a trade partner and a connection for the commerce windows: the item world of
// item_world.h with the commerce handlers installed, a vendor mobile wearing its two stock
// containers (layer 26: six items, one of 5, one whose name wraps to three lines; layer 27:
// two), a partner mobile, a loopback connection whose sent messages a test reads back, and a
// recorder of the system-message stack.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charwin/bill_gump.h"
#include "charwin/commerce_messages.h"
#include "charwin/item_world.h"
#include "charwin/shop_gump.h"
#include "core/files/config.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/hue_manager.h"
#include "forge/commerce_files.h"
#include "platform/tcp_socket.h"
#include "support/screen_messages.h"
#include "world/obj.h"

namespace commercetest {

using namespace itemtest;

constexpr uint32_t kVendor = 0x00000300, kPartner = 0x00000400;
constexpr uint32_t kStock = 0x40001000, kResale = 0x40001001;
constexpr uint32_t kFirstStockItem = 0x40001100, kFirstResaleItem = 0x40001200;
constexpr const char* kLongName = "a very long wrapping name of a fine thing";

// The stock items of the forged vendor: graphic, amount, price, name.
struct StockItem {
    uint16_t graphic;
    uint16_t amount;
    uint32_t price;
    const char* name;
};
inline const std::vector<StockItem>& VendorStock() {
    static const std::vector<StockItem> s = {
        {forge::kStockShortGraphic, 5, 10, "loaf"},   {forge::kStockTallGraphic, 20, 25, "banner"},
        {forge::kStockShortGraphic, 3, 7, kLongName}, {forge::kStockShortGraphic, 40, 2, "apple"},
        {forge::kStockShortGraphic, 9, 12, "pear"},   {forge::kStockShortGraphic, 2000, 1, "nail"},
    };
    return s;
}

inline Bytes MobileIncoming(uint32_t serial, int32_t x, int32_t y) {
    return Msg(0x78, true)
        .u32(serial)
        .u16(kBody)
        .u16(uint16_t(x))
        .u16(uint16_t(y))
        .u8(0)
        .u8(0)
        .u16(0)
        .u8(0)
        .u8(1)
        .u32(0)
        .Var();
}

// 0x74 for the container: price and (name + its zero) per entry.
inline Bytes BuyList(uint32_t container, const std::vector<std::pair<uint32_t, std::string>>& entries) {
    Msg m(0x74, true);
    m.u32(container).u8(uint32_t(entries.size()));
    for (const auto& [price, name] : entries) {
        m.u32(price).u8(uint32_t(name.size() + 1));
        for (char c : name) m.u8(uint8_t(c));
        m.u8(0);
    }
    return m.Var();
}

struct Offer {
    uint32_t serial;
    uint16_t graphic, hue, amount, price;
    std::string name;
};
inline Bytes SellList(uint32_t vendor, const std::vector<Offer>& offers, int32_t count = -1) {
    Msg m(0x9E, true);
    m.u32(vendor).u16(count < 0 ? uint32_t(offers.size()) : uint32_t(count));
    for (const Offer& o : offers) {
        m.u32(o.serial).u16(o.graphic).u16(o.hue).u16(o.amount).u16(o.price).u16(uint32_t(o.name.size()));
        for (char c : o.name) m.u8(uint8_t(c));
    }
    return m.Var();
}
inline Bytes BuyAnswer(uint32_t vendor, uint8_t flag) { return Msg(0x3B, true).u32(vendor).u8(flag).Var(); }
inline Bytes TradeMessage(uint8_t action, uint32_t serial, uint32_t v1, uint32_t v2, const char* name = nullptr) {
    Msg m(0x6F, true);
    m.u8(action).u32(serial).u32(v1).u32(v2).u8(name ? 1 : 0);
    if (name) {
        for (const char* p = name; *p; ++p) m.u8(uint8_t(*p));
        m.u8(0);
    }
    return m.Var();
}
inline Bytes DyeRequest(uint32_t serial, uint16_t echo, uint16_t model) {
    return Msg(0x95).u32(serial).u16(echo).u16(model).b;
}

class CommerceWorld : public ItemWorld {
  protected:
    void SetUp() override {
        ItemWorld::SetUp();
        HueManager::ResetForTest();
        HueManager::startup();
        FontManager::startup();
        InstallCommerceMessages();
        savedName_ = g_settings.PlayerName;
        g_settings.PlayerName = "Tester";
        ASSERT_TRUE(listener_.listen({platform::kLoopback, 0}));
        g_clientSock = std::make_unique<CClientSock>();
        g_clientSock->setLoginStreamSuppressed(true);
        ASSERT_EQ(g_clientSock->connect(platform::kLoopback, listener_.port(), 0x01020304u), 1);
        g_clientSock->clearPendingForTest();
        g_inGame = true;
        Dispatch(MobileIncoming(kVendor, kCentre + 1, kCentre));
        Dispatch(MobileIncoming(kPartner, kCentre - 1, kCentre));
        ASSERT_TRUE(MobileOf(kVendor) && MobileOf(kPartner));
        Dispatch(EquipItem(kStock, Graphics::kShopStock, 26, kVendor));
        Dispatch(EquipItem(kResale, Graphics::kShopStock, 27, kVendor));
        ASSERT_TRUE(ContainerOf(kStock) && ContainerOf(kResale));
    }
    void TearDown() override {
        SetMobileHooks(nullptr);
        g_inGame = false;
        g_settings.PlayerName = savedName_;
        ItemWorld::TearDown();
        g_clientSock.reset();
        FontManager::shutdown();
        HueManager::ResetForTest();
    }

    // The forged stock (ordered by x, so by index) and its buy lists.
    void FillStock(size_t resale = 2) {
        std::vector<std::pair<uint32_t, std::string>> prices;
        const auto& stock = VendorStock();
        for (size_t i = 0; i < stock.size(); ++i) {
            Put(kFirstStockItem + uint32_t(i), kStock, stock[i].graphic, stock[i].amount, int16_t(10 + i), 10);
            prices.push_back({stock[i].price, stock[i].name});
        }
        Dispatch(BuyList(kStock, prices));
        std::vector<std::pair<uint32_t, std::string>> resalePrices;
        for (size_t i = 0; i < resale; ++i) {
            Put(kFirstResaleItem + uint32_t(i), kResale, forge::kStockShortGraphic, 1, int16_t(10 + i), 10);
            resalePrices.push_back({uint32_t(100 + i), "relic " + std::to_string(i)});
        }
        Dispatch(BuyList(kResale, resalePrices));
    }
    // The buy window as the server opens it (0x24 type 48).
    CShopGump* OpenShop() {
        Dispatch(OpenContainer(kVendor, 48));
        return Shop();
    }
    static CShopGump* Shop() {
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsShopGump() && !g->IsClosed()) return static_cast<CShopGump*>(g);
        return nullptr;
    }
    static int Shops() {
        return CountWindows([](CGump* g) { return g->IsShopGump(); });
    }
    static int Bills() {
        return CountWindows([](CGump* g) { return g->IsBillGump(); });
    }

    // The messages sent since the last call, each whole.
    std::vector<Bytes> Sent() {
        auto s = g_clientSock->pendingSend();
        std::vector<Bytes> out;
        for (size_t at = 0; at < s.size();) {
            size_t n = PacketLengthOf(s[at]);
            if (IsVariableLength(s[at])) n = at + 3 <= s.size() ? size_t(s[at + 1]) << 8 | s[at + 2] : 0;
            if (n == 0 || at + n > s.size()) n = s.size() - at;
            out.emplace_back(s.begin() + std::ptrdiff_t(at), s.begin() + std::ptrdiff_t(at + n));
            at += n;
        }
        g_clientSock->clearPendingForTest();
        return out;
    }
    // A left click, or two within the double-click time, at a window point.
    static void Click(CGump* g, int32_t x, int32_t y) {
        g->HandleLButtonDown(x, y);
        g->HandleLButtonUp(x, y);
    }
    static void DoubleClick(CGump* g, int32_t x, int32_t y) {
        Click(g, x, y);
        Click(g, x, y);
    }
    // Press a button, let the repeat run `idles` idle calls, release.
    static void Hold(CGump* button, int32_t idles) {
        button->HandleLButtonDown(1, 1);
        for (int32_t i = 0; i < idles; ++i) button->HandleMouseIdle();
        button->HandleLButtonUp(1, 1);
    }

    mvtest::ScopedScreenMessages messages_;
    platform::TcpListener listener_;
    std::string savedName_;
};

}  // namespace commercetest
