// The commerce messages' handling of what the server sends: the buy list's pairing with the
// stock and its cut entries, the sell list's records and refusals, and the cut fixed fields of
// each message.
#include "charwin/commerce_messages.h"

#include <gtest/gtest.h>

#include "charwin/commerce_world.h"
#include "charwin/course_gump.h"
#include "charwin/spell_messages.h"
#include "charwin/trade_gump.h"
#include "forge/world_files.h"

#include <functional>

namespace {

using namespace commercetest;

class CommerceMessagesTest : public CommerceWorld {
  protected:
    void SetUp() override {
        CommerceWorld::SetUp();
        for (uint32_t i = 0; i < 4; ++i) Put(kFirstStockItem + i, kStock, forge::kStockShortGraphic, 5, int16_t(10 + i), 10);
    }
    static CItemObj* StockItem(uint32_t i) { return ItemOf(kFirstStockItem + i); }
};

TEST_F(CommerceMessagesTest, TheBuyListPairsWithTheStockInOrderAndStopsAtACutEntry) {
    Dispatch(BuyList(kStock, {{1, "old"}, {2, "old"}, {3, "old"}, {4, "old"}}));
    Dispatch(BuyList(kStock, {{10, "bread"}, {20, ""}}));
    EXPECT_EQ(StockItem(0)->vendorPrice, 10);
    EXPECT_EQ(StockItem(0)->vendorText, "bread");
    EXPECT_EQ(StockItem(1)->vendorPrice, 20);
    EXPECT_EQ(StockItem(1)->vendorText, "");
    // Fewer entries than items: the rest lose theirs.
    EXPECT_EQ(StockItem(2)->vendorPrice, 0);
    EXPECT_EQ(StockItem(3)->vendorText, "");

    // A name length of 0 (its "last byte" would lie before it) is an empty name.
    Dispatch(Msg(0x74, true).u32(kStock).u8(1).u32(7).u8(0).Var());
    EXPECT_EQ(StockItem(0)->vendorPrice, 7);
    EXPECT_EQ(StockItem(0)->vendorText, "");

    // Names end at their zero within the length; the last byte is never part of the name.
    Dispatch(Msg(0x74, true).u32(kStock).u8(2).u32(5).u8(4).u8('a').u8(0).u8('b').u8('c').u32(6).u8(3).u8('x').u8('y').u8('z').Var());
    EXPECT_EQ(StockItem(0)->vendorText, "a");
    EXPECT_EQ(StockItem(1)->vendorText, "xy");

    // Three entries announced, the second cut inside its name: the first applies, the list ends.
    Bytes cut = BuyList(kStock, {{11, "one"}, {12, "second name"}, {13, "three"}});
    const std::string log = Dispatch(Head(cut, 8 + 9 + 5 + 3));
    EXPECT_NE(log.find("cut"), std::string::npos) << log;
    EXPECT_EQ(StockItem(0)->vendorPrice, 11);
    EXPECT_EQ(StockItem(1)->vendorPrice, 0);
    EXPECT_EQ(StockItem(2)->vendorPrice, 0);
}

// The price is 32 bits unsigned: kept and shown whole up to 4294967295.
TEST_F(CommerceMessagesTest, PricesKeepTheirThirtyTwoBits) {
    Dispatch(BuyList(kStock, {{0x80000000u, "gem"}, {0xFFFFFFFFu, "crown"}}));
    EXPECT_EQ(StockItem(0)->vendorPrice, 0x80000000u);
    EXPECT_EQ(StockItem(1)->vendorPrice, 0xFFFFFFFFu);
    CShopGump* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->LineText(0), "gem at 2147483648gp");
    EXPECT_EQ(shop->LineText(1), "crown at 4294967295gp");
}

