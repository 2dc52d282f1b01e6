#include "forge/spell_files.h"

#include <fstream>
#include <iterator>

#include "core/files/byte_reader.h"
#include "core/files/file_manager.h"
#include "core/files/safe_path.h"
#include "forge/art_files.h"
#include "forge/desktop_files.h"
#include "forge/shard_files.h"
#include "forge/forge.h"
#include "forge/macro_files.h"
#include "forge/world_files.h"

namespace forge {
namespace {
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }

void Add(std::vector<IndexedItem>& items, uint32_t id, int w, int h, const PixelFn& pixel) {
    items.push_back({id, EncodeGumpArt(w, h, pixel), uint32_t(w) << 16 | uint32_t(h)});
}
void AddPlain(std::vector<IndexedItem>& items, uint32_t id, int w, int h, uint16_t colour) {
    Add(items, id, w, h, [colour](int, int) { return colour; });
}
}  // namespace

uint16_t SpellIconColour(int spell) {
    // 64 distinct colours: red from the circle, green and blue from the place in it.
    return Rgb(4 + (spell / 8) * 3, 4 + (spell % 8) * 3, 28 - (spell % 4) * 6);
}

uint16_t PointerArtColour(int octant) { return Rgb(31 - octant * 3, 6 + octant * 3, 8 + (octant % 2) * 16); }

uint16_t RadarFramePixel(int x, int y, int side) {
    const int dx = x - side / 2 < 0 ? side / 2 - x : x - side / 2;
    const int dy = y - side / 2 < 0 ? side / 2 - y : y - side / 2;
    if (dx + dy < side / 2 - 2) return kRadarMarker;
    if (x < 3 || y < 3 || x >= side - 3 || y >= side - 3) return Rgb(24, 22, 16);
    return Rgb(7, 6, 5);
}

void AddSpellWindowArts(std::vector<IndexedItem>& items) {
    // The spellbook: the open book, its markers, circle tabs, minimised form and page corners.
    Add(items, kSpellbookArt, kSpellbookWidth, kSpellbookHeight, [](int x, int y) {
        // A bookmark on the left edge under the minimise button (3..21, 100..118), which the
        // book's hit test finds only on opaque art.
        if (x < 40 && y >= 96 && y < 124) return Rgb(18, 6, 10);
        if (x < 40 || x >= 360 || y >= 196) return uint16_t(0);
        return x >= 200 && x < 206 ? Rgb(10, 6, 3) : Rgb(28, 26, 20);
    });
    for (uint32_t id = 2221; id <= 2224; ++id) AddPlain(items, id, 8, 10, Rgb(28, 4, 4));
    for (uint32_t id = 2225; id <= 2232; ++id) AddPlain(items, id, 20, 16, Rgb(6, 6 + int(id - 2225) * 3, 20));
    AddPlain(items, 2233, 4, 4, Rgb(12, 12, 12));
    AddPlain(items, kSpellbookMinimisedArt, 60, 40, Rgb(20, 8, 4));
    AddPlain(items, 2235, 20, 20, Rgb(20, 20, 4));
    AddPlain(items, 2236, 20, 20, Rgb(4, 20, 20));
    // The spell icons: each its own colour inside a light rim.
    for (int s = 0; s < 64; ++s) {
        const uint16_t colour = SpellIconColour(s);
        Add(items, kFirstSpellIconArt + uint32_t(s), kSpellIconSize, kSpellIconSize, [colour](int x, int y) {
            const bool rim = x < 2 || y < 2 || x >= kSpellIconSize - 2 || y >= kSpellIconSize - 2;
            return rim ? Rgb(30, 30, 26) : colour;
        });
    }
    // The radar frames.
    for (const int side : {kRadarSmallSide, kRadarLargeSide})
        Add(items, side == kRadarSmallSide ? 5010 : 5011, side, side,
            [side](int x, int y) { return RadarFramePixel(x, y, side); });
    // The course map: edit toggle (off, on), clear button, a spare, the pin and the corner art.
    AddPlain(items, 5016, 60, 20, Rgb(8, 8, 20));
    AddPlain(items, 5017, 70, 20, Rgb(8, 26, 8));
    AddPlain(items, 5018, 50, 20, Rgb(26, 8, 8));
    AddPlain(items, 5019, 10, 10, Rgb(12, 12, 12));
    Add(items, 5020, kPinSize, kPinSize, [](int x, int y) {
        const int dx = x - kPinSize / 2, dy = y - kPinSize / 2;
        return dx * dx + dy * dy <= (kPinSize / 2) * (kPinSize / 2) ? Rgb(31, 4, 4) : uint16_t(0);
    });
    AddPlain(items, 5021, 30, 30, Rgb(18, 14, 6));
    for (uint32_t id = 5170; id <= 5178; ++id) AddPlain(items, id, 20, 20, id == 5174 ? Rgb(24, 20, 12) : Rgb(14, 10, 5));
    // The quest pointer's arrows: a wedge of the octant's colour.
    for (int o = 0; o < 8; ++o) {
        const uint16_t colour = PointerArtColour(o);
        Add(items, kFirstPointerArt + uint32_t(o), kPointerSize, kPointerSize, [colour](int x, int y) {
            return y >= 4 && x >= 4 + y / 3 && x < kPointerSize - 4 - y / 3 ? colour : uint16_t(0);
        });
    }
}

