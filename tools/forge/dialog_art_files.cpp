/*
 * Draws the dialog windows' pictures from small per-pixel colour functions and adds them to the
 * install's gump and item art. Each list function calls its drawing lambda for one picture after
 * another, encodes the pixels and collects the result with its id as an IndexedItem.
 * WriteDialogArts then hands the gump list and the item list to the append helpers, so both lists
 * are built afresh in memory on each call.
 */
#include "forge/dialog_art_files.h"

#include <cstdlib>

#include "forge/art_files.h"

namespace forge {

namespace {
// Packs five bits a channel, red highest: Rgb(14, 11, 7) is 14 * 1024 + 11 * 32 + 7 = 0x3967.
// Channels run 0..31; the mask wraps a larger value, so 32 would turn into 0 and not into full
// brightness.
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }
}  // namespace

std::vector<IndexedItem> DialogGumpItems() {
    std::vector<IndexedItem> items;
    auto add = [&](uint32_t id, int w, int h, const PixelFn& px) {
        // The third field packs the size, width in the high half and height in the low: 60 x 22
        // gives 0x003C0016.
        items.push_back({id, EncodeGumpArt(w, h, px), uint32_t(w) << 16 | uint32_t(h)});
    };
    auto solid = [&](uint32_t id, int w, int h, uint16_t c) { add(id, w, h, [c](int, int) { return c; }); };
    // The item menu: a plaque whose picture area (40..257 x 47..91) is left clear.
    add(2320, kObjPickerWidth, kObjPickerHeight, [](int x, int y) {
        // Both bounds are inclusive, so the clear area is 218 x 45 pixels.
        if (x >= 40 && x <= 257 && y >= 47 && y <= 91) return uint16_t(0);
        return Rgb(14, 11, 7);
    });
    // The text menu's boxes and buttons.
    solid(5002, 16, 16, Rgb(20, 20, 20));
    add(5003, 16, 16, [](int x, int y) { return x > 3 && x < 12 && y > 3 && y < 12 ? Rgb(4, 28, 4) : Rgb(20, 20, 20); });
    solid(5200, 60, 22, Rgb(18, 6, 6));
    solid(5201, 60, 22, Rgb(24, 8, 8));
    solid(5042, 60, 22, Rgb(6, 18, 6));
    solid(5043, 60, 22, Rgb(8, 24, 8));
    // The tips window: titles, previous and next, the check box, the minimised forms.
    solid(2506, 60, 16, Rgb(24, 20, 6));
    solid(2507, 80, 24, Rgb(20, 18, 12));
    solid(2508, 20, 16, Rgb(6, 6, 24));
    solid(2509, 20, 16, Rgb(6, 24, 24));
    solid(2510, 14, 14, Rgb(20, 20, 20));
    solid(2511, 14, 14, Rgb(4, 24, 4));
    solid(2512, 20, 16, Rgb(6, 6, 20));
    solid(2513, 20, 16, Rgb(6, 20, 20));
    solid(2514, 80, 16, Rgb(20, 12, 6));
    solid(2515, 80, 24, Rgb(16, 14, 10));
    // The layout windows' own set.
    add(kLayoutPictureArt, 60, 40, [](int x, int y) { return Rgb(6 + x / 4, 8, 6 + y / 4); });
    for (uint32_t p = 0; p < 9; ++p) solid(kLayoutFrameSet + p, 8, 8, Rgb(10 + int(p), 8, 4));
    // The ornaments: top, left, right and bottom pairs (long, then short), gold lozenges on a
    // dark band along the edge.
    for (uint32_t o = 0; o < 8; ++o) {
        const bool across = o < 2 || o >= 6;  // the top and bottom pieces lie along x
        const int length = o % 2 == 0 ? kLayoutOrnamentLong : kLayoutOrnamentShort, e = kLayoutFrameEdge;
        // The offset of 11 steps over the nine frame pieces (9501..9509) and the two button arts
        // (9510, 9511), so the first ornament is 9512.
        add(kLayoutFrameSet + 11 + o, across ? length : e, across ? e : length, [across](int x, int y) {
            const int along = across ? x : y, side = across ? y : x;
            // Distance in steps from the centre of an 8-pixel cell, so a lozenge repeats every 8
            // pixels: at side 4, along 12 gives 0 (gold) and along 8 gives 4 (dark). A length of
            // 24 holds three lozenges and 16 holds two; other lengths would cut the last one.
            const int d = std::abs(along % kLayoutFrameEdge - 4) + std::abs(side - 4);
            return d <= 3 ? Rgb(30, 24, 6) : Rgb(12, 8, 2);
        });
    }
    solid(kLayoutButtonUp, kLayoutButtonWidth, kLayoutButtonHeight, Rgb(6, 12, 20));
    solid(kLayoutButtonDown, kLayoutButtonWidth, kLayoutButtonHeight, Rgb(10, 18, 28));
    solid(kLayoutCheckOff, kLayoutBoxSize, kLayoutBoxSize, Rgb(16, 16, 16));
    add(kLayoutCheckOn, kLayoutBoxSize, kLayoutBoxSize,
        [](int x, int y) { return x > 3 && x < 12 && y > 3 && y < 12 ? Rgb(28, 28, 4) : Rgb(16, 16, 16); });
    add(kLayoutRadioOff, kLayoutBoxSize, kLayoutBoxSize, [](int x, int y) {
        // A disc of radius 7 around (8, 8): in the middle row x = 1 gives 49 and is drawn, x = 0
        // gives 64 and stays clear.
        const int dx = x - 8, dy = y - 8;
        return dx * dx + dy * dy <= 49 ? Rgb(16, 16, 16) : uint16_t(0);
    });
    add(kLayoutRadioOn, kLayoutBoxSize, kLayoutBoxSize, [](int x, int y) {
        const int dx = x - 8, dy = y - 8;
        // The dot is tested first because its pixels also pass the wider test below.
        if (dx * dx + dy * dy <= 9) return Rgb(28, 4, 28);
        return dx * dx + dy * dy <= 49 ? Rgb(16, 16, 16) : uint16_t(0);
    });
    return items;
}

std::vector<IndexedItem> DialogArtItems() {
    std::vector<IndexedItem> items;
    auto bar = [&](uint16_t model, int w, uint16_t c) {
        // Item art ids start at 0x4000, so model 0x3E00 is stored as 0x7E00. The size field is 0
        // here, unlike in the gump items.
        items.push_back({uint32_t(model) + 0x4000, EncodeRunLengthArt(w, kMenuArtHeight, [c](int, int) { return c; }), 0});
    };
    bar(kMenuModel8, 8, Rgb(28, 8, 8));
    bar(kMenuModel9, 9, Rgb(8, 28, 8));
    bar(kMenuModel44, 44, Rgb(8, 8, 28));
    // kMenuModelMissing gets no item on purpose: it is the menu strip's model without art.
    return items;
}

bool WriteDialogArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    // If the gump step fails the item arts are not tried; if the second step fails the gump arts
    // have already been added.
    return AppendGumpArtItems(installDir, cdClientDir, DialogGumpItems(), error) &&
           AppendArtItems(installDir, cdClientDir, DialogArtItems(), error);
}

}  // namespace forge
