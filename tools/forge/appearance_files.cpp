/*
 * Describes each picture of the screen as a row of id, size, look and colour, and computes its
 * pixels on demand. AppearanceArts holds the table, AppearanceArtPixel turns a row and a point
 * into a 15-bit colour, and WriteAppearanceArts encodes every row into the gump art. The doll's
 * layers share one 160 x 290 coordinate space, so they line up when laid over one another and
 * LayerProbe can name points by plain coordinates. Moving a region means checking the probes
 * again.
 */
#include "forge/appearance_files.h"

#include <algorithm>
#include <cstdlib>

#include "forge/art_files.h"
#include "forge/data_files.h"

namespace forge {

namespace {

// Clamps instead of masking, so a shade that passes either end stays at 0 or 31 and does not wrap
// to an unrelated colour.
uint16_t Rgb(int r, int g, int b) {
    auto c = [](int v) { return uint16_t(std::clamp(v, 0, 31)); };
    return uint16_t(c(r) << 10 | c(g) << 5 | c(b));
}
// Shifts each channel by the same amount: (4, 8, 20) shaded by -7 becomes (0, 1, 13), the red
// stopping at 0.
uint16_t Shade(uint16_t c, int d) { return Rgb((c >> 10 & 31) + d, (c >> 5 & 31) + d, (c & 31) + d); }
constexpr uint16_t kGrey = uint16_t(kLayerIntensity << 10 | kLayerIntensity << 5 | kLayerIntensity);

// The argument order is up, pressed, hover, while the ids run up, hover, pressed; swapping the
// last two would exchange the darker and the lighter face.
void AddButton(std::vector<AppearanceArt>& v, uint32_t up, uint32_t pressed, uint32_t hover, uint16_t colour) {
    v.push_back({up, 60, 40, AppearanceLook::Button, colour});
    v.push_back({pressed, 60, 40, AppearanceLook::Button, Shade(colour, -7)});
    v.push_back({hover, 60, 40, AppearanceLook::Button, Shade(colour, 8)});
}

// Right and bottom are exclusive, so regions that share a border value touch without overlapping.
bool InRect(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

// The doll's regions (in a 160 x 290 picture).
bool Head(int x, int y) { return (x - 80) * (x - 80) + (y - 36) * (y - 36) <= 22 * 22; }
bool Neck(int x, int y) { return InRect(x, y, 72, 56, 88, 66); }
// The wide torso spans columns 54 to 105 and meets both arms; the narrow one spans 58 to 101 and
// leaves a gap of 4 columns on each side.
bool Torso(int x, int y, bool narrow) { return InRect(x, y, narrow ? 58 : 54, 64, narrow ? 102 : 106, 170); }
bool Arm(int x, int y) { return InRect(x, y, 38, 66, 54, 168) || InRect(x, y, 106, 66, 122, 168); }
bool Leg(int x, int y) { return InRect(x, y, 58, 168, 78, 282) || InRect(x, y, 82, 168, 102, 282); }

}  // namespace

// The table is built on the first call and never changed afterwards, so references and pointers
// into it stay valid. Some looks derive their shape from the id, so renumbering a row can change
// its picture.
const std::vector<AppearanceArt>& AppearanceArts() {
    static const std::vector<AppearanceArt> arts = [] {
        std::vector<AppearanceArt> v;
        v.push_back({1260, 64, 48, AppearanceLook::Screen, Rgb(6, 6, 10)});
        // Gender buttons: male 1808 up, 1810 pressed, 1809 hover; female 1805, 1807, 1806.
        AddButton(v, 1808, 1810, 1809, Rgb(4, 8, 20));
        AddButton(v, 1805, 1807, 1806, Rgb(20, 6, 12));
        // The preview's frame set: 12-pixel corners and edges; its centre is the login screens'
        // tile 3604 (also the grids' background), which the login arts write.
        for (uint32_t p = 0; p < 9; ++p) {
            if (p == 4) continue;
            // The place in the 3 x 3 set decides the size: p = 1 is a top edge of 24 x 12, p = 3 a
            // left edge of 12 x 24, and the corners are 12 x 12.
            const int w = p % 3 == 1 ? 24 : 12, h = p / 3 == 1 ? 24 : 12;
            v.push_back({3600 + p, w, h, AppearanceLook::PanelPiece, Rgb(6 + int(p), 4, 9 - int(p % 3))});
        }
        v.push_back({1800, kDollWidth, kDollHeight, AppearanceLook::Backdrop, Rgb(3, 5, 7)});
        v.push_back({1801, 80, 18, AppearanceLook::Strip, Rgb(24, 20, 6)});
        v.push_back({1802, 6, 20, AppearanceLook::Strip, Rgb(18, 14, 4)});
        v.push_back({1803, 216, 20, AppearanceLook::Strip, Rgb(12, 10, 4)});
        v.push_back({1804, 6, 20, AppearanceLook::Strip, Rgb(18, 14, 4)});
        // For bodies and shirts the colour field is no colour but a switch: 1 picks the narrow
        // torso, 0 the wide one.
        v.push_back({1889, kDollWidth, kDollHeight, AppearanceLook::Body, 0});  // male
        v.push_back({1888, kDollWidth, kDollHeight, AppearanceLook::Body, 1});  // female
        v.push_back({1890, kDollWidth, kDollHeight, AppearanceLook::Under, Rgb(25, 4, 25)});
        v.push_back({1891, kDollWidth, kDollHeight, AppearanceLook::Under, Rgb(4, 25, 25)});
        v.push_back({1848, kDollWidth, kDollHeight, AppearanceLook::Pants, 0});
        v.push_back({1892, kDollWidth, kDollHeight, AppearanceLook::Skirt, 0});
        v.push_back({1849, kDollWidth, kDollHeight, AppearanceLook::Shirt, 0});
        v.push_back({1812, kDollWidth, kDollHeight, AppearanceLook::Shirt, 1});
        // Hair: every style's art, male and female columns (1841 serves both for buns).
        for (uint32_t id : {1836u, 1839u, 1840u, 1841u, 1842u, 1843u, 1844u, 1845u, 1846u, 1847u, 1870u, 1871u, 1873u,
                            1874u, 1875u, 1876u, 1877u, 1879u, 1880u})
            v.push_back({id, kDollWidth, kDollHeight, AppearanceLook::Hair, 0});
        for (uint32_t id = 1881; id <= 1887; ++id) v.push_back({id, kDollWidth, kDollHeight, AppearanceLook::Facial, 0});
        return v;
    }();
    return arts;
}

// A linear search; null means that the id is not one of this screen's pictures.
const AppearanceArt* FindAppearanceArt(uint32_t id) {
    for (const AppearanceArt& a : AppearanceArts())
        if (a.id == id) return &a;
    return nullptr;
}

// Expects x and y inside the picture. A doll layer gives 0 wherever it does not cover the point,
// while the other looks fill their whole rectangle.
uint16_t AppearanceArtPixel(const AppearanceArt& a, int x, int y) {
    const int w = a.width, h = a.height;
    const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
    switch (a.look) {
        case AppearanceLook::Button: {
            if (edge) return Shade(a.colour, 12);
            // A circle (male) or a triangle (female) in the middle.
            const int cx = x - w / 2, cy = y - h / 2;
            // The id tells the two buttons apart, since the male faces start at 1808. The circle
            // has radius 10; the triangle grows from one pixel at cy = -10 to 21 pixels at cy =
            // 10.
            const bool mark = a.id >= 1808 ? cx * cx + cy * cy <= 100 : std::abs(cx) <= (cy + 10) / 2 && cy <= 10;
            // The check on cy trims the triangle: at cy = -11 the integer division (-1) / 2 gives
            // 0, which would add a stray pixel above the tip.
            return mark && std::abs(cy) <= 10 ? Rgb(28, 28, 24) : a.colour;
        }
        case AppearanceLook::PanelPiece:
            // 3600 is a multiple of 9, so id % 9 is the piece's place in the set. Every fifth
            // diagonal is lighter, which makes a shifted or swapped piece visible.
            return (a.id % 9 != 4) && (x + y) % 5 == 0 ? Shade(a.colour, 9) : a.colour;
        case AppearanceLook::Backdrop:
            // Bands of 20 rows alternate between the plain colour and one step lighter.
            return edge ? Rgb(14, 14, 18) : Shade(a.colour, (y / 20) % 2);
        case AppearanceLook::Strip:
        case AppearanceLook::Screen:
            return edge ? Shade(a.colour, 6) : a.colour;
        case AppearanceLook::Body: {
            const bool narrow = a.colour == 1;
            return Head(x, y) || Neck(x, y) || Torso(x, y, narrow) || Arm(x, y) || Leg(x, y) ? kGrey : 0;
        }
        case AppearanceLook::Under:
            // Rows 160 to 175 cross the gap between the shirt's last row, 157, and the first row
            // of the pants or skirt, 172, so this layer shows there.
            return InRect(x, y, 58, 160, 102, 176) ? a.colour : 0;
        case AppearanceLook::Pants:
            // The pants reach 2 columns past the legs on their outer sides, and from row 190 the
            // cut at columns 78 to 81 matches the gap between the legs.
            return InRect(x, y, 56, 172, 104, 280) && !InRect(x, y, 78, 190, 82, 280) ? kGrey : 0;
        case AppearanceLook::Skirt: {
            // Wider toward its hem at 236.
            const int spread = (y - 172) / 4;
            // The spread is 0 at row 172 (columns 56 to 103) and 15 at row 235 (columns 41 to
            // 118). The row test comes first, so the negative spread above the waist has no
            // effect.
            return y >= 172 && y < 236 && x >= 56 - spread && x < 104 + spread ? kGrey : 0;
        }
        case AppearanceLook::Shirt: {
            const bool narrow = a.colour == 1;
            // The body part ends at row 157, and the sleeves are the arms cut off after row 109.
            return Torso(x, y, narrow) && y < 158 ? kGrey : InRect(x, y, 38, 66, 122, 110) && Arm(x, y) ? kGrey : 0;
        }
        case AppearanceLook::Hair: {
            // A cap over the crown, its length by style.
            const int length = 8 + int(a.id % 11) * 3;
            // The upper half of a disc of radius 24 around (80, 30), slightly larger than the
            // head, so it rises above the crown.
            const bool cap = (x - 80) * (x - 80) + (y - 30) * (y - 30) <= 24 * 24 && y <= 30;
            // Two side strands start at row 30. Style 1870 has remainder 0 and 8 rows, style 1836
            // remainder 10 and 38 rows; ids that are 11 apart get the same shape.
            const bool fall = (InRect(x, y, 54, 30, 60, 30 + length) || InRect(x, y, 100, 30, 106, 30 + length));
            return cap || fall ? kGrey : 0;
        }
        case AppearanceLook::Facial: {
            // Styles 1881 and 1882 are 6 and 8 rows deep, and from 1883 on the depth stays at 10.
            // The cap ends the beard at row 57, which leaves the neck probe at row 60 uncovered.
            const int depth = 4 + int(a.id - 1880) * 2;
            return InRect(x, y, 68, 48, 92, 48 + std::min(depth, 10)) ? kGrey : 0;
        }
    }
    return a.colour;
}

// The points depend on the regions drawn in AppearanceArtPixel. The pants probe at row 240 lies
// below the skirt's last row, 235, so it tells the two apart.
Point LayerProbe(AppearanceLook layer) {
    switch (layer) {
        case AppearanceLook::Body:
            return {80, 60};  // the neck
        case AppearanceLook::Under:
            return {80, 165};  // the hip, above the pants and under the shirt's hem
        case AppearanceLook::Pants:
            return {66, 240};  // a leg (also the skirt's hem region, for the skirt)
        case AppearanceLook::Skirt:
            return {66, 220};
        case AppearanceLook::Shirt:
            return {80, 120};  // the chest
        case AppearanceLook::Hair:
            return {80, 10};  // the crown
        case AppearanceLook::Facial:
            return {80, 50};  // the chin
        default:
            // Looks that are not doll layers get the corner, which is not a usable probe.
            return {0, 0};
    }
}

// An index outside the table gives an empty text.
std::u16string AppearanceTooltipText(int index) {
    static const struct {
        int index;
        const char16_t* text;
    } texts[] = {
        {35, u"Choose the hair colour"},
        {36, u"Choose the hair style"},
        {37, u"Choose the facial hair"},
        {38, u"Switch between male and female"},
        {39, u"Choose the skin tone"},
        {40, u"Choose the shirt colour"},
        {41, u"Choose the pants colour"},
        {42, u"Choose the skirt colour"},
        {43, u"Type the character's name here"},
        {44, u"Back to the profession"},
        {45, u"On to the starting city"},
    };
    for (const auto& t : texts)
        if (t.index == index) return t.text;
    return {};
}

bool WriteAppearanceArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    std::vector<IndexedItem> items;
    // The extra word of each item holds the width in the high half and the height in the low half:
    // 160 x 290 becomes 0x00A00122.
    for (const AppearanceArt& a : AppearanceArts())
        items.push_back({a.id, EncodeGumpArt(a.width, a.height, [&a](int x, int y) { return AppearanceArtPixel(a, x, y); }),
                         uint32_t(a.width) << 16 | uint32_t(a.height)});
    return AppendGumpArtItems(installDir, cdClientDir, items, error);
}

}  // namespace forge
