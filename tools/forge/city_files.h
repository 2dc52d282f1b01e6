// The forged files of the starting-city map and the tutorial pages: the map picture (5528) and
// the two city markers (1209, 1210), the "citytext" section (an opening block, then one block per
// city position, paragraphs with a tag or two), and the tutorial's TGA pictures in the install's
// "tutorial" folder: 1gen, 2gen, 4gen, 5gen, 6gen (3gen is missing on purpose) and two skill pages,
// written in both TGA kinds and both depths the reader takes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forge/language_files.h"

namespace forge {

constexpr uint32_t kCityMapArt = 5528, kCityMarkerArt = 1209, kChosenCityMarkerArt = 1210;
constexpr int kCityMapWidth = 390, kCityMapHeight = 410;
// Skill numbers (0-based) that have a tutorial page ("skill%02d.tga" of number + 1).
constexpr std::array<int, 2> kTutorialSkillPages{42, 14};

// ---- TGA ----
enum class TgaKind : uint8_t { Raw = 2, RunLength = 10 };
struct TgaRgb {
    uint8_t r = 0, g = 0, b = 0;
};
using TgaPixelFn = std::function<TgaRgb(int x, int y)>;
// A TGA picture without ID field or colour map: 16 bits (x-5-5-5) or 24 bits (B, G, R); rows
// top-down when topDown (descriptor bit 0x20), else bottom-up. Run-length packets never cross a
// row.
std::vector<uint8_t> EncodeTGA(int width, int height, int bitsPerPixel, TgaKind kind, bool topDown,
                               const TgaPixelFn& pixel);

// ---- the tutorial pages ----
struct TutorialPage {
    std::string file;  // "1gen.tga", "skill01.tga", ...
    TgaRgb colour;  // the page's own colour: its background
    int bitsPerPixel;
    TgaKind kind;
    bool topDown;
};
const std::vector<TutorialPage>& TutorialPages();
// The pixel of a page: its colour, a lighter band across the top and a dark square in the
// middle, so that a picture probe can tell pages and row order apart.
TgaRgb TutorialPagePixel(const TutorialPage& page, int x, int y);

// ---- the city texts ----
// Block 0, then nine blocks (the fourth ends with ".end" in lower case).
LanguageSectionDesc CityTextSection();

bool WriteCityFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error);

}  // namespace forge
