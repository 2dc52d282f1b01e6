// The bill beside the shop: the shown lines and their buttons, the held + and its steps, clear,
// the signature (width, ticks, "NoName"), the messages sent, the server's answers, the sell
// form's totals, and a bill too long for one message.
#include "charwin/bill_gump.h"

#include <gtest/gtest.h>

#include "charwin/commerce_world.h"
#include "controls/button_gump.h"
#include "core/gfx/font_manager.h"

namespace {

using namespace commercetest;

// Adds to the commerce world the helpers that look inside an open bill: its line buttons, its list
// of child windows and its drawn pixels. The tests drive the button handlers directly and then
// check the shop's bill, the window's fields and the bytes sent.
class BillGumpTest : public CommerceWorld {
  protected:
    // Uses EXPECT_TRUE because gtest's fatal assertions need a function that returns void, and
    // this one hands back the shop.
    CShopGump* OpenFilled() {
        FillStock();
        CShopGump* shop = OpenShop();
        EXPECT_TRUE(shop && shop->Bill());
        return shop;
    }
    // Finds the held + of one bill line by its item serial. A line scrolled out of view has no
    // entry in lineButtons, so the result is null for it.
    static CButtonGump* UpButton(CBillGump* bill, uint32_t serial) {
        for (const auto& b : bill->lineButtons)
            if (b.serial == serial) return static_cast<CButtonGump*>(b.up.get());
        return nullptr;
    }
    // Walks the bill's children instead of counting lineButtons, so a button that stays attached
    // after its entry is gone still shows up. passesValue tells the line buttons from the bill's
    // other buttons: an empty bill counts 0, and three shown lines count 6.
    static int LineButtonChildren(CBillGump* bill) {
        int n = 0;
        for (CGump* c = bill->firstChild; c; c = c->nextSibling)
            n += c->IsButtonGump() && static_cast<CButtonGump*>(c)->passesValue ? 1 : 0;
        return n;
    }
    // The first row from the top with a pixel other than the panel's in the columns.
    static int32_t InkTop(CGump* g, int32_t left, int32_t right, uint16_t panel) {
        // Searches rows 160 to 189 and columns left to right - 1. It returns -1 when the whole
        // area has the panel's colour.
        Bitmap16* b = g->currentBitmap();
        for (int32_t y = 160; y < 190; ++y)
            for (int32_t x = left; x < right; ++x)
                if (b->row(y)[x] != panel) return y;
        return -1;
    }
};

TEST_F(BillGumpTest, FourLinesShowThreeWithButtonsAndScrollingMovesThem) {
    CShopGump* shop = OpenFilled();
    CBillGump* bill = shop->Bill();
    for (uint32_t i = 0; i < 4; ++i) shop->ChangeBuyAmount(26, kFirstStockItem + i, 1);
    ASSERT_EQ(bill->lineButtons.size(), 3u);
    EXPECT_EQ(LineButtonChildren(bill), 6);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bill->lineButtons[i].serial, kFirstStockItem + i);
        // The rows stand at 76, 104 and 132.
        EXPECT_EQ(bill->lineButtons[i].up.get()->y, int32_t(76 + 28 * i));
        EXPECT_EQ(bill->lineButtons[i].up.get()->x, 186);
        EXPECT_EQ(bill->lineButtons[i].down.get()->x, 206);
    }
    BtnBillScrollDown(bill);
    EXPECT_EQ(bill->firstVisible, 1);
    ASSERT_EQ(bill->lineButtons.size(), 3u);
    // Scrolling moves the serials on by one while the rows stay where they were.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bill->lineButtons[i].serial, kFirstStockItem + 1 + i);
        EXPECT_EQ(bill->lineButtons[i].up.get()->y, int32_t(76 + 28 * i));
    }
    // Still six, so the line that went out of view left no button behind.
    EXPECT_EQ(LineButtonChildren(bill), 6);
    // From 1 the first two presses reach 2 and 3. The third changes nothing, since 3 is the index
    // of the last of the four lines.
    BtnBillScrollDown(bill);
    BtnBillScrollDown(bill);
    BtnBillScrollDown(bill);
    EXPECT_EQ(bill->firstVisible, 3);  // the last line at the top, no further
    BtnBillScrollUp(bill);
    EXPECT_EQ(bill->firstVisible, 2);
}

