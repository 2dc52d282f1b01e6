// The control gallery: the controls drawn headless on forged art, each brought into its state by
// scripted events (presses, moves, keys, idle calls) and presented through the gump manager as
// the running client draws them. One 640 x 480 picture per page, written as PNGs by the
// demo-controls tool:
//   buttons  push buttons up, pressed, hovered, disabled, blinking and a checked toggle button;
//            check boxes in each state; a thumb dragged to the middle of its track
//   lists    a typed unicode edit list, a mobile edit list with a selected row, a scrolled login
//            server list with a hovered entry and a marker, an open list box with a lit row
//   fields   a focused field scrolled to its caret beside masked, number and selected fields,
//            and a yes/no dialog
// The cursor pictures (every kind, in war and in peace) are the software cursor's to draw; a page
// for them joins the gallery with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace demo {

constexpr Size kDemoControlsSize{640, 480};

struct DemoControlsPage {
    std::string name;  // the PNG's name without ".png"
    std::vector<uint16_t> picture;  // kDemoControlsSize, row by row
    // Screen rectangles of the page's controls, by label, for the tests' probes.
    struct Item {
        std::string label;
        Rect rect;
    };
    std::vector<Item> items;
    Rect Find(const std::string& label) const;
};

struct DemoControlsRun {
    std::vector<uint16_t> background;
    std::vector<DemoControlsPage> pages;
    const DemoControlsPage* Page(const std::string& name) const;
};

// Start the managers on the install that MORAVEL_REGISTRY names, draw every page and stop them
// again. False with a reason in *error.
bool RunDemoControls(DemoControlsRun& run, std::string* error);

// Forge an install into a fresh temporary folder, run the gallery on it and write one PNG per
// page into outDir (which must exist); the folder goes afterwards.
bool WriteDemoControls(const std::string& outDir, std::string* error);

}  // namespace demo
