// The bill beside every shop window: the chosen lines (amount, name, price) with a + and a - on
// each shown line, the total and, when buying, the player's gold; clear and accept. Accepting
// writes the player's name as a signature, 6 pixels a tick, and the completed signature sends the
// purchase (0x3B) or the sale (0x9F). The lines belong to the shop; the bill keeps only the
// index of its first shown line and the handles of its line buttons.
#pragma once
#include <cstdint>
#include <vector>

#include "core/gfx/geometry.h"
#include "gumps/gump.h"

class CShopGump;
class CThumbGump;

namespace BillArt {
constexpr int32_t kBuyFrame = 2161, kSellFrame = 2163;
constexpr int32_t kAmountUp = 55, kAmountDown = 56;
constexpr int32_t kFont = 9, kLineHue = 543, kTotalHue = 902;
constexpr int32_t kSignatureFont = 5, kSignatureHue = 902;
constexpr int32_t kSignatureStep = 6, kSignatureMaxWidth = 124;
constexpr Point kSignatureAt{74, 194};
constexpr int32_t kLineStep = 28;
constexpr Rect kListRect{32, 66, 228, 156};  // inclusive edges
constexpr const char* kNoName = "NoName";
constexpr const char* kTooLong = "The bill is too long.";
// A message's length field holds 16 bits.
constexpr size_t kMaxMessage = 0xFFFF;
}  // namespace BillArt

class CBillGump : public CGump {
  public:
    CBillGump(int32_t x, int32_t y, CShopGump* shop, int32_t sellMode);
    ~CBillGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void HandleMouseIdle() override;
    void OnThumbMoved(int32_t position, int32_t range, CThumbGump* thumb) override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t) override { return signing ? 0 : kNoTickWork; }
    bool AcceptsDrop() override { return true; }
    bool IsBillGump() override { return true; }
    void OnClose() override;  // closes the shop

    void ComputeTotal();
    void Redraw();
    void UpdateLineButtons();

    CShopGump* Shop() const;
    CThumbGump* Slider() const;
    // The signature text: the player's name, or "NoName".
    static const char* SignatureName();

    struct LineButtons {
        uint32_t serial = 0;
        GumpHandle up, down;
    };

    int32_t sellMode = 0;
    int32_t signing = 0;
    GumpHandle shop;
    int32_t firstVisible = 0;  // index into the shop's bill lines
    int64_t total = 0;  // sum of amount x price: 999 x a 32-bit price needs more than 32 bits
    int32_t signatureWidth = 0;
    GumpHandle slider;
    std::vector<LineButtons> lineButtons;
    int32_t dragStarted = 0, buttonDown = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    Point downPoint;
    int32_t redrawCount = 0;
};

// Sends the shop's bill (0x3B buy, 0x9F sell) and marks the shop as awaiting the answer. A bill
// whose message would pass 65535 bytes is not sent: "The bill is too long." shows instead.
// False when nothing was sent.
bool SendBill(CShopGump* shop);

void BtnBillScrollDown(CGump* bill);
void BtnBillScrollUp(CGump* bill);
void BtnBillAmountUp(CGump* bill);
void BtnBillAmountDown(CGump* bill);
void BtnBillClear(CGump* bill);
void BtnBillAccept(CGump* bill);
