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

// The tooltip sections and how many texts each holds; text i of section s reads "s i".
struct TooltipSectionSize {
    const char* name;
    int count;
};
const std::vector<TooltipSectionSize>& TooltipSectionSizes();
std::u16string TooltipText(const char* section, int index);
bool WriteTooltipSections(const std::string& dir, std::string* error);

}  // namespace forge