TEST_F(BillGumpTest, HeldPlusAddsOneNineTimesThenTwoFiveAndTen) {
    CShopGump* shop = OpenFilled();
    CBillGump* bill = shop->Bill();
    const uint32_t nail = kFirstStockItem + 5;
    shop->ChangeBuyAmount(26, nail, 1);
    CButtonGump* up = UpButton(bill, nail);
    ASSERT_TRUE(up);
    // Looks the line up by serial on each call, so no reference into the bill's vector is held
    // while the amounts change.
    auto amount = [&] { return shop->bill[size_t(shop->FindLine(nail))].amount; };
    up->HandleLButtonDown(1, 1);  // the press acts once
    // These idle calls only use up the delay before the repeat: the amount stays at the 2 that the
    // press made. The next idle call is the first that repeats.
    for (int i = 0; i < CButtonGump::kRepeatDelay; ++i) up->HandleMouseIdle();
    EXPECT_EQ(amount(), 2);
    // The step grows with the number of actions: 1 to 9 add 1 each, 10 to 19 add 2, 20 to 49 add
    // 5, and from 50 on each adds 10. Starting from an amount of 1, that gives 10, 30, 180, 190
    // and 210 at the points checked.
    struct Step {
        int fires;  // actions so far
        int amount;
    } steps[] = {{9, 1 + 9}, {19, 1 + 9 + 20}, {49, 1 + 9 + 20 + 150}, {50, 1 + 9 + 20 + 150 + 10}, {52, 1 + 9 + 20 + 150 + 30}};
    // The press itself was the first action.
    int fired = 1;
    for (const Step& s : steps) {
        while (fired < s.fires) {
            up->HandleMouseIdle();
            ++fired;
        }
        EXPECT_EQ(amount(), s.amount) << "after " << s.fires;
    }
    up->HandleLButtonUp(1, 1);
    EXPECT_EQ(bill->repeatCount, 0);  // the release restarts the counter
}

TEST_F(BillGumpTest, ClearEmptiesTheBillAndItsButtons) {
    CShopGump* shop = OpenFilled();
    CBillGump* bill = shop->Bill();
    BtnBillClear(bill);  // empty: nothing changes
    EXPECT_TRUE(shop->bill.empty());
    EXPECT_EQ(LineButtonChildren(bill), 0);
    for (uint32_t i = 0; i < 5; ++i) shop->ChangeBuyAmount(26, kFirstStockItem + i, 2);
    shop->ChangeBuyAmount(27, kFirstResaleItem, 1);
    // Six lines are in the bill, but only three are shown, with two buttons each.
    EXPECT_EQ(LineButtonChildren(bill), 6);
    BtnBillClear(bill);
    EXPECT_TRUE(shop->bill.empty());
    EXPECT_TRUE(bill->lineButtons.empty());
    // Finishes pending closes first, so that the count below sees the child list in its final
    // state.
    CGumpManager::FlushClosedGumps();
    EXPECT_EQ(LineButtonChildren(bill), 0);
    EXPECT_EQ(bill->total, 0);
}

