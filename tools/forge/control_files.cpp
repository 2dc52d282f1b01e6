/*
 * Builds solid-colour gump arts in memory and appends them to gump files that must already exist.
 * ControlArts() is the shared table of ids, sizes and framing, and its colours come from the id
 * alone, so a caller can work out an expected pixel without reading the files. ControlItems()
 * encodes the buttons, thumbs and toggles and then that table, and WriteControlArts() hands the
 * list to the append step.
 */
#include "forge/control_files.h"

#include <fstream>
#include <utility>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace forge {

namespace {

// Folds the point onto the top left corner first, so one test serves all four: in a 24 x 16 art,
// (22, 15) becomes (1, 0) and is clear. Six pixels go at each corner.
bool CornerClear(int x, int y, int w, int h) {
    const int cx = x < w / 2 ? x : w - 1 - x, cy = y < h / 2 ? y : h - 1 - y;
    return cx + cy < 3;
}

std::vector<IndexedItem> ControlItems() {
    std::vector<IndexedItem> items;
    // The extra field carries the width in its high half and the height in its low half: 24 x 16
    // gives 0x00180010.
    auto add = [&](uint32_t id, int w, int h, const PixelFn& px) {
        items.push_back({id, EncodeGumpArt(w, h, px), static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h)});
    };
    const std::pair<uint32_t, uint16_t> buttons[] = {{kButtonUpArt, kButtonUpColour},
                                                     {kButtonDownArt, kButtonDownColour},
                                                     {kButtonHoverArt, kButtonHoverColour},
                                                     {kButtonBlinkArt, kButtonBlinkColour}};
    for (auto [id, colour] : buttons)
        add(id, kButtonArtWidth, kButtonArtHeight, [colour = colour](int x, int y) {
            return CornerClear(x, y, kButtonArtWidth, kButtonArtHeight) ? uint16_t(0) : colour;
        });
    // Goes round add(), which would put the real 4 x 4 size into the record.
    items.push_back({kZeroSizeArt, EncodeGumpArt(4, 4, [](int, int) { return uint16_t(0x1234); }), 0});
    add(kThumbArt, kThumbArtWidth, kThumbArtHeight, [](int, int) { return kThumbColour; });
    add(kThumbHoverArt, kThumbArtWidth, kThumbArtHeight, [](int, int) { return kThumbHoverColour; });
    for (uint32_t i = 0; i < 6; ++i)
        add(kToggleArtFirst + i, kToggleArtSize, kToggleArtSize,
            [c = ToggleArtColour(kToggleArtFirst + i)](int, int) { return c; });
    for (const ControlArt& a : ControlArts())
        add(a.id, a.width, a.height, [a](int x, int y) {
            const bool edge = x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1;
            return a.framed && edge ? ControlArtBorder(a.id) : ControlArtColour(a.id);
        });
    return items;
}

}  // namespace

const std::vector<ControlArt>& ControlArts() {
    static const std::vector<ControlArt> arts = [] {
        std::vector<ControlArt> v = {
            {kYesNoArt, kYesNoWidth, kYesNoHeight, true},
            {kEditRowArt, 136, kEditRowHeight, false},
            {kEditListArt, kEditListWidth, kEditListHeight, true},
            {kEditListArt + 1, kEditListWidth, kEditListHeight, true},
            {kUnicodeEditListArt, kEditListWidth, kUnicodeEditListHeight, true},
            {kUnicodeEditListArt - 1, kEditListWidth, kUnicodeEditListHeight, true},
            {kScrollThumbArt, kScrollWidth, kScrollThumbHeight, false},
            {kTrackBottomArt, kScrollWidth, 4, false},
            {kTrackMiddleArt, kScrollWidth, 8, false},
            {kTrackTopArt, kScrollWidth, 4, false},
            {kDropArrowArt, kDropArrowSize, kDropArrowSize, false},
        };
        // Six ids in a row cover both buttons, three states each, because kYesButtonArt is
        // kNoButtonArt + 3.
        for (uint32_t i = 0; i < 6; ++i) v.push_back({kNoButtonArt + i, kDialogButtonWidth, kDialogButtonHeight, true});
        for (uint32_t i = 0; i < 4; ++i) v.push_back({kListUpArt + i, kListArrowSize, kListArrowSize, false});
        for (uint32_t i = 0; i < 4; ++i) v.push_back({kScrollUpArt + i, kScrollWidth, kScrollButtonHeight, true});
        for (uint32_t i = 0; i < 3; ++i) v.push_back({kMarkerArtFirst + i, kMarkerSize, kMarkerSize, false});
        for (uint32_t i = 0; i < 9; ++i)
            v.push_back({kSortButtonArtFirst + i, kSortButtonWidth, kSortButtonHeight, true});
        for (uint32_t i = 0; i < 4; ++i) v.push_back({kFieldArt + i, kFieldWidth, kFieldHeight, true});
        for (uint32_t i = 0; i < 5; ++i) v.push_back({kPlainFieldArt + i, kFieldWidth, kFieldHeight, true});
        v.push_back({kListBoxArt, kListBoxWidth, kListBoxEnd, true});
        for (uint32_t i = 1; i <= 3; ++i) v.push_back({kListBoxArt + i, kListBoxWidth, kListBoxMiddle, false});
        v.push_back({kListBoxArt + 4, kListBoxWidth, kListBoxEnd, true});
        return v;
    }();
    return arts;
}

// Distinct, never 0, and dark enough for light text to read on.
uint16_t ControlArtColour(uint32_t id) {
    // Three groups of four hash bits become red, green and blue, and 0x0421 sets the lowest bit of
    // each, so a channel lies in 1..15. For id 256 the hash is 0x3779B100, giving red 1, green 11,
    // blue 9, or 0x0569.
    const uint32_t h = id * 2654435761u;
    return uint16_t(((h >> 8) & 0x0F) << 10 | ((h >> 12) & 0x0F) << 5 | ((h >> 16) & 0x0F) | 0x0421);
}
// Sets the top bit of each channel, which the face colour leaves clear, so the border is 16 steps
// brighter per channel: 0x0569 becomes 0x4779.
uint16_t ControlArtBorder(uint32_t id) { return uint16_t(ControlArtColour(id) | 0x4210); }

bool WriteControlArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    return AppendGumpArtItems(installDir, cdClientDir, ControlItems(), error);
}

}  // namespace forge
