// The vendor's shop window: in buy mode the items of the vendor's two stock containers (layers 26
// and 27) with the names and prices of the buy list (0x74); in sell mode the offers of the sell
// list (0x9E). A double click adds a line to the bill, the companion window (bill_gump.h) that
// the shop opens beside itself; the shop owns the bill lines and the bill edits them through
// ChangeBuyAmount and ChangeSellAmount. Shop and bill hold each other by handle, move together
// and close together.
//
// Nothing is held across ticks by pointer: the first visible and selected stock items are kept
// as an index into the stock walk and a serial, the offers are the shop's own copies.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"
#include "gumps/gump.h"
#include "gumps/window_factory.h"

class CBillGump;
class CContainerObj;
class CItemObj;
class CThumbGump;

struct BillLine {
    uint8_t layer = 0;  // buy mode: the stock container's layer on the vendor (26 or 27)
    uint32_t serial = 0;  // buy: the stock item; sell: the offered item
    uint16_t sellIndex = 0;  // sell mode: the offer's index
    uint16_t amount = 0;  // 1 .. 999
};

struct SellOffer {
    uint32_t serial = 0;
    uint16_t graphic = 0;  // art = graphic + 0x4000
    uint16_t hue = 0;
    uint16_t amount = 0;  // how many may be sold
    uint16_t price = 0;
    std::string name;
    bool operator==(const SellOffer&) const = default;
};

namespace ShopArt {
constexpr int32_t kBuyFrame = 2160, kSellFrame = 2162;
constexpr int32_t kSeparator = 57;  // 57, 58, 59: left end, middle, right end
constexpr int32_t kThumb = 2088;
constexpr int32_t kFirstStockLayer = 26, kSecondStockLayer = 27;
constexpr int32_t kFont = 9;
constexpr int32_t kSelectedHue = 33, kLineHue = 543;
constexpr int32_t kMaxAmount = 999;
constexpr int32_t kTextWidth = 100;
constexpr int32_t kMinLineHeight = 44;
constexpr int32_t kSeparatorHeight = 18;
constexpr Rect kListRect{30, 58, 228, 236};  // inclusive edges, as the layout counts them
constexpr Point kBillOffset{170, 214};
}  // namespace ShopArt

class CShopGump : public CGump {
  public:
    static constexpr int32_t kArt = OpenGumpArt::kShop;

    // Buy mode: the vendor's stock; opens its bill as a top-level window.
    CShopGump(int32_t x, int32_t y, CObj* vendor);
    // Sell mode: the offers copied.
    CShopGump(int32_t x, int32_t y, CObj* vendor, std::vector<SellOffer> offers);
    ~CShopGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    // Lines whose stock item left and did not come back by this tick are removed.
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return pendingGone.empty() ? kNoTickWork : 0; }
    bool AcceptsDrop() override { return true; }
    bool IsShopGump() override { return true; }
    // Leaves the vendor's window slot, empties the client's copies of the stock, closes the bill.
    void OnClose() override;
    CGump* PartnerGump() override;

    // In buy mode: the bill line of the item is limited to its stock now, or dropped when the item
    // is no longer in the vendor's stock (each with its screen message); then the bill redraws.
    static void OnVendorItemChanged(CShopGump* window, uint32_t serial);
    static void Redraw(CShopGump* window);

    // Add a signed delta to the bill line of an item, creating or removing it (limits: the stock,
    // 1 for layer 27, the offer's amount, 999); then the bill's total and picture.
    void ChangeBuyAmount(int32_t layer, uint32_t serial, int32_t delta);
    void ChangeSellAmount(int32_t offerIndex, int32_t delta);

    // ---- what the bill and the callbacks read ----
    CBillGump* Bill() const;  // defined with the bill
    CThumbGump* Slider() const;
    CContainerObj* StockContainer(int32_t layer) const;  // null when the vendor has none there
    // The stock item of the serial in the layer's container, or null.
    CItemObj* StockItem(int32_t layer, uint32_t serial) const;
    struct StockEntry {
        CItemObj* item = nullptr;
        int32_t layer = 0;
    };
    // The buy list: the layer-26 container's items, then the layer-27 container's.
    std::vector<StockEntry> StockItems() const;
    int32_t LineCount() const;  // stock items or offers
    int32_t FindLine(uint32_t serial) const;  // index into bill, -1 when none
    // The height of one list line (art, wrapped text, at least 44) without its separator.
    static int32_t LineHeight(const char* text, int32_t artHeight);
    std::string LineText(int32_t line) const;  // "%s at %dgp" of a list line
    // The press counter's step: 1 (1..9), 2 (10..19), 5 (20..49), 10; the counter grows to 100.
    static int32_t NextStep(int32_t& counter);

    // ---- fields ----
    int32_t sellMode = 0;
    int32_t firstVisible = 0;  // index into the buy list or the offers
    uint32_t selectedSerial = 0;  // buy mode
    int32_t selectedLayer = ShopArt::kFirstStockLayer;
    int32_t selectedOffer = 0;
    int32_t entryHit = 0;
    int32_t awaitingAnswer = 0;  // set by SendBill until the server's 0x3B, and while closing
    std::vector<SellOffer> offers;
    std::vector<BillLine> bill;  // in the order added
    std::vector<uint32_t> pendingGone;  // lines whose stock item left this tick
    uint32_t gold = 0;  // the player's gold (0x11): 32 bits, as the status message carries it
    GumpHandle billGump;
    GumpHandle slider;
    int32_t dragStarted = 0, buttonDown = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    Point downPoint;
    int32_t redrawCount = 0;

  private:
    void Build(int32_t art);
    void DrawList();
    void LinkVendorSlot(CObj* vendor);
    void RemoveLine(size_t index);
    void LinesChanged();
};

// The player's gold reached every open shop window (its bill redraws). Called by the status
// message of the player.
void SetShopGold(uint32_t playerSerial, uint32_t gold);

// The bill's side of the shop, defined with the bill (bill_gump.cpp), so that the shop's code needs
// no more of the bill than these. Each takes the bill window (null or another kind: nothing).
namespace ShopBill {
// Makes the shop's bill at (x, y) as a top-level window; its handle.
GumpHandle Open(CShopGump* shop, int32_t x, int32_t y, int32_t sellMode);
// The lines changed: the total again and the picture.
void LinesChanged(CGump* bill);
// Line index went (remaining left): the first shown line follows.
void LineRemoved(CGump* bill, size_t index, size_t remaining);
void Redraw(CGump* bill);
bool Signing(CGump* bill);
}  // namespace ShopBill

// The button callbacks of the shop (their windows are the shop).
void BtnShopScrollDown(CGump* shop);
void BtnShopScrollUp(CGump* shop);
// A double click on a hit line: one press-counter step more of the selected line.
void ShopChangeAmount(CShopGump* shop);
