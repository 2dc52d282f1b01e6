/*
 * Builds the forged window art as items of id, encoded pixels and size, then writes them as one
 * index file and one data file. GumpSetItems makes the sets, with colours from FrameSetColour and
 * the slanted highlight ends from HighlightPixelSet. WriteGumpFiles joins them with the items of
 * the other art writers and makes both files anew, so whatever appends to these files has to run
 * after it.
 */
#include "forge/gump_files.h"
#include "forge/skill_window_files.h"
#include "forge/spell_files.h"

#include "forge/art_files.h"
#include "forge/forge.h"

namespace forge {

// 0x0421 is 1 in each 5-bit channel, so piece n is a grey of level n + 1: piece 4 gives 0x14A5. Up
// to piece 30 no channel carries into the next, which keeps the colours distinct and non-zero.
uint16_t FrameSetColour(int piece) { return static_cast<uint16_t>((piece + 1) * 0x0421 & 0x7FFF); }

bool HighlightPixelSet(int piece, int x, int y) {
    // The left piece opens towards its right end, the right piece towards its left end.
    const int fromOuter = piece == 0 ? x : kHighlightWidth - 1 - x;
    // The slant in whole numbers: the top row needs fromOuter * 8 >= 21 and loses three pixels,
    // row 4 needs 9 and loses two, the bottom row needs 0 and loses none.
    return fromOuter * kHighlightHeight >= (kHighlightHeight - 1 - y) * 3;
}

std::vector<IndexedItem> GumpSetItems() {
    std::vector<IndexedItem> items;
    auto solid = [&](uint32_t id, int w, int h, uint16_t colour) {
        items.push_back({id, EncodeGumpArt(w, h, [colour](int, int) { return colour; }),
                         static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h)});
    };
    const int c = kFrameCorner, s = kFrameSpan;
    // Row by row from the top left: piece 1 is 20 x 10, piece 3 is 10 x 20.
    const int fw[9] = {c, s, c, c, s, c, c, s, c}, fh[9] = {c, c, c, s, s, s, c, c, c};
    for (int p = 0; p < 9; ++p) {
        solid(kFrameSetFirst + static_cast<uint32_t>(p), fw[p], fh[p], FrameSetColour(p));
        if (p < 3) solid(kTopOnlyFrameFirst + static_cast<uint32_t>(p), fw[p], fh[p], FrameSetColour(p));
    }
    const int L = kOrnamentLength, t = kOrnamentThick;
    // In id order: top pair, left pair, right pair, bottom pair.
    const int ow[8] = {L, L, t, t, t, t, L, L}, oh[8] = {t, t, kLeftOrnamentLong, kLeftOrnamentShort, L, L, t, t};
    for (int o = 0; o < 8; ++o)
        solid(kFrameSetFirst + 11 + static_cast<uint32_t>(o), ow[o], oh[o], FrameSetColour(11 + o));

    const int bw[3] = {kBarEnd, kBarMiddle, kBarEnd};
    for (int p = 0; p < 3; ++p) {
        solid(kBarFirst + static_cast<uint32_t>(p), bw[p], kBarHeight, FrameSetColour(p));
        // Skipping the middle leaves id 4346 without art.
        if (p != 1) solid(kBrokenBarFirst + static_cast<uint32_t>(p), bw[p], kBarHeight, FrameSetColour(p));
    }
    solid(kTileArt, kTileWidth, kTileHeight, FrameSetColour(4));
    for (int p = 0; p < 2; ++p)
        items.push_back(
            {kHighlightFirst + static_cast<uint32_t>(p),
             EncodeGumpArt(kHighlightWidth, kHighlightHeight,
                           [p](int x, int y) { return HighlightPixelSet(p, x, y) ? FrameSetColour(p) : 0; }),
             static_cast<uint32_t>(kHighlightWidth) << 16 | kHighlightHeight});
    items.push_back({kMinimizedLookArt,
                     EncodeGumpArt(kMinimizedWidth, kMinimizedHeight,
                                   [](int x, int y) {
                                       const bool rim =
                                           x < 2 || y < 2 || x >= kMinimizedWidth - 2 || y >= kMinimizedHeight - 2;
                                       return rim ? FrameSetColour(0) : FrameSetColour(4);
                                   }),
                     static_cast<uint32_t>(kMinimizedWidth) << 16 | kMinimizedHeight});
    return items;
}

bool WriteGumpFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    std::vector<IndexedItem> items = GumpItems();
    for (IndexedItem& it : GumpSetItems()) items.push_back(std::move(it));
    AddSkillWindowArts(items, cdClientDir.empty());  // the skills window's own art in one layout only
    AddSpellWindowArts(items);
    std::vector<uint8_t> index, data;
    BuildIndexed(kGumpRecords, items, index, data);
    // The index file's place decides for both files, so the pair stays in one folder.
    const std::string& dir = !cdClientDir.empty() && IsCdOnlyFile("gumpidx.mul") ? cdClientDir : installDir;
    return WriteFile(Join(dir, "gumpidx.mul"), index, error) && WriteFile(Join(dir, "gumpart.mul"), data, error);
}

}  // namespace forge
