// The demo frame: one 640 x 480 picture that shows every element of the graphics layer side by
// side (a gump frame, hued and partially hued item art, each 8-bit font hued and partially hued,
// a wrapped paragraph, unicode text in its styles and a CJK line), drawn on a forged install and
// written as a PNG by the demo-frame tool. Each element has its own section and box; a section
// whose drawer is not linked in yet shows a labelled placeholder in the box instead.
#pragma once
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace demo {

constexpr Size kDemoFrameSize{640, 480};
// The 8-bit fonts the frame shows, 0 to kDemoFontCount - 1.
constexpr int kDemoFontCount = 10;

struct DemoSection {
    std::string label;
    Rect box;  // in frame pixels
};
// Every section of the frame in drawing order (a font's hued and partially hued lines are two).
const std::vector<DemoSection>& DemoSections();

// Draw the whole frame into target (its top-left is the frame's); the managers the elements use
// must be started (StartDemoManagers).
void DrawDemoFrame(Surface16& target);

// A framed box filled with `fill` and labelled in the tool's own small font, clipped to target.
void DrawPlaceholder(const Surface16& target, const Rect& box, const std::string& label, uint16_t fill);
// Text in the tool's 3 x 5 label font (upper case, digits, a little punctuation), each font
// pixel `scale` pixels wide; characters it lacks are blank. Returns the width drawn.
int32_t DrawLabel(const Surface16& target, Point at, const std::string& text, uint16_t colour, int32_t scale = 2);

// Forge an install into a fresh temporary folder, start the managers the frame needs on it, draw
// the frame and write it to pngPath; the folder goes afterwards. False with a reason in *error.
bool WriteDemoFrame(const std::string& pngPath, std::string* error);

}  // namespace demo
