// The vendor's buy window (minimal): its vendor, the mode, the bill lines and the partner bill
// window. A change of the vendor's stock limits or drops the bill line of that item.
#pragma once
#include <cstdint>
#include <vector>

#include "gumps/gump.h"
#include "gumps/window_factory.h"

struct BillLine {
    uint8_t layer = 0;  // the stock container's layer on the vendor (26 or 27)
    uint32_t serial = 0;
    uint16_t sellIndex = 0;
    uint16_t amount = 0;
};

class CShopGump : public CGump {
  public:
    static constexpr int32_t kArt = OpenGumpArt::kShop;

    CShopGump(int32_t x, int32_t y, CObj* vendor);

    bool IsShopGump() override { return true; }
    void OnClose() override;  // leaves the vendor's window slot
    CGump* PartnerGump() override { return billGump.get(); }

    // In buy mode: the bill line of the item is limited to its stock now, or dropped when the item
    // is no longer in the vendor's stock; then the window redraws.
    static void OnVendorItemChanged(CShopGump* window, uint32_t serial);
    static void Redraw(CShopGump* window);

    int32_t mode = 0;  // 0 buy
    std::vector<BillLine> bill;
    GumpHandle billGump;
    int32_t sent = 0;
    uint16_t playerGold = 0;  // the low 16 bits of the player's gold (0x11)
    int32_t redrawCount = 0;
};
