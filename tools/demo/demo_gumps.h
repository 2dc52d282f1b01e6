// The demo gumps: one 640 x 480 picture of the gump layer at work, drawn headless on a forged
// install and written as a PNG by the demo-gumps tool. Over a background of tiled gump art stand
// a framed window (nine pieces with ornaments) holding a button and a check box, a tiled window,
// a bar, a container window opened by art number, a minimised window, and the tooltip of the
// tiled window, which the mouse has rested on for longer than the tooltip delay. The frame
// buffer is read as a ring with its start away from index 0, so the picture is the ring unrolled.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace demo {

constexpr Size kDemoGumpsSize{640, 480};
// The ring start of the frame buffer while the picture is drawn.
constexpr int32_t kDemoGumpsRingStart = 640 * 173 + 211;
// The tooltip number of the tiled window (its text is in the forged tooltip sections).
constexpr int32_t kDemoTooltipNumber = 1012;
// Where the mouse rests (over the tiled window) and the cursor size the tooltip steps past.
constexpr Point kDemoMouse{60, 300};
constexpr Size kDemoCursor{32, 32};

// What one run drew, in picture order (row by row from the top-left), kDemoGumpsSize pixels each.
struct DemoGumpsRun {
    std::vector<uint16_t> scene;  // the background alone
    std::vector<uint16_t> firstPicture;  // presented while the hover had just begun: no tooltip
    std::vector<uint16_t> picture;  // presented after the delay: with the tooltip
    std::vector<uint16_t> frameAfter;  // the frame buffer after that present, unrolled
    // Screen rectangles of what was opened (the minimised window at its minimised place).
    Rect framed, tiled, bar, container, minimised, button, checkBox, tooltip;
    Rect minimisedNormal;  // where the minimised window stood before it was minimised
};

// Start the managers, draw the scene and the gumps as above, present twice, and stop them again,
// on the install that MORAVEL_REGISTRY names. False with a reason in *error.
bool RunDemoGumps(DemoGumpsRun& run, std::string* error);

// Forge an install into a fresh temporary folder, run the demo on it and write the presented
// picture with the tooltip to pngPath; the folder goes afterwards. False with a reason in *error.
bool WriteDemoGumps(const std::string& pngPath, std::string* error);

}  // namespace demo
