// The forged options screen: the "options" text section (enu) with ten tabs and rows of all six
// kinds, the screen's gump arts that no other writer forges (tabs, buttons, swatch, choice marks,
// check boxes, entry fields, the macro page's buttons and drop-down lists), and the settings
// fixture of the settings demo (full filter lists, a filter password, kept configuration lines and
// the Alt+O macro that opens the screen).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "forge/data_files.h"
#include "forge/language_files.h"

namespace forge {

// Tabs: 0 general (check boxes, a "$" row, a key no table has), 1 sound (sliders), 2 colours
// (a colour, a hue, the speech hue), 3 fonts, 4 macros (six labels), 5 display (the choice row
// with "800x600"), 6 the long tab whose rows pass y 400, 7 and 8 a few rows, 9 filters (five labels).
LanguageSectionDesc OptionsLanguageSection();
// The index of the row texts of the long tab's last row (for pictures that probe it).
constexpr int32_t kOptionsLongTab = 6, kOptionsLongTabRows = 14;
// Widths of the side arts 202 and 203: the screen is 555 wider than both.
constexpr int kOptionsSideWidth = 20;
// Tabs: kOptionsTabWidth x kOptionsTabHeight, transparent where x + y < kOptionsTabCorner.
constexpr int kOptionsTabWidth = 45, kOptionsTabHeight = 60, kOptionsTabCorner = 12;
// The colour swatch 212: a frame one pixel wide round a transparent inside.
constexpr int kOptionsSwatchWidth = 22, kOptionsSwatchHeight = 14;

// The arts above that the gump files do not hold yet (an art another writer made stays theirs).
std::vector<IndexedItem> OptionsArtItems();
bool WriteOptionsFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

// The settings demo's fixture over a written install: "mv.cfg" with kept lines (a path, a
// lower-case "sound=off", option lines before the separator) and a filter password, 20 ignore
// entries, 80 words and the Alt+O "Open Configuration" macro.
constexpr const char* kForgedFilterPassword = "letmein";
bool WriteSettingsFixture(const std::string& installDir, std::string* error);

}  // namespace forge
