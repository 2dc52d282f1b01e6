// The gump arts of the controls' fixtures: a button set (up, down, hover, blink) with transparent
// corners, a thumb and its hover art, the six arts of a check box, and an art whose index record
// gives it no size (0 x 0). They are added to the gump files that the writers before them made, so
// the call stands after theirs in WriteInstall.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace forge {

// Button arts: 24 x 16, each a solid colour of its own, transparent in a 3-pixel triangle at
// every corner (pixel (x, y) is clear when x + y < 3 measured from that corner).
constexpr uint32_t kButtonUpArt = 21500, kButtonDownArt = 21501, kButtonHoverArt = 21502, kButtonBlinkArt = 21503;
constexpr int32_t kButtonArtWidth = 24, kButtonArtHeight = 16;
constexpr uint16_t kButtonUpColour = 0x7C00, kButtonDownColour = 0x03E0, kButtonHoverColour = 0x001F,
                   kButtonBlinkColour = 0x7FE0;
// An item whose index record says 0 x 0 (its bytes are there).
constexpr uint32_t kZeroSizeArt = 21510;
// Thumb arts: 12 x 10 solid.
constexpr uint32_t kThumbArt = 21520, kThumbHoverArt = 21521;
constexpr int32_t kThumbArtWidth = 12, kThumbArtHeight = 10;
constexpr uint16_t kThumbColour = 0x4210, kThumbHoverColour = 0x5294;
// Check-box arts: 13 x 13 solid, one colour each (unchecked, checked, disabled, disabled checked,
// hover, hover checked): greys unchecked, greens checked, darker when disabled, lighter hovered.
constexpr uint32_t kToggleArtFirst = 21530;
constexpr int32_t kToggleArtSize = 13;
inline constexpr uint16_t ToggleArtColour(uint32_t art) {
    constexpr uint16_t colours[6] = {0x318C, 0x03E0, 0x2108, 0x0160, 0x5294, 0x27E9};
    return art >= kToggleArtFirst && art < kToggleArtFirst + 6 ? colours[art - kToggleArtFirst] : uint16_t(0);
}

// The arts the dialogs and the text controls name, each solid in ControlArtColour(id) unless
// said otherwise (a framed panel has a one-pixel border in ControlArtBorder(id)).
struct ControlArt {
    uint32_t id;
    int width, height;
    bool framed;
};
// The question dialog: panel 2070, no button 2071 (down 2072, hover 2073), yes 2074 (2075, 2076).
constexpr uint32_t kYesNoArt = 2070, kNoButtonArt = 2071, kYesButtonArt = 2074;
constexpr int kYesNoWidth = 220, kYesNoHeight = 110, kDialogButtonWidth = 40, kDialogButtonHeight = 20;
// The row art whose height plus one is the 8-bit edit list's removal step.
constexpr uint32_t kEditRowArt = 5031;
constexpr int kEditRowHeight = 16;
// Edit-list frames: the 8-bit list's art and its used-part picture art + 1, the unicode list's art
// and its picture art - 1; the four scroll buttons 2435..2438 (also the list box's arrows).
constexpr uint32_t kEditListArt = 2433, kUnicodeEditListArt = 2431;
constexpr int kEditListWidth = 170, kEditListHeight = 110, kUnicodeEditListHeight = 130;
constexpr uint32_t kListUpArt = 2435, kListDownArt = 2437;
constexpr int kListArrowSize = 12;
// The scroll bar of the choice list: up 250/251, down 252/253, thumb 254, track bottom 255,
// middle 256, top 257; the login form's markers 2360..2362 and sort buttons 2363..2371.
constexpr uint32_t kScrollUpArt = 250, kScrollDownArt = 252, kScrollThumbArt = 254, kTrackBottomArt = 255,
                   kTrackMiddleArt = 256, kTrackTopArt = 257;
constexpr int kScrollWidth = 16, kScrollButtonHeight = 21, kScrollThumbHeight = 12;
constexpr uint32_t kMarkerArtFirst = 2360, kSortButtonArtFirst = 2363;
constexpr int kMarkerSize = 10, kSortButtonWidth = 100, kSortButtonHeight = 20;
// Input-field arts: the focus pair 2443/2444, the drop-down fields 2445/2446, the small drop
// arrow 5009, and fields of the forge's own: normal, disabled, empty, hover and selected.
constexpr uint32_t kFieldArt = 2443, kFocusFieldArt = 2444, kDropFieldArt = 2445, kWideDropFieldArt = 2446,
                   kDropArrowArt = 5009;
constexpr int kFieldWidth = 120, kFieldHeight = 20, kDropArrowSize = 8;
constexpr uint32_t kPlainFieldArt = 21540, kDisabledFieldArt = 21541, kEmptyFieldArt = 21542, kHoverFieldArt = 21543,
                   kSelectedFieldArt = 21544;
// A list box's vertical frame: top 21550, three middle pieces, bottom 21554.
constexpr uint32_t kListBoxArt = 21550;
constexpr int kListBoxWidth = 150, kListBoxEnd = 8, kListBoxMiddle = 14;

const std::vector<ControlArt>& ControlArts();
uint16_t ControlArtColour(uint32_t id);
uint16_t ControlArtBorder(uint32_t id);

// Adds the arts above to "gumpidx.mul" / "gumpart.mul" (in the CD folder when given, as the
// data files put them there).
bool WriteControlArts(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
