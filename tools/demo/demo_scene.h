// The demo scene: the client's scene drawn headless on a forged install and written as PNGs of
// the 640 x 480 view by the demo-scene tool. The world is built through the world model's own
// entry points (the map's centre, the player's place, the world sinks), the view follows the
// player, and each picture is what the headless backend was handed by the presentation.
//
// SceneSession is also what the scene's pixel tests and the scene benchmark stand on.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace platform {
class HeadlessVideo;
class SteppedClock;
}  // namespace platform

namespace demo {

constexpr Size kDemoSceneSize{640, 480};
constexpr uint32_t kDemoPlayerSerial = 0x00000100;

// Managers started over the install that MORAVEL_REGISTRY names, a headless frame of the given
// size, the world sinks and the scene's hooks installed, the player made (not yet placed).
class SceneSession {
  public:
    SceneSession();
    ~SceneSession();  // stops what Start started
    SceneSession(const SceneSession&) = delete;
    SceneSession& operator=(const SceneSession&) = delete;

    bool Start(Size frame, std::string* error);
    void Stop();

    // The player stands at (x, y, z): the map's centre goes there, the view follows.
    void Stand(int32_t x, int32_t y, int32_t z);
    // The player takes one step to the neighbouring cell (dx, dy in -1..1), as an acknowledged
    // step does: the centre moves, the ring scrolls by the step.
    void Step(int32_t dx, int32_t dy);
    // Time passes by ms: the mobiles step and the gumps (effects) update, as one game tick does.
    void Advance(uint32_t ms);
    // The redraw pass of one drawn tick, then the gumps over it and the presentation.
    void DrawTick();
    // The whole view queued and drawn.
    void RedrawWhole();
    // The last presented picture (frame size, picture order).
    std::vector<uint16_t> Picture() const;
    // The frame buffer unrolled from its ring start (frame size, picture order).
    std::vector<uint16_t> Unrolled() const;

  private:
    bool started_ = false;
    std::unique_ptr<platform::SteppedClock> clock_;
    std::unique_ptr<platform::HeadlessVideo> video_;
};

struct DemoPicture {
    std::string name;  // file stem
    std::vector<uint16_t> pixels;  // kDemoSceneSize, picture order
    // Where the thing the picture is named for stands (picture pixels; may reach past the edges):
    // the sitter, the rider, the explosion, the torch's light. Empty for the views of a place.
    Rect spot;
};

struct DemoSceneRun {
    std::vector<DemoPicture> pictures;
    // The picture after a one-tile step equals a whole redraw at the new place, pixel for pixel.
    bool scrollEqualsWhole = false;
    int64_t scrollDifferences = 0;
};

// Build the scene on the install MORAVEL_REGISTRY names and draw every picture. False with a
// reason in *error.
bool RunDemoScene(DemoSceneRun& run, std::string* error);

// Forge an install into a fresh temporary folder, run the demo on it and write one PNG per
// picture into folder (demo-scene-<name>.png); the temporary folder goes afterwards.
bool WriteDemoScene(const std::string& folder, DemoSceneRun& run, std::string* error);

}  // namespace demo
