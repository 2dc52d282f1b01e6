// The test server's commerce world played against the client's handlers: every message the
// server model sends goes through the client's dispatch, and what the client sends back goes to
// the model. An ignored partner's offer is cancelled and the server hears the cancel; each of the
// server's hostile commands is logged by the client, which keeps its windows within their bounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "charwin/commerce_world.h"
#include "charwin/hue_gump.h"
#include "core/app/speech_lists.h"
#include "testshard/commerce_model.h"

namespace {

using namespace commercetest;
namespace cs = testshard::CommerceSerials;

class CommerceShard : public CommerceWorld {
  protected:
    void SetUp() override {
        CommerceWorld::SetUp();
        model_ = std::make_unique<testshard::CommerceModel>(kPlayer, kPack, nullptr,
                                                            [this](const std::string& n) { notes_.push_back(n); });
        Play(model_->Enter(kCentre, kCentre));
        ASSERT_NE(MobileOf(cs::kIgnoredPartner), nullptr);
        Sent();
    }
    void TearDown() override {
        GetSpeechLists() = SpeechLists{};
        CommerceWorld::TearDown();
    }
    std::string Play(const testshard::CommerceModel::Messages& messages) {
        std::string log;
        for (const auto& m : messages) log += Dispatch(m);
        return log;
    }
    std::string Command(const std::string& text) {
        testshard::CommerceModel::Messages out;
        EXPECT_TRUE(model_->Command(text, out)) << text;
        return Play(out);
    }
    // The client's messages since the last look, answered by the model and played back.
    std::string Answer() {
        std::string log;
        for (const Bytes& m : Sent()) {
            testshard::CommerceModel::Messages out;
            model_->Receive(m.data(), m.size(), out);
            log += Play(out);
        }
        return log;
    }
    bool Noted(const std::string& part) const {
        for (const std::string& n : notes_)
            if (n.find(part) != std::string::npos) return true;
        return false;
    }
    static int DyeWindows() {
        return CountWindows([](CGump* g) { return g->IsHueGump() && static_cast<CHueGump*>(g)->dyeReply; });
    }
    static int Trades() {
        return CountWindows([](CGump* g) { return g->IsTradeGump(); });
    }

    std::unique_ptr<testshard::CommerceModel> model_;
    std::vector<std::string> notes_;
};

TEST_F(CommerceShard, AnIgnoredPartnersOfferIsCancelledAndTheServerHearsTheCancel) {
    GetSpeechLists().ignore.push_back({cs::kIgnoredPartnerName, cs::kIgnoredPartner});
    const std::string log = Command("ignored-trade");
    EXPECT_NE(log.find("is ignored; the offer is refused"), std::string::npos) << log;
    EXPECT_EQ(Trades(), 0);
    ASSERT_NE(Find(cs::kIgnoredOwnBox), nullptr);
    const std::vector<Bytes> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes cancel = TradeMessage(1, cs::kIgnoredOwnBox, 0, 0);
    EXPECT_EQ(sent[0], cancel);  // 17 bytes: action 1 for the own container, no name
    testshard::CommerceModel::Messages out;
    ASSERT_TRUE(model_->Receive(sent[0].data(), sent[0].size(), out));
    Play(out);
    EXPECT_TRUE(Noted("the ignored partner's offer cancelled by the client: 0x6F action 1"));
    EXPECT_EQ(Find(cs::kIgnoredOwnBox), nullptr);
    EXPECT_EQ(Find(cs::kIgnoredTheirBox), nullptr);
}

TEST_F(CommerceShard, EachHostileCommandIsLoggedAndTheWindowsKeepTheirBounds) {
    // The shop open, as the vendor's use opens it: the stock and its buy lists.
    Msg use(0x06);
    use.u32(cs::kVendor);
    g_clientSock->sendPacket(use.b.data(), use.b.size());
    Answer();
    ASSERT_EQ(Shops(), 1);
    struct Case {
        const char* command;
        std::vector<const char*> logged;
    };
    const Case cases[] = {
        {"hostile buy-list", {"handleShopBuyList: entry 2 of 3 is cut; the list ends there."}},
        {"hostile sell-list",
         {"handleShopSellList: entry 1 of 5 is cut; the list ends there.",
          "handleShopSellList: vendor 0x40003300 is no known mobile; nothing opens."}},
        {"hostile answer", {"handleBuyItems: vendor 0x00003999 is unknown; skipped.", "handleBuyItems: message of"}},
        {"hostile trade",
         {"handleSecureTrade: partner 0x40003300 is no known mobile; nothing opens.", "handleSecureTrade: message of"}},
        {"hostile dye", {"handleDye: message of", "a dye window is open; the request for 0x40003300 waits its turn."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string log = Command(c.command);
        for (const char* line : c.logged) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        EXPECT_TRUE(Noted(std::string("hostile 0x")));
        EXPECT_LE(Shops(), 1);
        EXPECT_LE(DyeWindows(), 1);
        EXPECT_EQ(Trades(), 0);
        if (CContainerObj* stock = ContainerOf(cs::kStock))
            for (CObj* i = stock->contents; i; i = i->nextWorld)
                if (i->IsDynamic()) {
                    EXPECT_LE(static_cast<CItemObj*>(i)->vendorText.size(), CommerceLimits::kNameLength);
                }
        // The buy list's names: L = 0 is empty, the long one whole, the price kept whole (32 bits).
        if (std::string(c.command) != "hostile buy-list") continue;
        bool empty = false, top = false;
        for (CObj* i = ContainerOf(cs::kStock)->contents; i; i = i->nextWorld) {
            if (!i->IsDynamic()) continue;
            auto* item = static_cast<CItemObj*>(i);
            empty = empty || (item->vendorPrice == 5 && item->vendorText.empty());
            top = top || (item->vendorPrice == 0xFFFFFFFFu && item->vendorText == std::string(200, 'n'));
        }
        EXPECT_TRUE(empty && top);
    }
    // The sell window (one offer) replaced the shop; one dye window waits for its answer.
    ASSERT_EQ(Shops(), 1);
    EXPECT_EQ(Shop()->sellMode, 1);
    EXPECT_EQ(DyeWindows(), 1);
}

}  // namespace
