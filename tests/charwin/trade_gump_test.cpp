// The secure-trade window against the trade messages: the open and its refusal for an ignored
// partner, the own box that waits for the server, the partner's pane that takes nothing and
// gives nothing, the right-click cancel, the partner leaving mid-trade, and what closing
// releases.
#include "charwin/trade_gump.h"

#include <gtest/gtest.h>

#include "charwin/commerce_world.h"
#include "controls/toggle_control_gump.h"
#include "core/app/speech_lists.h"

namespace {

using namespace commercetest;

// The fixture puts kGift in the partner's box but never creates kOffered, which serves only as the
// serial of an item on the cursor.
constexpr uint32_t kOwnBox = 0x40003000, kTheirBox = 0x40003001, kOffered = 0x40003100, kGift = 0x40003101;

// SetUp leaves two linked trade containers and an empty record of sent messages, with no window
// yet. Each test then dispatches its own open, mostly through Open(), which needs both containers
// to exist first.
class TradeGumpTest : public CommerceWorld {
  protected:
    void SetUp() override {
        CommerceWorld::SetUp();
        // The ignore list outlives a test, so an entry left behind would make a later open be
        // refused. It is therefore cleared here and again in TearDown.
        GetSpeechLists().ignore.clear();
        // The server makes both trade containers, then opens the window.
        Put(kOwnBox, kPlayer, forge::kContainerGraphic);
        Put(kTheirBox, kPartner, forge::kContainerGraphic);
        // A fatal failure here keeps the test body from running, so the tests may use both
        // containers unchecked.
        ASSERT_TRUE(ContainerOf(kOwnBox) && ContainerOf(kTheirBox));
        // The press at 22, 22 in ThePartnersPaneRefusesDropsAndLifts is aimed at this item.
        Put(kGift, kTheirBox, forge::kStockShortGraphic, 1, 20, 20);
        // Sent() hands over the messages and empties the record, so the counts in the tests cover
        // only what the tests cause.
        Sent();
    }
    void TearDown() override {
        GetSpeechLists().ignore.clear();
        CommerceWorld::TearDown();
    }
    static CTradeGump* Window() {
        // A closed window can still be in the list, so it is skipped. The type test must come
        // before the cast.
        for (CGump* g = CGumpManager::TopGump(); g; g = g->nextSibling)
            if (g->IsTradeGump() && !g->IsClosed()) return static_cast<CTradeGump*>(g);
        return nullptr;
    }
    // Returns null when the open was refused, so callers assert the result before using it.
    CTradeGump* Open() {
        Dispatch(TradeMessage(0, kPartner, kOwnBox, kTheirBox, "Partner"));
        return Window();
    }
    // The expected cancel is 17 bytes, the 0x0011 in its length field: id, length and action 1
    // take four, the container four, high byte first (0x40003000 gives 40 00 30 00), and nine
    // zeros fill the rest.
    static Bytes Cancel(uint32_t container) {
        return {0x6F, 0x00, 0x11, 0x01, uint8_t(container >> 24), uint8_t(container >> 16), uint8_t(container >> 8),
                uint8_t(container), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }
};

TEST_F(TradeGumpTest, TheOpenMakesBothPanesAndLinksThemBack) {
    CTradeGump* t = Open();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->owner(), MobileOf(kPartner));
    EXPECT_EQ(MobileOf(kPartner)->tradeWindow.get(), t);
    EXPECT_EQ(t->partnerName, "Partner");
    ASSERT_TRUE(t->OwnPane() && t->PartnerPane());
    EXPECT_EQ(t->OwnPane()->tradeWindow.get(), t);
    EXPECT_TRUE(t->OwnPane()->ownTradePane);
    EXPECT_FALSE(t->PartnerPane()->ownTradePane);
    EXPECT_EQ(ContainerOf(kOwnBox)->containerGump.get(), t->OwnPane());
    EXPECT_EQ(ContainerOf(kTheirBox)->containerGump.get(), t->PartnerPane());
    // This fits the right-click test, where the window outlasts the click until the server closes
    // it.
    EXPECT_FALSE(t->IsDisposable());
    EXPECT_TRUE(t->PartnerBox()->disabled);
}

TEST_F(TradeGumpTest, AnIgnoredPartnersOfferIsCancelledAndOpensNothing) {
    GetSpeechLists().ignore.push_back({"Partner", kPartner});
    EXPECT_FALSE(Open());
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Cancel(kOwnBox));
}

