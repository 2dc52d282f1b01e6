/*
 * Draws a city map and two markers, encodes the tutorial pictures as TGA and builds the city
 * texts. Every picture comes from a function of x and y, which the encoders call for the pixels
 * they need. WriteCityFiles appends the gump arts, then writes the text section, then one TGA file
 * per tutorial page, and returns at the first failure. EncodeTGA may ask for the same pixel
 * several times, so a pixel function must give the same answer each time.
 */
#include "forge/city_files.h"

#include <algorithm>
#include <cmath>

#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace forge {

namespace {

// Clamps each channel to 0..31 so that a value out of range cannot spill into its neighbour's
// bits. Red takes bits 10 to 14, green 5 to 9, blue 0 to 4: (22, 18, 8) gives 0x5A48.
uint16_t Rgb5(int r, int g, int b) {
    auto c = [](int v) { return uint16_t(std::clamp(v, 0, 31)); };
    return uint16_t(c(r) << 10 | c(g) << 5 | c(b));
}

// Low byte first, the byte order of TGA's 16-bit fields and pixels.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v & 0xFF));
    out.push_back(uint8_t(v >> 8));
}

void PutPixel(std::vector<uint8_t>& out, int bits, TgaRgb c) {
    if (bits == 16) {
        // Drops the low three bits of each channel: {40, 160, 200} becomes 5, 20, 25 and is stored
        // as 0x1699, with the top bit clear.
        Put16(out, uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3)));
    } else {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
    }
}

// Compares the full 8-bit channels, so in a 16-bit picture two colours that pack to the same value
// still do not share a run.
bool Same(TgaRgb a, TgaRgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The map: sea with two landmasses, a coast line and a few roads.
uint16_t MapPixel(int x, int y) {
    // Each landmass is an ellipse: the sum of squares is 0 at its centre and 1 on its edge. The
    // smaller of the two sums decides, and the wobble, at most 0.14 either way, makes the shore
    // uneven.
    const double dx1 = (x - 140) / 120.0, dy1 = (y - 160) / 140.0;
    const double dx2 = (x - 280) / 90.0, dy2 = (y - 270) / 150.0;
    const double wobble = 0.08 * std::sin(x / 9.0) + 0.06 * std::cos(y / 7.0);
    const double land = std::min(dx1 * dx1 + dy1 * dy1, dx2 * dx2 + dy2 * dy2) - wobble;
    // The frame is tested first, so sea and land never draw over its two pixels.
    if (x < 2 || y < 2 || x >= kCityMapWidth - 2 || y >= kCityMapHeight - 2) return Rgb5(22, 18, 8);
    if (land > 1.0) return Rgb5(3, 7 + (x + y) % 3, 16);
    if (land > 0.92) return Rgb5(24, 22, 14);
    // The roads are slanted lines where x + 2y is a multiple of 57; (57, 57) gives 171 = 3 * 57
    // and would lie on one.
    if ((x + 2 * y) % 57 == 0) return Rgb5(14, 10, 6);
    // Land is at most 0.92 here, so green falls from 14 to 11 towards the coast. Near a centre
    // land can be slightly negative, which the cast rounds to 0.
    return Rgb5(6, 14 - int(land * 4), 5);
}

uint16_t MarkerPixel(bool chosen, int x, int y) {
    // The distance counted in steps along x and y makes a diamond in the 11 by 11 square: (5, 0)
    // is 5 away and on the rim, (0, 0) is 10 away and stays 0.
    const int d = std::abs(x - 5) + std::abs(y - 5);
    if (d > 5) return 0;
    if (d == 5) return Rgb5(2, 2, 2);
    return chosen ? Rgb5(31, 24, 4) : Rgb5(18, 16, 14);
}

}  // namespace

// The pixel function always gets y counted from the top of the picture; the row order changes only
// the sequence in which rows are written. Width and height must fit the header's 16-bit fields.
std::vector<uint8_t> EncodeTGA(int width, int height, int bits, TgaKind kind, bool topDown, const TgaPixelFn& pixel) {
    std::vector<uint8_t> out;
    out.push_back(0);  // no ID field
    out.push_back(0);  // no colour map
    out.push_back(uint8_t(kind));
    for (int i = 0; i < 5; ++i) out.push_back(0);  // colour map fields (none)
    // The picture's origin, x and y; size, depth and descriptor then complete the 18-byte header.
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, uint16_t(width));
    Put16(out, uint16_t(height));
    out.push_back(uint8_t(bits));
    out.push_back(topDown ? 0x20 : 0x00);
    for (int row = 0; row < height; ++row) {
        // Bottom-up, the first row stored of a picture 480 high is y = 479.
        const int y = topDown ? row : height - 1 - row;
        if (kind == TgaKind::Raw) {
            for (int x = 0; x < width; ++x) PutPixel(out, bits, pixel(x, y));
            continue;
        }
        // Runs of equal pixels as run packets, the rest as raw packets, at most 128 each.
        int x = 0;
        // Each pass consumes at least one pixel, and x starts again at 0 for every row.
        while (x < width) {
            int run = 1;
            const TgaRgb c = pixel(x, y);
            while (x + run < width && run < 128 && Same(pixel(x + run, y), c)) ++run;
            if (run > 1) {
                // The high bit marks a run and the low seven bits hold its length less one: 40
                // equal pixels give 0xA7, and the limit of 128 gives 0xFF.
                out.push_back(uint8_t(0x80 | (run - 1)));
                PutPixel(out, bits, c);
                x += run;
                continue;
            }
            int raw = 1;
            while (x + raw < width && raw < 128 && !Same(pixel(x + raw, y), pixel(x + raw - 1, y))) ++raw;
            // The raw packet ends once a pixel equals the one before it, so it still takes the
            // first pixel of the coming run: A B B B is stored as raw A B, then a run of two B.
            out.push_back(uint8_t(raw - 1));
            for (int i = 0; i < raw; ++i) PutPixel(out, bits, pixel(x + i, y));
            x += raw;
        }
    }
    return out;
}

