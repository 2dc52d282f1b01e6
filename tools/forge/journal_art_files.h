// Plain gump arts for the journal window's fixtures: the background pieces 2080-2083 (one
// colour), the arrows, decorations, lock, minimise button, resize grip, minimised picture and the
// thumb 31, each a rectangle of its own colour. Tests and benchmarks append them to a forged
// install (AppendGumpArtItems).
#pragma once
#include <cstdint>
#include <vector>

#include "forge/data_files.h"

namespace forge {

constexpr uint16_t kJournalBackColour = 0x0842;
constexpr int kJournalArtWidth = 270;  // the window is 272 wide
constexpr int kJournalGripHeight = 10, kJournalMinimiseHeight = 14, kJournalThumbHeight = 16;

std::vector<IndexedItem> JournalArtItems();

}  // namespace forge