TEST_F(TradeGumpTest, TheOwnBoxWaitsForTheServersWord) {
    CTradeGump* t = Open();
    ASSERT_TRUE(t);
    CToggleControlGump* box = t->OwnBox();
    box->HandleLButtonDown(2, 2);
    box->HandleLButtonUp(2, 2);
    // The click only asks. The mark changes when the server's action 2 arrives below.
    EXPECT_FALSE(box->checked);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Action 2 names the own container, followed by the wanted state 1 as four bytes and five
    // zeros, again 17 bytes.
    EXPECT_EQ(sent[0], (Bytes{0x6F, 0x00, 0x11, 0x02, 0x40, 0x00, 0x30, 0x00, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
    // The first flag is the own box and the second the partner's, so 1, 0 checks only the own one.
    Dispatch(TradeMessage(2, kOwnBox, 1, 0));
    EXPECT_TRUE(box->checked);
    EXPECT_FALSE(t->PartnerBox()->checked);
    Dispatch(TradeMessage(2, kTheirBox, 1, 1));  // either container names the trade
    EXPECT_TRUE(t->PartnerBox()->checked);
    // The partner's box takes no clicks.
    t->PartnerBox()->HandleLButtonDown(2, 2);
    t->PartnerBox()->HandleLButtonUp(2, 2);
    EXPECT_TRUE(t->PartnerBox()->checked);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TradeGumpTest, ThePartnersPaneRefusesDropsAndLifts) {
    CTradeGump* t = Open();
    ASSERT_TRUE(t);
    HeldItem.serial = kOffered;
    EXPECT_EQ(t->PartnerPane()->DropHeldItem(30, 30), 0);
    // HeldItem is shared state. It is emptied so that the lift below is refused because of the
    // pane, not because the cursor is already full.
    HeldItem = HeldItemRecord{};
    CContainerGump* pane = t->PartnerPane();
    // The pointer moves 18 pixels each way between press and release, to make this a drag rather
    // than a click.
    pane->HandleLButtonDown(22, 22);
    pane->HandleMouseDrag(40, 40);
    pane->HandleLButtonUp(40, 40);
    EXPECT_TRUE(actions_.lifts.empty());
}

TEST_F(TradeGumpTest, ARightClickOnAPaneCancelsAndTheServerCloses) {
    CTradeGump* t = Open();
    ASSERT_TRUE(t);
    // The handle yields null once the window is gone, when the raw pointer could no longer be
    // used.
    const GumpHandle h = t->handle();
    t->PartnerPane()->HandleRButtonUp(5, 5);
    EXPECT_TRUE(h.get());  // open until the server says
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The click was on the partner's pane, yet the cancel names the own container.
    EXPECT_EQ(sent[0], Cancel(kOwnBox));
    // The close names the partner's container, the other one from the cancel, and still finds the
    // trade.
    Dispatch(TradeMessage(1, kTheirBox, 0, 0));
    EXPECT_FALSE(h.get());
    // Both trade containers left the world with the window, the partner's link with them.
    CObjectManager::FlushDeferredReleases();
    EXPECT_FALSE(Find(kOwnBox));
    EXPECT_FALSE(Find(kTheirBox));
    EXPECT_FALSE(Find(kGift));
    EXPECT_FALSE(MobileOf(kPartner)->tradeWindow);
}

TEST_F(TradeGumpTest, ThePartnerLeavingMidTradeCancels) {
    CTradeGump* t = Open();
    ASSERT_TRUE(t);
    const GumpHandle h = t->handle();
    Dispatch(DeleteObject(kPartner));
    // Unlike the right click, this closes the window without waiting for the server's close.
    EXPECT_FALSE(h.get());
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], Cancel(kOwnBox));
}

TEST_F(TradeGumpTest, AnUnknownContainerGetsNoPaneAndTheWindowClosesItself) {
    // No container has the serial 0x40009999, so only the own side lacks a pane.
    Dispatch(TradeMessage(0, kPartner, 0x40009999, kTheirBox, "Partner"));
    CTradeGump* t = Window();
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->OwnPane());
    EXPECT_TRUE(t->PartnerPane());
    const GumpHandle h = t->handle();
    t->HandleRButtonUp(5, 5);  // nothing to cancel with: the window goes
    EXPECT_FALSE(h.get());
    EXPECT_TRUE(Sent().empty());
}

// A container has one window: an open that names one container for both sides gets one pane,
// and the pane keeps its container's link.
TEST_F(TradeGumpTest, OneContainerForBothSidesGetsOnePane) {
    Dispatch(TradeMessage(0, kPartner, kOwnBox, kOwnBox, "Partner"));
    CTradeGump* t = Window();
    ASSERT_TRUE(t);
    ASSERT_TRUE(t->OwnPane());
    // The own side gets the single pane.
    EXPECT_FALSE(t->PartnerPane());
    EXPECT_EQ(ContainerOf(kOwnBox)->containerGump.get(), t->OwnPane());
}

TEST_F(TradeGumpTest, BadOpensAndNamesAreRefusedOrCut) {
    struct Case {
        const char* what;
        Bytes message;
        bool opens;
        const char* logged;
    } cases[] = {
        {"a partner that is an item", TradeMessage(0, kOwnBox, kOwnBox, kTheirBox), false, "no known mobile"},
        {"an unknown partner", TradeMessage(0, 0x00009999, kOwnBox, kTheirBox), false, "no known mobile"},
        {"cut inside the fixed fields", Head(TradeMessage(0, kPartner, kOwnBox, kTheirBox), 12), false, "cut"},
        {"a close of a container with no trade", TradeMessage(1, kGift, 0, 0), false, nullptr},
        {"an unknown action", TradeMessage(9, kPartner, kOwnBox, kTheirBox), false, nullptr},
    };
    // No case opens a window, so the cases can share one world without cleaning up between them. A
    // null logged text means the log is not checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string log = Dispatch(c.message);
        EXPECT_EQ(Window() != nullptr, c.opens);
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
    const std::string longName(60, 'n');
    Dispatch(TradeMessage(0, kPartner, kOwnBox, kTheirBox, longName.c_str()));
    ASSERT_TRUE(Window());
    // Of the 60 characters sent, 31 are kept.
    EXPECT_EQ(Window()->partnerName, std::string(31, 'n'));
    // A second open from the same partner replaces the first window.
    Dispatch(TradeMessage(0, kPartner, kOwnBox, kTheirBox, "Again"));
    // The long-named window was still open before this message, so a count of 1 shows it was
    // replaced.
    EXPECT_EQ(CountWindows([](CGump* g) { return g->IsTradeGump(); }), 1);
}

}  // namespace