const std::vector<TutorialPage>& TutorialPages() {
    // Built at the first call and kept, so references to the pages stay valid for the callers.
    static const std::vector<TutorialPage> pages = {
        {"1gen.tga", {200, 120, 40}, 24, TgaKind::Raw, false},
        {"2gen.tga", {40, 160, 200}, 16, TgaKind::Raw, true},
        {"4gen.tga", {160, 40, 160}, 24, TgaKind::RunLength, true},
        {"5gen.tga", {40, 200, 80}, 16, TgaKind::RunLength, false},
        {"6gen.tga", {200, 200, 200}, 24, TgaKind::RunLength, false},
        {"skill43.tga", {32, 64, 240}, 16, TgaKind::Raw, false},
        {"skill15.tga", {240, 64, 32}, 24, TgaKind::RunLength, true},
    };
    return pages;
}

TgaRgb TutorialPagePixel(const TutorialPage& page, int x, int y) {
    if (y < 40) return {248, 248, 200};
    if (x >= 280 && x < 360 && y >= 200 && y < 280) return {16, 16, 16};
    // A soft gradient keeps the run-length packets of mixed kinds.
    const TgaRgb& c = page.colour;
    // Every second stripe of 40 columns is darker by 8, which is one step in a 5-bit channel and
    // so survives 16-bit pages. At x = 45, {200, 120, 40} becomes {192, 112, 32}.
    const int shade = (x / 40) % 2 ? 8 : 0;
    return {uint8_t(std::max(0, c.r - shade)), uint8_t(std::max(0, c.g - shade)), uint8_t(std::max(0, c.b - shade))};
}

LanguageSectionDesc CityTextSection() {
    LanguageSectionDesc d;
    d.language = "enu";
    d.name = "citytext";
    d.charSize = 2;
    std::vector<std::u16string>& t = d.texts;
    t.push_back(u"Choose the city where your journey begins.");
    t.push_back(u".END");
    const char16_t* cities[9][2] = {
        {u"<b>Brackwater</b> sits where the marsh meets the sea.", u"Its fishers know every channel."},
        {u"<b>Quellin</b> is a quiet town of scholars.", u"Its library never closes."},
        {u"<b>Thornvale</b> lies in a green valley below the hills.", u"Farmers and smiths trade in its square."},
        {u"<b>Ostmark</b> guards the eastern road.", u"<i>Its walls have never fallen.</i>"},
        {u"<b>Vessary</b> is a harbour of merchants.", u"Ships from every coast anchor there."},
        {u"<b>Duncliff</b> clings to the cliffs above the bay.", u""},
        {u"<b>Marrowgate</b> is the gate to the southern wilds.", u"Rangers gather at its inn."},
        {u"<b>Emberly</b> is known for its glass furnaces.", u"The night sky glows above it."},
        {u"<b>Solhaven</b> is a temple town in the northern hills.", u"Pilgrims come in every season."},
    };
    // Every city adds exactly three strings after the two opening ones, so city i starts at string
    // 2 + 3i; Ostmark, i = 3, has 11 to 13.
    for (int i = 0; i < 9; ++i) {
        t.push_back(cities[i][0]);
        t.push_back(cities[i][1]);  // Duncliff's second paragraph is empty
        t.push_back(i == 3 ? u".end" : u".END");
    }
    return d;
}

bool WriteCityFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    std::vector<IndexedItem> items;
    // The item's last value packs the size, width in the high half: 390 by 410 is 0x0186019A.
    items.push_back({kCityMapArt, EncodeGumpArt(kCityMapWidth, kCityMapHeight, MapPixel),
                     uint32_t(kCityMapWidth) << 16 | uint32_t(kCityMapHeight)});
    items.push_back({kCityMarkerArt, EncodeGumpArt(11, 11, [](int x, int y) { return MarkerPixel(false, x, y); }),
                     11u << 16 | 11u});
    items.push_back({kChosenCityMarkerArt, EncodeGumpArt(11, 11, [](int x, int y) { return MarkerPixel(true, x, y); }),
                     11u << 16 | 11u});
    if (!AppendGumpArtItems(installDir, cdClientDir, items, error)) return false;
    if (!WriteLanguageSection(installDir, CityTextSection(), error)) return false;
    for (const TutorialPage& page : TutorialPages()) {
        // In plain mode a page is one flat colour, and each row of 640 pixels shrinks to five run
        // packets of 128.
        const bool plain = PlainPictures::on();
        const auto bytes = EncodeTGA(640, 480, page.bitsPerPixel, plain ? TgaKind::RunLength : page.kind, page.topDown,
                                     [&page, plain](int x, int y) {
                                         return plain ? page.colour : TutorialPagePixel(page, x, y);
                                     });
        if (!WriteFile(Join(Join(installDir, "tutorial"), page.file), bytes, error)) return false;
    }
    return true;
}

}  // namespace forge
