// The death fade: when the player dies the game view darkens one step per drawn tick, "You are
// dead." appears half way, and at the end the client either answers as a ghost (the
// AssumePlayAsGhost setting) or opens the death menu. While the fade runs the view buffer holds
// its redraws back, so that nothing repaints the darkening picture. The text and the menu are
// windows: the fade asks for them through DeathFadeWindows, which the text windows install.
//
// Main thread only.
#pragma once
#include <cstdint>

namespace DeathFade {
constexpr int32_t kLastStep = 32;
constexpr int32_t kBarkStep = 16;
constexpr uint8_t kChoiceGhost = 2;
// The text shown half way: centred in the game view, hue 0, font 3, not persistent.
constexpr const char* kDeadText = "You are dead.";
constexpr uint16_t kDeadTextHue = 0, kDeadTextFont = 3;

// The death-status handler starts the fade (step 1).
void Start();
// 0 while no fade runs, else the step about to be drawn (1 .. 31).
int32_t Step();
void SetStep(int32_t step);

// The scene part of the overlay step: the dirty rectangles while no fade runs, else one
// darkening of the view in the ring and the fade's next step.
void DrawScene();

// The windows of the fade; without any installed (NoDeathWindows) the fade only darkens and
// answers the server.
class DeathFadeWindows {
  public:
    virtual ~DeathFadeWindows() = default;
    // kDeadText over the middle of the game view.
    virtual void ShowDeadText() = 0;
    // The death menu as the modal window (the fade ends without AssumePlayAsGhost).
    virtual void OpenDeathMenu() = 0;
};
class NoDeathWindows : public DeathFadeWindows {
  public:
    void ShowDeadText() override {}
    void OpenDeathMenu() override {}
};
void SetWindows(DeathFadeWindows* windows);  // null: NoDeathWindows

void ResetForTest();
}  // namespace DeathFade
