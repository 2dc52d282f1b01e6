/*
 * Builds the pictures of the missile, the explosions and the lightning in memory and appends them
 * to the art and gump files. WriteEffectArts picks the folder for each index and data file, then
 * adds the item arts first and the lightning frames second.
 */
#include "forge/effect_files.h"

#include <fstream>
#include <vector>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "forge/art_files.h"
#include "forge/data_files.h"
#include "forge/forge.h"

namespace forge {

namespace {

std::vector<IndexedItem> EffectArtItems() {
    std::vector<IndexedItem> items;
    constexpr int w = kEffectMissileWidth, h = kEffectMissileHeight;
    items.push_back({0x4000u + kEffectMissileGraphic,
                     EncodeRunLengthArt(w, h,
                                        [](int x, int y) {
                                            // The border test comes first, so the nose fills
                                            // column 13 in rows 1..7 only and the frame stays
                                            // closed around it.
                                            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                                                return kEffectBorderColour;
                                            return x == w - 2 ? kEffectNoseColour : kEffectFillColour;
                                        }),
                     0});
    // Both explosions share one look and differ in id only: 14001 becomes 0x4000 + 14001 = 30385.
    for (uint16_t g : kEffectExplosionGraphics)
        items.push_back(
            {0x4000u + g, SolidRunLengthArt(kEffectExplosionSize, kEffectExplosionSize, kEffectExplosionColour), 0});
    return items;
}

std::vector<IndexedItem> LightningItems() {
    std::vector<IndexedItem> items;
    for (uint32_t f = 0; f < kLightningFrames; ++f)
        items.push_back({kLightningFirst + f,
                         EncodeGumpArt(kLightningWidth, kLightningHeight,
                                       [f](int x, int) {
                                           // Columns 0 and 7 are clear, which leaves a bolt six
                                           // pixels wide. The colour tells the frames apart: frame
                                           // 3 is art 20003 in colour 0x0403.
                                           return x == 0 || x == kLightningWidth - 1 ? uint16_t(0) : LightningColour(f);
                                       }),
                         static_cast<uint32_t>(kLightningWidth) << 16 | static_cast<uint32_t>(kLightningHeight)});
    return items;
}

// Each file lies where the data files put it (some only in the CD folder).
std::string PathOf(const std::string& file, const std::string& installDir, const std::string& cdClientDir) {
    // The CD folder is used only if one is given and the file is CD-only; an empty cdClientDir
    // sends everything to installDir.
    return Join(!cdClientDir.empty() && IsCdOnlyFile(file) ? cdClientDir : installDir, file);
}

}  // namespace

bool WriteEffectArts(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    auto path = [&](const char* file) { return PathOf(file, installDir, cdClientDir); };
    // The index file goes before its data file in each call. A failure in the art files leaves the
    // gump files untouched.
    return AppendIndexedFile(path("artidx.mul"), path("art.mul"), EffectArtItems(), error) &&
           AppendIndexedFile(path("gumpidx.mul"), path("gumpart.mul"), LightningItems(), error);
}

}  // namespace forge
