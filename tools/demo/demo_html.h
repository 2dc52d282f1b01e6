// The text boxes on the forged HTML pages: each page of the install's "html" folder shown in an
// HTMLBox with the flags of the screen that uses such a text (a web page, an editable subject line
// with its caret, a list row cut with dots, the starting-city text), drawn headless through the gump
// manager into one 640 x 480 picture, written as html.png by the demo-html tool.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/gfx/geometry.h"

namespace demo {

constexpr Size kDemoHtmlSize{640, 480};

struct DemoHtmlRun {
    std::vector<uint16_t> picture;  // kDemoHtmlSize, row by row
    // Screen rectangles of what the picture shows, by label ("box <page>", "heading", "link"), for
    // the probes.
    struct Item {
        std::string label;
        Rect rect;
    };
    std::vector<Item> items;
    uint16_t cornerArtColour = 0;  // pixel (1, 1) of the web page box's top-left frame art
    Rect Find(const std::string& label) const;
};

// Starts the managers on the install that MORAVEL_REGISTRY names, draws the boxes and stops them
// again. False with a reason in *error.
bool RunDemoHtml(DemoHtmlRun& run, std::string* error);

// Forges an install into a fresh temporary folder, draws the boxes on it and writes html.png
// into outDir (which must exist).
bool WriteDemoHtml(const std::string& outDir, std::string* error);

}  // namespace demo
