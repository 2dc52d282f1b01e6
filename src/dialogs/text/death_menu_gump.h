// The death menu: the small modal window that offers playing on as a ghost or resurrection
// when the death fade ends and the player does not always play as a ghost.
#pragma once
#include <cstdint>

#include "gumps/gump.h"

class CDeathMenuGump : public CGump {
  public:
    static constexpr int32_t kWidth = 280, kHeight = 100;
    static constexpr int32_t kFrameArt = 5100, kButtonUp = 5050, kButtonDown = 5051;
    static constexpr int32_t kFont = 1, kTextHue = 902;
    // Centred on the game area, frame and texts drawn, the two buttons added as children.
    CDeathMenuGump();
    ~CDeathMenuGump() override;

    // Hit inside its frame while visible; a press raises it; a release of either button only
    // lets the mouse go (a right click keeps it); the pointer cursor; it is never dragged.
    bool HitTest(int32_t x, int32_t y) override;
    void HandleLButtonDown(int32_t x, int32_t y) override;
    void HandleLButtonUp(int32_t x, int32_t y) override;
    void HandleRButtonUp(int32_t x, int32_t y) override;
    void HandleMouseMove(int32_t x, int32_t y) override;
    bool IsDisposable() override { return false; }
    void OnClose() override;  // no longer the modal window
};

// The buttons: choice 2 (ghost) closes the menu; choice 1 (resurrection) leaves it open until
// the server confirms.
void BtnDeathPlayAsGhost(CGump* parent);
void BtnDeathResurrect(CGump* parent);

// The menu the death fade opens at its end (scene/death_fade.h), kept by handle: the death-status
// handler finds it and closes it.
namespace DeathFade {
// A menu still open closes first; the new one is linked and made the modal window.
void OpenDeathMenu();
CGump* DeathMenu();  // null when none is open
void CloseDeathMenu();
}  // namespace DeathFade
