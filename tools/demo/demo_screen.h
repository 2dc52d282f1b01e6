// A headless screen on which the demo pictures draw windows through the gump manager as the
// running client does: plain settings (no mouse thread, no tooltips), a stepped clock, the
// headless video at the picture's size, the demo managers and the gump manager started and a draw
// context over the frame; everything stops again in reverse when it goes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"
#include "platform/clock.h"
#include "platform/video_headless.h"

namespace demo {

class HeadlessGumpScreen {
  public:
    // withMouse also starts the mouse manager (the cursor table's art ranges).
    HeadlessGumpScreen(const char* title, Size size, bool withMouse);
    ~HeadlessGumpScreen();
    HeadlessGumpScreen(const HeadlessGumpScreen&) = delete;
    HeadlessGumpScreen& operator=(const HeadlessGumpScreen&) = delete;
    // False when the frame buffer or its draw context could not be made.
    bool ok() const { return ok_; }
    // The frame filled with one colour, from the ring's start.
    void Fill(uint16_t colour);
    // Every window drawn and presented; the picture, row by row.
    std::vector<uint16_t> Present();
    // Every window closed and freed.
    void CloseAll();

  private:
    platform::SteppedClock clock_;
    platform::HeadlessVideo video_;
    Size size_;
    bool withMouse_ = false;
    bool ok_ = false;
};

}  // namespace demo
