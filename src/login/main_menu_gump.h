// The login screen: a 640 x 480 window at (0, 0) over a tiled backdrop with the title art, the
// embedded account-login panel and the login-screen buttons. Made at start and by every road back
// to the menu; it stores nothing itself: its maker keeps it in Login::state().mainMenu, and it
// clears that handle (and the panel's) when it closes.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CAcctLoginGump;

class CMainMenuGump : public CGump {
  public:
    static constexpr int32_t kArt = 5500, kBackdropArt = 3604, kBannerArt = 5536;
    static constexpr Point kBannerAt{0, 4};

    // Leaves the game view for the 640 x 480 login screen, builds the frame and the panel (stored
    // as Login::state().acctLogin, prefilled with the remembered account and, when remembered,
    // the password) and adds the login-screen buttons. The caller links it (AddGump, no parent).
    CMainMenuGump();
    ~CMainMenuGump() override;

    void Draw(const Rect& dirty) override;
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    // Enter reaching the menu itself goes to the embedded panel's login (the menu has no fields).
    void OnOK() override;
    void Update() override;
    uint32_t MsUntilTickWork(uint32_t now) override;  // its nearest child's
    bool UsesGameAreaOffset() override { return true; }
    bool IsDisposable() override { return false; }
    void OnClose() override;

    // The embedded panel, or null once it has gone.
    CAcctLoginGump* Panel() const;

    // Two members that stay empty: hit tests fail while the second is set.
    GumpHandle first, second;

  private:
    GumpHandle panel_;
};
