// The forged pictures and texts of the item and character windows: the gump arts of the
// container, journal, paperdoll, shop, status, radar and options windows at the sizes the
// windows take, and the tooltip text sections "gt_*" and "tooltips" of the default language.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"

namespace forge {

// Gump art sizes of the windows (width, height).
struct WindowArtSize {
    uint32_t id;
    int width, height;
};
const std::vector<WindowArtSize>& WindowArtSizes();
void AddWindowGumpArts(std::vector<IndexedItem>& items);
// The colour inside a window art's two-pixel border, from its id.
uint16_t WindowPanelColour(uint32_t id);

// The tooltip sections and how many texts each holds; text i of section s reads "s i". They
// replace the one-text stand-ins of the demo set; "gt_0000" stays the demo's keyed section.
struct TooltipSectionSize {
    const char* name;
    int count;
};
const std::vector<TooltipSectionSize>& TooltipSectionSizes();
std::u16string TooltipText(const char* section, int index);
bool WriteTooltipSections(const std::string& dir, std::string* error);

}  // namespace forge
