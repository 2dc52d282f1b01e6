#include "forge/character_art_files.h"

#include "forge/art_files.h"

namespace forge {

namespace {
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }

IndexedItem Art(uint32_t id, int w, int h, const PixelFn& pixel) {
    return {id, EncodeGumpArt(w, h, pixel), static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h)};
}

// A framed block: a light border, the art's own colour inside; never 0.
IndexedItem Block(uint32_t id, int w, int h) {
    return Art(id, w, h, [id, w, h](int x, int y) {
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return Rgb(28, 28, 24);
        return CharacterArtColour(id);
    });
}

// A body: an upright oval for the torso (rows 50..230) and a round head, transparent around; below
// row 230 the art stays clear, where the doll writes its title (row 264 of the window).
uint16_t BodyPixel(uint32_t id, int x, int y) {
    const int cx = 120;
    const int hx = x - cx, hy = y - 30;
    if (hx * hx + hy * hy <= 22 * 22) return CharacterArtColour(id);
    const int tx = x - cx, ty = y - 140;
    if (tx * tx * 9 + ty * ty * 4 <= 60 * 60 * 9) return CharacterArtColour(id);
    return 0;
}

// A wearable's doll picture: a band across the body of its own (no two pictures overlap), grey on
// the left (a hue shows there) and coloured on the right; transparent elsewhere.
uint16_t WearPixel(uint32_t id, int band, int x, int y) {
    const int top = 12 + band * 24, bottom = top + 20;
    const int left = 70 + (band % 3) * 8, right = 170 - (band % 3) * 8;
    if (y < top || y >= bottom || x < left || x >= right) return 0;
    if (x < (left + right) / 2) {
        const int g = 12 + (x + y) % 12;
        return Rgb(g, g, g);
    }
    return CharacterArtColour(id);
}
}  // namespace

uint16_t CharacterArtColour(uint32_t art) {
    const uint32_t h = art * 2654435761u;
    return Rgb(6 + int(h >> 27) % 20, 6 + int(h >> 22) % 20, 6 + int(h >> 17) % 20);
}

void AddCharacterGumpArts(std::vector<IndexedItem>& items) {
    // The doll's backgrounds: 2000 / 2001 and 11 (another's doll for its placement); 10 is a window art.
    for (uint32_t id : {2000u, 2001u, 11u}) items.push_back(Block(id, kDollArtWidth, kDollArtHeight));
    items.push_back(Block(2030, 230, 24));
    for (uint32_t id = 2006; id <= 2029; ++id) items.push_back(Block(id, kDollButtonSize, kDollButtonSize));
    for (uint32_t id : {2031u, 2032u, 2033u}) items.push_back(Block(id, kDollButtonSize, kDollButtonSize));
    for (uint32_t id : {4000u, 4001u}) items.push_back(Block(id, 30, 24));  // the mailbag
    for (uint32_t id : {12u, 13u, 50987u})
        items.push_back(Art(id, 240, 280, [id](int x, int y) { return BodyPixel(id, x, y); }));
    int band = 0;
    for (const CharacterWearable& w : kCharacterWearables) {
        const uint32_t id = 50000u + w.paperdoll;
        items.push_back(Art(id, 240, 280, [id, band](int x, int y) { return WearPixel(id, band, x, y); }));
        ++band;
    }
    {
        constexpr uint32_t id = 60000u + kFemaleVariantPaperdoll;
        items.push_back(Art(id, 240, 280, [band](int x, int y) { return WearPixel(id, band, x, y); }));
    }
    // The status window and its bars; 2050 - 2052 are window arts, the war bar and the bars here.
    items.push_back(Block(2055, kStatusBarArtWidth, kStatusBarArtHeight));
    for (uint32_t id : {2053u, 2054u, 2056u, 2057u}) items.push_back(Block(id, kBarArtWidth, kBarArtHeight));
    // The target bar: a frame and the bar (grey, so the bar hue shows).
    items.push_back(Block(4200, kTargetArtWidth, kTargetArtHeight));
    items.push_back(Art(4201, kTargetArtWidth - 2, kTargetArtHeight - 4, [](int x, int y) {
        const int g = 14 + (x + y) % 10;
        return Rgb(g, g, g);
    }));
}

}  // namespace forge
