// The vendor shop window over a forged vendor: the list layout (line heights, separators) and
// its hit test, the limits of the bill lines, the press counter of double clicks, and what a
// change of the vendor's stock does to the bill.
#include "charwin/shop_gump.h"

#include <gtest/gtest.h>

#include "charwin/commerce_world.h"
#include "controls/thumb_gump.h"
#include "core/gfx/font_manager.h"
#include "core/gfx/gump_art.h"
#include "core/gfx/skip_draw_handler.h"

namespace {

using namespace commercetest;

class ShopGumpTest : public CommerceWorld {};

uint16_t Pixel(CGump* g, int32_t x, int32_t y) { return g->currentBitmap()->row(y)[x]; }
const uint16_t kSeparator = forge::CommerceArtColour(58);

TEST_F(ShopGumpTest, LinesAreAsHighAsTheirArtOrTextAndSeparatorsStandBetweenThem) {
    FillStock();
    CShopGump* shop = OpenShop();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->gumpArt, 48);  // the window keeps the shop's gump type
    EXPECT_EQ(Bills(), 1);
    auto wrap = FontManager::CalcInfoWrap(9, (std::string(kLongName) + " at 7gp").c_str(), 100, 0);
    ASSERT_TRUE(wrap);
    struct Case {
        const char* what;
        int32_t line;
        int32_t height;
    } cases[] = {
        {"a 30-pixel art and one line of text", 0, 44},
        {"a 60-pixel art", 1, 60},
        {"a name wrapping to three lines", 2, std::max(44, wrap->totalHeight)},
    };
    int32_t y = 66;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = shop->LineText(c.line);
        const Size art = SkipDrawHandler::size(GetArt(0x4000 + VendorStock()[size_t(c.line)].graphic));
        EXPECT_EQ(CShopGump::LineHeight(text.c_str(), art.height), c.height);
        // No separator above the first line; one between every two lines, 18 pixels of room.
        if (c.line == 0) {
            EXPECT_NE(Pixel(shop, 40, y - 4), kSeparator);
        } else {
            EXPECT_EQ(Pixel(shop, 40, y), kSeparator);
            y += 18;
        }
        // The press that lands in the line's extent selects it.
        Click(shop, 150, std::max(64, y - 1));
        EXPECT_EQ(shop->selectedSerial, kFirstStockItem + uint32_t(c.line));
        y += c.height;
    }
    // The last line of a complete list has a separator below it.
    shop->firstVisible = shop->LineCount() - 1;
    CShopGump::Redraw(shop);
    EXPECT_EQ(Pixel(shop, 40, 66 + 44), kSeparator);
    EXPECT_NE(Pixel(shop, 40, 66 - 4), kSeparator);
}

