// The demo frame: one 640 x 480 picture that shows every element of the graphics layer side by
// side (a gump frame, hued and partially hued item art, each 8-bit font hued and partially hued,
// a wrapped paragraph, unicode text in its styles and a CJK line), drawn on a forged install and
// written as a PNG by the demo-frame tool. Each element has its own section and box; a section
// whose data the install lacks shows a labelled placeholder in the box instead.
#pragma once
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace demo {

constexpr Size kDemoFrameSize{640, 480};
// The 8-bit fonts the frame shows, 0 to kDemoFontCount - 1.
constexpr int kDemoFontCount = 10;

// Where the sections put their pieces, relative to the section's box, and what they draw with, so
// that tests can find them. Item art: slots of this size from (x, y), row 0 the three demo items
// plain then hued by kDemoItemHues[0], row 1 hued by the other two.
struct DemoItemSlots {
    int32_t x, y, width, height;
};
constexpr DemoItemSlots kDemoItemSlot{4, 14, 30, 30};
constexpr int64_t kDemoItemHues[] = {2, 4, 1500};
// A font line: the font's number in font 0, the sample from this column on, hue by font.
constexpr int32_t kDemoFontSampleX = 52;
constexpr int32_t kDemoFontHues[] = {2, 3, 5, 6, 7, 8, 1200};
// Unicode text colours and the selected units.
constexpr uint16_t kDemoUnicodeColour = 0x7FE0;  // yellow
constexpr uint16_t kDemoSelectedColour = 0x03FF;  // cyan
struct DemoSelection {
    int32_t first, last;
};
constexpr DemoSelection kDemoSelection{10, 16};

struct DemoSection {
    std::string label;
    Rect box;  // in frame pixels
};
// Every section of the frame in drawing order (a font's hued and partially hued lines are two).
const std::vector<DemoSection>& DemoSections();

// Draw the whole frame into target (its top-left is the frame's); the managers the elements use
// must be started (StartDemoManagers).
void DrawDemoFrame(Surface16& target);

// Start the managers the frame draws with on the install that MORAVEL_REGISTRY names, and stop
// them again (the unicode fonts are unmapped, so the install may go afterwards).
void StartDemoManagers();
void StopDemoManagers();

// A framed box filled with `fill` and labelled in the tool's own small font, clipped to target.
void DrawPlaceholder(const Surface16& target, const Rect& box, const std::string& label, uint16_t fill);
// Text in the tool's 3 x 5 label font (upper case, digits, a little punctuation), each font
// pixel `scale` pixels wide; characters it lacks are blank. Returns the width drawn.
int32_t DrawLabel(const Surface16& target, Point at, const std::string& text, uint16_t colour, int32_t scale = 2);

// Forge an install into a fresh temporary folder, start the managers the frame needs on it, draw
// the frame and write it to pngPath; the folder goes afterwards. False with a reason in *error.
bool WriteDemoFrame(const std::string& pngPath, std::string* error);

}  // namespace demo
