/*
 * Builds the journal window's pictures in memory as gump index items, each a rectangle filled with
 * a single colour; putting them into an install is left to the caller.
 */
#include "forge/journal_art_files.h"

#include "forge/art_files.h"

namespace forge {

std::vector<IndexedItem> JournalArtItems() {
    std::vector<IndexedItem> items;
    // Packs the size into one word, width in the high 16 bits and height in the low 16, so 12 x 12
    // becomes 0x000C000C.
    auto add = [&](uint32_t id, int w, int h, uint16_t colour) {
        items.push_back(
            {id, EncodeGumpArt(w, h, [colour](int, int) { return colour; }), uint32_t(w) << 16 | uint32_t(h)});
    };
    add(2080, kJournalArtWidth, 40, kJournalBackColour);
    add(2081, kJournalArtWidth, 30, kJournalBackColour);
    add(2082, kJournalArtWidth, 25, kJournalBackColour);
    add(2083, kJournalArtWidth, 40, kJournalBackColour);
    add(2084, 12, 12, 0x1111);
    add(2085, 12, 12, 0x1112);
    add(2090, 50, 10, 0x2222);
    add(2091, 200, 2, 0x2223);
    add(2092, 10, 10, 0x3333);
    add(2093, 20, kJournalMinimiseHeight, 0x4444);
    add(2094, 20, kJournalGripHeight, 0x5555);
    add(2095, 20, kJournalGripHeight, 0x5556);
    add(2096, 60, 20, 0x6666);
    add(31, 14, kJournalThumbHeight, 0x7777);
    return items;
}

}  // namespace forge