TEST_F(ShopGumpTest, BuyAmountsStayWithinStockOneForResaleAnd999) {
    FillStock();
    CShopGump* shop = OpenShop();
    ASSERT_TRUE(shop);
    const uint32_t loaf = kFirstStockItem, nail = kFirstStockItem + 5, relic = kFirstResaleItem;
    struct Case {
        const char* what;
        int32_t layer;
        uint32_t serial;
        int32_t delta;
        int32_t amount;  // of the line afterwards, 0: no line
    } cases[] = {
        {"more than the stock of 5", 26, loaf, 10, 5},
        {"added again, still the stock", 26, loaf, 3, 5},
        {"down by 4", 26, loaf, -4, 1},
        {"down to 0 removes the line", 26, loaf, -1, 0},
        {"a decrease without a line", 26, loaf, -1, 0},
        {"a resale item once", 27, relic, 1, 1},
        {"and twice: still 1", 27, relic, 1, 1},
        {"1000 of a stock of 2000", 26, nail, 1000, 999},
        {"more: 999 at most", 26, nail, 5, 999},
        {"an item that is not in that layer", 27, nail, 1, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shop->ChangeBuyAmount(c.layer, c.serial, c.delta);
        const int32_t at = shop->FindLine(c.serial);
        EXPECT_EQ(at < 0 ? 0 : shop->bill[size_t(at)].amount, c.amount);
    }
    EXPECT_EQ(shop->Bill()->total, 1 * 100 + 999 * 1);
}

TEST_F(ShopGumpTest, TwelveDoubleClicksAddFifteenAndTheScrollArrowsMoveTheList) {
    FillStock();
    CShopGump* shop = OpenShop();
    ASSERT_TRUE(shop);
    for (int i = 0; i < 3; ++i) BtnShopScrollDown(shop);
    EXPECT_EQ(shop->firstVisible, 3);
    EXPECT_GT(shop->Slider()->Position(), 0);
    for (int i = 0; i < 12; ++i) DoubleClick(shop, 150, 70);
    const int32_t at = shop->FindLine(kFirstStockItem + 3);
    ASSERT_GE(at, 0);
    EXPECT_EQ(shop->bill[size_t(at)].amount, 9 * 1 + 3 * 2);
    // The arrows stop at both ends, crossing into the resale container on the way.
    for (int i = 0; i < 20; ++i) BtnShopScrollDown(shop);
    EXPECT_EQ(shop->firstVisible, 7);
    for (int i = 0; i < 20; ++i) BtnShopScrollUp(shop);
    EXPECT_EQ(shop->firstVisible, 0);
}

TEST_F(ShopGumpTest, StockLoweredLimitsTheLineAndStockRemovedDropsIt) {
    FillStock();
    CShopGump* shop = OpenShop();
    ASSERT_TRUE(shop);
    const uint32_t pear = kFirstStockItem + 4, apple = kFirstStockItem + 3;
    shop->ChangeBuyAmount(26, pear, 9);
    shop->ChangeBuyAmount(26, apple, 4);
    // The server sends the pear again with 3 left.
    Put(pear, kStock, forge::kStockShortGraphic, 3, 14, 10);
    shop->Update();
    ASSERT_GE(shop->FindLine(pear), 0);
    EXPECT_EQ(shop->bill[size_t(shop->FindLine(pear))].amount, 3);
    ASSERT_FALSE(messages_.lines.empty());
    EXPECT_NE(messages_.Newest().find("dropped to quantity (3)."), std::string::npos) << messages_.Newest();
    // The apple leaves the stock: its line goes with the tick.
    Dispatch(DeleteObject(apple));
    shop->Update();
    EXPECT_LT(shop->FindLine(apple), 0);
    EXPECT_EQ(messages_.Newest(), "Item removed from shopping list.");
    // An amount change of a line whose item has gone removes it too.
    shop->bill.push_back({26, 0x40009999, 0, 2});
    shop->ChangeBuyAmount(26, 0x40009999, 1);
    EXPECT_LT(shop->FindLine(0x40009999), 0);
}

TEST_F(ShopGumpTest, AVendorWithoutStockContainersShowsAnEmptyList) {
    Dispatch(MobileIncoming(0x00000500, kCentre + 2, kCentre));
    CGump* g = CGumpManager::OpenGump(Find(0x00000500), 48, nullptr, false);
    ASSERT_TRUE(g && g->IsShopGump());
    auto* shop = static_cast<CShopGump*>(g);
    EXPECT_EQ(shop->LineCount(), 0);
    DoubleClick(shop, 150, 70);
    EXPECT_TRUE(shop->bill.empty());
    BtnShopScrollDown(shop);
    EXPECT_EQ(shop->firstVisible, 0);
}

TEST_F(ShopGumpTest, ShopAndBillMoveAndCloseTogether) {
    FillStock();
    CShopGump* shop = OpenShop();
    ASSERT_TRUE(shop);
    CBillGump* bill = shop->Bill();
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->x, shop->x + 170);
    EXPECT_EQ(bill->y, shop->y + 214);
    shop->HandleLButtonDown(5, 5);  // on the frame, no line
    shop->HandleMouseDrag(25, 15);
    shop->HandleLButtonUp(25, 15);
    EXPECT_EQ(bill->x, shop->x + 170);
    EXPECT_EQ(bill->y, shop->y + 214);
    const GumpHandle shopHandle = shop->handle();
    bill->HandleRButtonUp(10, 10);
    EXPECT_FALSE(shopHandle.get());
    EXPECT_EQ(Shops(), 0);
    EXPECT_EQ(Bills(), 0);
    // The client's copies of the stock went with the window.
    EXPECT_FALSE(ContainerOf(kStock)->contents);
}

TEST_F(ShopGumpTest, GoldComesFromThePlayersStatusInThirtyTwoBits) {
    FillStock();
    CShopGump* shop = OpenShop();
    ASSERT_TRUE(shop);
    SetShopGold(kPlayer, 70000);
    EXPECT_EQ(shop->gold, 70000u);
    SetShopGold(kVendor, 5);  // not the player
    EXPECT_EQ(shop->gold, 70000u);
}

}  // namespace
