// The secure-trade window between the player and another player: two container panes (the own
// offer and the partner's), an accept box for each side and both names. The server opens it
// (0x6F action 0), fills the panes like any container, reflects the boxes (action 2) and closes
// it (action 1). The own box changes only when the server confirms; a right click anywhere on the
// window asks the server to cancel. Closing releases both trade containers from the world.
#pragma once
#include <cstdint>
#include <string>

#include "gumps/gump.h"

class CContainerGump;
class CMobile;
class CToggleControlGump;

namespace TradeArt {
constexpr int32_t kFrame = 2150;
constexpr int32_t kBoxOff = 2151, kBoxOffHover = 2152, kBoxOn = 2153, kBoxOnHover = 2154;
constexpr int32_t kPaneArt = 82;
constexpr Point kOwnPane{46, 88}, kPartnerPane{192, 71};
constexpr Point kOwnBox{52, 29}, kPartnerBox{266, 160};
constexpr int32_t kFont = 1, kHue = 902;
constexpr size_t kPartnerNameLength = 31;  // the name field holds 32 bytes with its zero
constexpr uint8_t kOpen = 0, kClose = 1, kBoxes = 2;
}  // namespace TradeArt

class CTradeGump : public CGump {
  public:
    CTradeGump(CMobile* partner, uint32_t ownContainer, uint32_t partnerContainer, const char* partnerName);
    ~CTradeGump() override;

    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseDrag(int32_t x, int32_t y) override;
    void OnChildClicked(CGump* child) override;
    bool IsDisposable() override { return false; }
    bool IsTradeGump() override { return true; }
    // Closes the panes, releases both trade containers and clears the partner's link.
    void OnClose() override;

    CContainerGump* OwnPane() const;
    CContainerGump* PartnerPane() const;
    CToggleControlGump* OwnBox() const;
    CToggleControlGump* PartnerBox() const;
    // The own pane's container serial, 0 without one.
    uint32_t OwnContainerSerial() const;
    // The window is the trade of these containers with a partner of this name (cut as it keeps it).
    bool Shows(uint32_t ownContainer, uint32_t partnerContainer, const std::string& name) const;
    // The server's action 2: both boxes as it says.
    void SetBoxes(bool own, bool partner);

    int32_t moving = 0;
    Point downPoint;
    std::string partnerName;
    GumpHandle ownPane, partnerPane, ownBox, partnerBox;
};

// Sends SecureTrade (0x6F) with a trailing zero byte; false when not sent.
bool SendSecureTrade(uint8_t action, uint32_t container, uint32_t value1, uint32_t value2);

// The mobile hooks of the world with the trade's cancel: a partner that goes away mid-trade sends
// action 1 for the own container. Installed at start-up after the world's own.
void InstallTradeHooks();