TEST_F(BillGumpTest, TheSignatureGrowsSixPixelsATickAndAWideNameIsSentOnTheTwentyFirst) {
    CShopGump* shop = OpenFilled();
    CBillGump* bill = shop->Bill();
    std::string name;
    // A missing measurement counts as width 0 and keeps the loop going, so the limit of 250
    // characters is what guarantees an end. The assertion after the loop checks that the width was
    // really reached.
    while (name.size() < 250 && FontManager::CalcInfo(5, name.c_str()).value_or(FontManager::LineInfo{}).size.width < 200)
        name += "W";
    ASSERT_GE(FontManager::CalcInfo(5, name.c_str())->size.width, 200);
    g_settings.PlayerName = name;
    shop->ChangeBuyAmount(26, kFirstStockItem, 2);
    shop->ChangeBuyAmount(27, kFirstResaleItem, 1);
    // Takes away whatever went out earlier, so that the later checks see only what signing sends.
    Sent();
    // Accept is the area at (34, 196) - (54, 218) of the bill's picture.
    CGump* accept = bill->GetGumpAt(44, 207, nullptr);
    ASSERT_TRUE(accept && accept->IsButtonGump());
    Click(accept, 2, 2);
    EXPECT_TRUE(bill->signing);
    for (int tick = 1; tick <= 20; ++tick) {
        bill->Update();
        // Tick 20 gives 120, still under the limit of 124. Tick 21 would give 126, and that is the
        // one that ends the signature and sends the bill.
        EXPECT_EQ(bill->signatureWidth, std::min(6 * tick, 124));
        // Signing blocks every arrow of both windows, and Clear.
        if (tick == 10) {
            BtnBillAmountUp(bill);
            BtnBillScrollDown(bill);
            BtnBillClear(bill);
            ASSERT_EQ(shop->bill.size(), 2u) << "Clear during the signature empties the purchase";
            BtnShopScrollDown(shop);
            DoubleClick(shop, 150, 70);
            EXPECT_EQ(shop->bill[0].amount, 2);
            EXPECT_EQ(shop->firstVisible, 0);
        }
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(bill->signing);
    bill->Update();
    EXPECT_FALSE(bill->signing);
    EXPECT_TRUE(shop->awaitingAnswer);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The length 0x0016 is 22: 8 bytes of header and 7 for each of the two lines. A line is one
    // byte, a serial of four bytes and an amount of two, high byte first.
    const Bytes golden = {0x3B, 0x00, 0x16, 0x00, 0x00, 0x03, 0x00, 0x02,              //
                          26,   0x40, 0x00, 0x11, 0x00, 0x00, 0x02,                     // loaf x2
                          27,   0x40, 0x00, 0x12, 0x00, 0x00, 0x01};                    // relic x1
    EXPECT_EQ(sent[0], golden);
    // The server's 1: the bill may be changed and signed again.
    Dispatch(BuyAnswer(kVendor, 1));
    EXPECT_FALSE(shop->awaitingAnswer);
    EXPECT_EQ(bill->signatureWidth, 0);
    EXPECT_EQ(Bills(), 1);
    // Its 0 closes both windows.
    Dispatch(BuyAnswer(kVendor, 0));
    EXPECT_EQ(Shops(), 0);
    EXPECT_EQ(Bills(), 0);
}

TEST_F(BillGumpTest, APlayerWithoutANameSignsAsNoName) {
    g_settings.PlayerName.clear();
    EXPECT_STREQ(CBillGump::SignatureName(), "NoName");
    CShopGump* shop = OpenFilled();
    CBillGump* bill = shop->Bill();
    // One pixel sampled before signing serves as the background for the whole area searched below.
    const uint16_t before = bill->currentBitmap()->row(200)[80];
    BtnBillAccept(bill);
    bill->Update();
    bill->Update();
    bool inked = false;
    // Two ticks uncover 12 pixels, so 12 columns are searched, 74 to 85.
    for (int32_t y = 194; y < 194 + 20 && !inked; ++y)
        for (int32_t x = 74; x < 86; ++x) inked |= bill->currentBitmap()->row(y)[x] != before;
    EXPECT_TRUE(inked);
}

TEST_F(BillGumpTest, TheSellBillShowsNoGoldAndItsTotalOnePixelLower) {
    CShopGump* buy = OpenFilled();
    buy->ChangeBuyAmount(26, kFirstStockItem, 1);  // total 10
    // The gold equals the total, so both figures have the same digits and their top rows can be
    // compared.
    SetShopGold(kPlayer, 10);
    const int32_t buyTotal = InkTop(buy->Bill(), 70, 110, forge::CommerceArtColour(2161));
    const int32_t buyGold = InkTop(buy->Bill(), 188, 228, forge::CommerceArtColour(2161));
    ASSERT_GT(buyTotal, 0);
    EXPECT_EQ(buyGold, buyTotal);
    // The sell list leaves a single shop window open, the sell one, so the buy bill's rows have to
    // be measured before this.
    Dispatch(SellList(kVendor, {{0x40002000, forge::kStockShortGraphic, 0, 4, 5, "cup"},
                                {0x40002001, forge::kStockShortGraphic, 0, 0, 3, "bowl"}}));
    CShopGump* sell = Shop();
    ASSERT_TRUE(sell && sell->sellMode);
    EXPECT_EQ(Shops(), 1);
    EXPECT_EQ(sell->x, 100);
    EXPECT_EQ(CGumpManager::TopGump(), sell->Bill());  // the bill raised
    sell->ChangeSellAmount(0, 2);  // total 10 again
    sell->ChangeSellAmount(0, 9);  // at most the offer's 4
    sell->ChangeSellAmount(1, 1);  // an offer of none adds no line
    EXPECT_EQ(sell->bill.size(), 1u);
    EXPECT_EQ(sell->bill[0].amount, 4);
    // Back from 4 to 2 cups at 5 each. The total is 10 again, the same digits as on the buy bill,
    // which the row comparison needs.
    sell->ChangeSellAmount(0, -2);
    EXPECT_EQ(sell->Bill()->total, 10);
    const uint16_t panel = forge::CommerceArtColour(2163);
    // The sell total stands in the columns where the buy bill shows the gold.
    EXPECT_EQ(InkTop(sell->Bill(), 188, 228, panel), buyTotal + 1);
    EXPECT_EQ(InkTop(sell->Bill(), 60, 110, panel), -1);  // no second figure
    Sent();
    EXPECT_TRUE(SendBill(sell));
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The length 0x000F is 15: 9 bytes of header, ending in a two-byte line count, and 6 for the
    // line. Unlike a buy line, it has no byte before the serial.
    EXPECT_EQ(sent[0], (Bytes{0x9F, 0x00, 0x0F, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x40, 0x00, 0x20, 0x00, 0x00, 0x02}));
}

TEST_F(BillGumpTest, ABillTooLongForOneMessageIsNotSent) {
    CShopGump* shop = OpenFilled();
    Sent();
    // 9361 buy lines fit in 65535 bytes; one more does not.
    shop->bill.assign(9361, BillLine{26, kFirstStockItem, 0, 1});
    EXPECT_TRUE(SendBill(shop));
    // 8 + 7 x 9361 is exactly 65535, the most a two-byte length can hold. One more line would make
    // 65542.
    EXPECT_EQ(Sent().at(0).size(), 8u + 7u * 9361u);
    shop->bill.push_back(BillLine{26, kFirstStockItem, 0, 1});
    // Stands in for the server's answer to the first bill, so that the refusal below comes from
    // the length alone.
    shop->awaitingAnswer = 0;
    EXPECT_FALSE(SendBill(shop));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(messages_.Newest(), "The bill is too long.");
    // A refused bill must not leave the shop waiting, since no answer will come for it.
    EXPECT_FALSE(shop->awaitingAnswer);
}

TEST_F(BillGumpTest, TheTotalOfLargePricesNeedsSixtyFourBits) {
    CShopGump* shop = OpenFilled();
    std::vector<std::pair<uint32_t, std::string>> prices(6, {uint32_t(INT32_MAX), "gem"});
    Dispatch(BuyList(kStock, prices));
    shop->ChangeBuyAmount(26, kFirstStockItem + 5, 999);
    shop->ChangeBuyAmount(26, kFirstStockItem + 3, 40);
    // 999 + 40 = 1039 pieces come to about 2.2 trillion. The cast comes before the multiplication,
    // so the expected value is itself computed in 64 bits.
    EXPECT_EQ(shop->Bill()->total, int64_t(INT32_MAX) * 1039);
}

}  // namespace