uint16_t ForgedRadarColour(uint32_t entry) {
    if (entry == 0x4000u + kSceneWallGraphic) return 0x7FFF;
    // Entry by entry its own colour: the low 15 bits of a spread of the number, never 0 or white.
    uint32_t v = (entry * 2654435761u) >> 17;
    v &= 0x7FFF;
    if (v == 0 || v == 0x7FFF) v = 0x1234;
    return uint16_t(v);
}

std::vector<uint8_t> RadarColourBytes() {
    ByteWriter w;
    for (uint32_t i = 0; i < 65536; ++i) w.u16le(ForgedRadarColour(i));
    return w.take();
}

int DensityRing(int x, int y) {
    const double dx = (x - kDensityWidth / 2) / (kDensityWidth * 0.4375),
                 dy = (y - kDensityHeight / 2) / (kDensityHeight * 0.390625);
    const double r = dx * dx + dy * dy;
    return r < 0.2 ? 4 : r < 0.45 ? 3 : r < 0.7 ? 2 : r < 1.0 ? 1 : 0;
}

bool DensityLand(int x, int y) {
    // Of each 2 x 2 block the first DensityRing pixels (left to right, then the lower row) are land.
    return (x % 2) + 2 * (y % 2) < DensityRing(x & ~1, y & ~1);
}

std::vector<uint8_t> DensityBytes(int width, int height, bool (*land)(int, int)) {
    ByteWriter w;
    w.u32le(uint32_t(width));
    w.u32le(uint32_t(height));
    for (int y = 0; y < height; ++y) {
        int x = 0;
        while (x < width) {
            const bool isLand = land(x, y);
            int n = 0;
            while (x + n < width && n < 127 && land(x + n, y) == isLand) ++n;
            w.u8(uint8_t((isLand ? 0x80 : 0) | n));
            x += n;
        }
    }
    return w.take();
}

bool WriteSpellsDesktop(const std::string& installDir, std::string* error) {
    const ShardDescription shard = ForgedShard();
    if (shard.characters.empty()) return false;
    std::string system;
    if (!MakeCharacterPath(kDemoAccount, DemoServer(shard).name, shard.characters[0].name, "desktop.mvs", system)) {
        if (error) *error = "no per-character folder for the demo character";
        return false;
    }
    DesktopFileWriter w(shard.entry.serial);
    w.spellIcon(kSavedIconX, kSavedIconY, 0).spellIcon(kSavedIconX + 60, kSavedIconY, 17);
    return w.write(Join(installDir, FileManager::NativeName(system)), error);
}

bool WriteSpellFiles(const std::string& dir, std::string* error) {
    if (!WriteFile(Join(dir, kRadarColourFile), RadarColourBytes(), error)) return false;
    if (!WriteFile(Join(dir, kDensityFile), DensityBytes(kDensityWidth, kDensityHeight, &DensityLand), error))
        return false;
    const std::string path = Join(dir, "macros.txt");
    std::string text;
    if (std::ifstream in{path, std::ios::binary}) text.assign(std::istreambuf_iterator<char>(in), {});
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += MacroFileText({{kOverviewMacroHeader, {"Open Overview"}}, {kSpellbookMacroHeader, {"Open Spellbook"}}});
    return WriteText(path, text, error);
}

}  // namespace forge