TEST_F(CommerceMessagesTest, BuyListAndBuyAnswerRefusals) {
    struct Case {
        const char* what;
        Bytes message;
        const char* logged;
    } cases[] = {
        {"an unknown container", BuyList(0x40009999, {{1, "x"}}), "no known container"},
        {"a mobile is no stock", BuyList(kVendor, {{1, "x"}}), "no known container"},
        {"serial 0", BuyList(0, {{1, "x"}}), nullptr},
        {"cut before the count", Head(BuyList(kStock, {{1, "x"}}), 6), "cut"},
        {"an answer for an unknown vendor", BuyAnswer(0x00009999, 0), "unknown"},
        {"an answer cut short", Head(BuyAnswer(kVendor, 0), 6), "cut"},
    };
    Dispatch(BuyList(kStock, {{9, "keep"}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Dispatch(c.message);
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
        EXPECT_EQ(StockItem(0)->vendorPrice, 9);
    }
}

TEST_F(CommerceMessagesTest, TheSellListCopiesItsRecordsAndRefusesWhatItCannotShow) {
    struct Case {
        const char* what;
        Bytes message;
        int shops;
        size_t offers;
        const char* logged;
    } cases[] = {
        {"an unknown vendor", SellList(0x00009999, {{1, 1, 0, 1, 1, "a"}}), 0, 0, "no known mobile"},
        {"a vendor that is an item", SellList(kStock, {{1, 1, 0, 1, 1, "a"}}), 0, 0, "no known mobile"},
        {"vendor serial 0", SellList(0, {{1, 1, 0, 1, 1, "a"}}), 0, 0, nullptr},
        {"a count of 0", SellList(kVendor, {{1, 1, 0, 1, 1, "a"}}, 0), 0, 0, nullptr},
        {"cut inside the count", Head(SellList(kVendor, {}), 8), 0, 0, "cut"},
        {"three announced, two whole", Head(SellList(kVendor, {{1, 1, 0, 1, 1, "ab"}, {2, 1, 0, 1, 1, "cd"}, {3, 1, 0, 1, 1, "ef"}}), 9 + 2 * 16 + 5), 1, 2, "cut"},
        {"a name with a zero inside", SellList(kVendor, {{1, 1, 0, 1, 1, std::string("ab\0cd", 5)}}), 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Dispatch(c.message);
        EXPECT_EQ(Shops(), c.shops);
        if (CShopGump* s = Shop()) {
            EXPECT_EQ(s->offers.size(), c.offers);
            EXPECT_EQ(s->offers[0].name, c.offers == 1 ? "ab" : "ab");
            EXPECT_EQ(Bills(), 1);
            CGumpManager::DeleteGump(s);
        }
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
    // A second sell list replaces the first window: one shop at a time.
    Dispatch(SellList(kVendor, {{1, 1, 0, 1, 1, "a"}}));
    Dispatch(SellList(kVendor, {{2, 1, 0, 1, 1, "b"}}));
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(Shops(), 1);
    EXPECT_EQ(Bills(), 1);
    EXPECT_EQ(Shop()->offers[0].name, "b");
}

TEST_F(CommerceMessagesTest, ADyeRequestCutShortOpensNothing) {
    const std::string log = Dispatch(Head(DyeRequest(0x40004000, 1, 2), 6));
    EXPECT_NE(log.find("cut"), std::string::npos) << log;
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsHueGump(); }), 0);
}

// A window the server replaces per message (a map, a sell list, a trade) is freed as its
// replacement opens, not at the end of the burst; the same window's message again leaves the open
// window as it is.
TEST_F(CommerceMessagesTest, AWindowReplacedPerMessageIsFreedAtOnceAndAnUnchangedOneStays) {
    constexpr uint32_t kMap = 0x40005000, kOwnBox = 0x40005001, kTheirBox = 0x40005002;
    InstallSpellWindowMessages();
    Put(kMap, kPack, forge::kMapGraphic);
    Put(kOwnBox, kPlayer, forge::kContainerGraphic);
    Put(kTheirBox, kPartner, forge::kContainerGraphic);
    auto first = [](auto is) -> CGump* {
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (!g->IsClosed() && is(g)) return g;
        return nullptr;
    };
    struct Case {
        const char* kind;
        std::function<Bytes(uint16_t)> message;  // the n-th change of the window
        std::function<bool(CGump*)> is;
    };
    const Case cases[] = {
        {"maps",
         [](uint16_t n) { return Msg(0x90).u32(kMap).u16(5021).u16(0).u16(0).u16(5120).u16(4096).u16(200 + n % 2).u16(160).b; },
         [](CGump* g) { return g->IsCourseGump(); }},
        {"sell lists", [](uint16_t n) { return SellList(kVendor, {{1, 1, 0, 1, uint16_t(1 + n % 2), "a"}}); },
         [](CGump* g) { return g->IsShopGump(); }},
        {"trades", [](uint16_t n) { return TradeMessage(0, kPartner, kOwnBox, kTheirBox, n % 2 ? "Two" : "One"); },
         [](CGump* g) { return g->IsTradeGump(); }},
    };
    CGumpManager::FreeClosedAfterEachMessage(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Dispatch(c.message(0));
        CGump* w = first(c.is);
        ASSERT_NE(w, nullptr);
        Dispatch(c.message(0));
        EXPECT_EQ(first(c.is), w) << "the same window again is left as it is";
        EXPECT_FALSE(w->IsClosed());
        for (uint16_t n = 1; n <= 20; ++n) {
            Dispatch(c.message(n));
            ASSERT_EQ(CGumpManager::ClosedPending(), 0u) << "after " << n;
            ASSERT_EQ(CountWindows(c.is), 1) << "after " << n;
        }
        CGumpManager::DeleteAllGumps();
    }
    CGumpManager::FreeClosedAfterEachMessage(false);
}

}  // namespace
