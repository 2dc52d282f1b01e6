// The death fade: when the player dies the game view darkens one step per drawn tick, "You are
// dead." appears half way, and at the end the client either answers as a ghost (the
// AssumePlayAsGhost setting) or opens the death menu. While the fade runs the view buffer holds
// its redraws back, so that nothing repaints the darkening picture.
//
// Main thread only.
#pragma once
#include <cstdint>

class CGump;

namespace DeathFade {
constexpr int32_t kLastStep = 32;
constexpr int32_t kBarkStep = 16;
constexpr uint8_t kChoiceGhost = 2;

// The death-status handler starts the fade (step 1).
void Start();
// 0 while no fade runs, else the step about to be drawn (1 .. 31).
int32_t Step();
void SetStep(int32_t step);

// The scene part of the overlay step: the dirty rectangles while no fade runs, else one
// darkening of the view in the ring and the fade's next step.
void DrawScene();

// The death menu opened at the end of a fade (null when none is open); the death-status
// handler closes it.
CGump* DeathMenu();
void CloseDeathMenu();

void ResetForTest();
}  // namespace DeathFade
