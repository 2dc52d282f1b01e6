/*
 * Describes each forged item once in ItemDescs and derives from that table the item pictures, the
 * tile data records and the sizes that ForgedItemArtSize reports. The window gump arts and the
 * sounds are made from their ids alone. WriteItemFiles ties it together: it patches the tile data
 * in place, appends arts and sounds to their indexed files and adds a macro, so those files must
 * have been made before. Colours are computed from the graphic or art number, so a caller can work
 * out the expected pixel without reading a file.
 */
#include "forge/item_files.h"

#include "forge/character_art_files.h"

#include <fstream>
#include <iterator>

#include "core/files/byte_reader.h"
#include "core/files/data_files.h"
#include "forge/anim_files.h"
#include "forge/art_files.h"
#include "forge/forge.h"
#include "forge/macro_files.h"
#include "forge/world_files.h"
#include "core/files/tile_data_format.h"

namespace forge {

namespace {

// Packs 5 bits per channel, red highest, and leaves bit 15 clear. Values above 31 wrap through the
// mask instead of spilling into the next channel.
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }
uint16_t Grey(int v) { return Rgb(v, v, v); }

struct ItemDesc {
    uint16_t graphic;
    int width, height;
    uint32_t flags;
    uint8_t quality;  // the layer of a wearable
    uint16_t animId;
    uint8_t height3d;
    // Null marks an entry with a picture only: WriteItemTiles skips it, so the record already in
    // the file stays.
    const char* name;
    bool allGrey;  // hue-able everywhere
};

const std::vector<ItemDesc>& ItemDescs() {
    using namespace TileFlags;
    // Filled once, on first use, and not changed afterwards. FindDesc's pointers and the
    // references held by the pixel functions rely on that.
    static const std::vector<ItemDesc> descs = [] {
        std::vector<ItemDesc> d = {
            // The backpack's and the rune box's tile data are world_files.h's; only their art is here.
            {kBackpackGraphic, 24, 26, 0, 0, 0, 0, nullptr, false},
            {kRuneBoxGraphic, 34, 24, 0, 0, 0, 0, nullptr, false},
            {kBagGraphic, 20, 20, Container | ArticleA, 0, 0, 2, "bag", false},
            {kChestGraphic, 40, 30, Container | ArticleA, 0, 0, 4, "wooden chest", false},
            {kBankBoxGraphic, 30, 26, Container | Bit400000 | ArticleA, kBankBoxLayer, 0, 2, "bank box", false},
            {kPearlGraphic, 14, 14, Stackable | ArticleA, 0, 0, 1, "pearl%s%", false},
            {kCoinGraphic, 10, 8, 0, 0, 0, 0, nullptr, false},
            {uint16_t(kCoinGraphic + 1), 16, 12, 0, 0, 0, 0, nullptr, false},
            {uint16_t(kCoinGraphic + 2), 20, 16, 0, 0, 0, 0, nullptr, false},
            {kGemGraphic, 12, 12, ArticleA, 0, 0, 1, "gem", true},
            {kCloakGraphic, 22, 28, PartialHue | Bit400000 | ArticleA, kCloakLayer, 0, 1, "cloak", false},
            {kLanternGraphic, 12, 22, Bit400000 | ArticleA, kLanternLayer, kForgedLanternAnim, 2, "lantern", false},
            {kStaffGraphic, 8, 34, Bit400000 | ArticleA, kStaffLayer, kForgedTwoHandedAnim, 2, "staff", false},
            {kHelmGraphic, 20, 18, Bit400000 | ArticleA, kHelmLayer, 0, 1, "helm", false},
            {kPonytailGraphic, 10, 16, Bit400000, kPonytailLayer, 0, 0, "ponytail", false},
            {kSashGraphic, 18, 10, Bit400000 | ArticleA, kSashLayer, 0, 0, "sash", false},
            {kScrollGraphic, 18, 14, ArticleA, 0, 0, 0, "scroll", false},
            {kFleshGraphic, 22, 16, 0, 0, 0, 1, "torso", false},
            {kBloodGraphic, 16, 10, 0, 0, 0, 0, "blood", false},
            {kTableGraphic, 44, 30, Surface | ArticleA, 0, 0, kTableHeight, "table", false},
            {kAnvilGraphic, 30, 22, Impassable | ArticleAn, 0, 0, 10, "anvil", false},
            // The map's and the spellbooks' tile data are world_files.h's: their pictures, to be
            // seen and picked in a container window.
            {kMapGraphic, 24, 20, 0, 0, 0, 0, nullptr, false},
            {kSpellbookGraphics[0], 20, 24, 0, 0, 0, 0, nullptr, false},
            {kSpellbookGraphics[1], 20, 24, 0, 0, 0, 0, nullptr, false},
        };
        for (uint16_t i = 0; i < kRuneCount; ++i)
            d.push_back({uint16_t(kRuneFirst + i), 16, 16, ArticleA, 0, 0, 0, "rune", false});
        // The character wearables of the paperdoll (character_art_files.h).
        for (const CharacterWearable& w : kCharacterWearables)
            d.push_back({w.graphic, 20, 20, Bit400000 | ArticleA, w.layer, w.paperdoll, 1, w.name, false});
        return d;
    }();
    return descs;
}

// Returns the first match, so a graphic listed twice would get the size of its earlier entry. Null
// means the graphic is not in the table.
const ItemDesc* FindDesc(uint16_t graphic) {
    for (const ItemDesc& d : ItemDescs())
        if (d.graphic == graphic) return &d;
    return nullptr;
}

// An item picture: its two top corners cut away (a pixel-exact hit test shows), a grey left half
// that a hue recolours and a coloured right half that only a full hue does.
uint16_t ItemPixel(const ItemDesc& d, int x, int y) {
    // Row 0 loses two pixels at each top corner and row 1 loses one. Pictures under 8 pixels in
    // either direction keep their corners.
    const int cut = d.width >= 8 && d.height >= 8 ? 2 : 0;
    if (y < cut && (x < cut - y || x >= d.width - cut + y)) return 0;
    const bool border = x == 0 || y == 0 || x == d.width - 1 || y == d.height - 1;
    // The inner greys run from 12 to 27 along the diagonals, so they stand apart from the border's
    // 8 and a shifted picture is noticeable.
    if (d.allGrey || x < d.width / 2) return Grey(border ? 8 : 12 + (x + y) % 16);
    return border ? Grey(6) : ForgedItemColour(d.graphic);
}

// Gump art of the windows: a solid body of one colour per art with a light border.
uint16_t Framed(uint32_t art, int x, int y, int w, int h) {
    // The two-pixel rim has the same colour for every art; only the body tells arts apart.
    // ForgedItemGumpColour's red stays at 22 or below, so no body can match the rim's 26.
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) return Rgb(26, 24, 18);
    return ForgedItemGumpColour(art);
}

// The size word carries the width in its upper half and the height in its lower half: 34 x 24
// becomes 0x00220018.
IndexedItem GumpItem(uint32_t id, int w, int h, const PixelFn& pixel) {
    return {id, EncodeGumpArt(w, h, pixel), static_cast<uint32_t>(w) << 16 | static_cast<uint32_t>(h)};
}

std::vector<uint8_t> SoundBytes(uint32_t id) {
    ByteWriter w;
    w.fixedString("item" + std::to_string(id) + ".wav", 40);
    // The length grows with the id, so no two sounds are equally long: id 44 has 1240 samples, id
    // 45 has 1250.
    const int samples = 800 + static_cast<int>(id) * 10;
    // A square wave that flips every 5 + id % 7 samples, which is 7 for id 44. Some ids share that
    // step, so the length is the surer way to tell sounds apart.
    for (int i = 0; i < samples; ++i)
        w.u16le(static_cast<uint16_t>(((i / static_cast<int>(5 + id % 7)) & 1) ? 1500 : -1500));
    return w.take();
}

// Writes the item records of the descriptions that carry tile data over those of the file.
bool WriteItemTiles(const std::string& path, std::string* error) {
    // Opening for both reading and writing keeps the existing content and does not create a
    // missing file, so tiledata.mul has to be there already.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    for (const ItemDesc& d : ItemDescs()) {
        if (!d.name) continue;
        const int64_t group = d.graphic / TileData::kGroupRecords, slot = d.graphic % TileData::kGroupRecords;
        // Item records follow the land section in groups, each group led by its own header. The
        // offset therefore passes all earlier groups with their headers, then this group's header,
        // then the slots before the item.
        const int64_t at = TileData::kLandSectionSize +
                           group * (TileData::kGroupHeaderSize + TileData::kGroupRecords * TileData::kItemRecordSize) +
                           TileData::kGroupHeaderSize + slot * TileData::kItemRecordSize;
        // The fields go out in record order and add up to 37 bytes (4 + 1 + 1 + 4 + 2 + 2 + 2 + 1
        // + 20). A changed width or order would shift the later fields and could run into the next
        // record.
        ByteWriter w;
        w.u32le(d.flags);
        w.u8(1);  // weight
        w.u8(d.quality);
        w.u32le(0);
        w.u16le(0);
        w.u16le(0);
        w.u16le(d.animId);
        w.u8(d.height3d);
        w.fixedString(d.name, 20);
        const std::vector<uint8_t> bytes = w.take();
        f.seekp(static_cast<std::streamoff>(at));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Closing flushes the buffer, so a late write error appears only now. A stream error also
    // sticks, which is why one test after the loop covers every record.
    f.close();
    if (!f) {
        if (error) *error = "short write to " + path;
        return false;
    }
    return true;
}

// Decides per file: the CD folder counts only when one is given and the file belongs there;
// otherwise the install folder is used.
std::string PathOf(const std::string& file, const std::string& installDir, const std::string& cdClientDir) {
    return Join(!cdClientDir.empty() && IsCdOnlyFile(file) ? cdClientDir : installDir, file);
}

}  // namespace

ItemArtSize ForgedItemArtSize(uint16_t graphic) {
    const ItemDesc* d = FindDesc(graphic);
    return d ? ItemArtSize{d->width, d->height} : ItemArtSize{0, 0};
}

// Worked for the bag, 3702: red is 8 + 16 = 24, green is (24 + 5 + 6) % 32 = 3 and blue is 4 + 16
// = 20.
uint16_t ForgedItemColour(uint16_t graphic) {
    // Never grey (red and green differ), never 0.
    const int r = 8 + static_cast<int>(graphic * 7u % 23u);
    // Green lies 5 to 15 steps past red, modulo 32, so the two cannot meet even when the sum
    // wraps.
    const int g = (r + 5 + static_cast<int>(graphic % 11u)) % 32;
    return Rgb(r, g == r ? (g + 3) % 32 : g, 4 + static_cast<int>(graphic % 19u));
}

bool IsBackpackGap(int x, int y) {
    // A notch at the top-left corner, a hole left of the item area, and the bottom-right corner.
    if (x < 30 && y < 20) return true;
    if (x >= 8 && x < 20 && y >= 100 && y < 112) return true;
    // With the 190 x 185 art this is the area from x 150 and y 173, 40 x 12 pixels.
    return x >= kBackpackArtWidth - 40 && y >= kBackpackArtHeight - 12;
}

// Each channel has its own prime modulus (19, 17, 23), so two arts share a colour only if their
// numbers differ by a multiple of 7429. Every channel is at least 3, so the result is not the
// transparent 0. Art 60 gives 19, 16, 17.
uint16_t ForgedItemGumpColour(uint32_t gumpArt) {
    return Rgb(4 + static_cast<int>(gumpArt * 5u % 19u), 6 + static_cast<int>(gumpArt * 3u % 17u),
               3 + static_cast<int>(gumpArt % 23u));
}

std::vector<IndexedItem> ItemArtItems() {
    std::vector<IndexedItem> items;
    for (const ItemDesc& d : ItemDescs())
        items.push_back({0x4000u + d.graphic,
                         EncodeRunLengthArt(d.width, d.height, [&d](int x, int y) { return ItemPixel(d, x, y); }), 0});
    // Graphic 0 is not in ItemDescs, so its picture is added by hand, as a checkerboard of magenta
    // and 1. The 1 is nearly black but still drawn, where 0 would leave holes.
    items.push_back({0x4000u,
                     EncodeRunLengthArt(kFallbackArtWidth, kFallbackArtHeight,
                                        [](int x, int y) { return (x + y) % 2 ? Rgb(31, 0, 31) : uint16_t(1); }),
                     0});
    return items;
}

std::vector<IndexedItem> ItemGumpItems() {
    std::vector<IndexedItem> items;
    constexpr int bw = kBackpackArtWidth, bh = kBackpackArtHeight;
    // The gap test comes before Framed, so the notch and the lower corner cut through the rim as
    // well.
    items.push_back(GumpItem(
        60, bw, bh, [](int x, int y) { return IsBackpackGap(x, y) ? uint16_t(0) : Framed(60, x, y, bw, bh); }));
    constexpr int mw = kMinimisedBackpackWidth, mh = kMinimisedBackpackHeight;
    items.push_back(GumpItem(kMinimisedBackpackArt, mw, mh, [](int x, int y) {
        return x < 4 && y < 4 ? uint16_t(0) : Framed(kMinimisedBackpackArt, x, y, mw, mh);
    }));
    for (uint32_t art : kAnimationFrameArts)
        items.push_back(GumpItem(art, kAnimationFrameWidth, kAnimationFrameHeight, [art](int x, int y) {
            return Framed(art, x, y, kAnimationFrameWidth, kAnimationFrameHeight);
        }));
    items.push_back(GumpItem(kRuneBoxArt, kRuneBoxWidth, kRuneBoxHeight,
                             [](int x, int y) { return Framed(kRuneBoxArt, x, y, kRuneBoxWidth, kRuneBoxHeight); }));
    for (uint32_t i = 0; i < kRuneCount; ++i) {
        // Runs from 2331 for the first rune to 2360 for the last, right after the rune box's 2330.
        const uint32_t art = kRuneFirst + i - kRuneGumpOffset;
        items.push_back(GumpItem(art, kRuneArtSize, kRuneArtSize, [art](int x, int y) {
            // Clears six pixels in the top-left corner: three in row 0, two in row 1 and one in
            // row 2.
            return x + y < 3 ? uint16_t(0) : Framed(art, x, y, kRuneArtSize, kRuneArtSize);
        }));
    }
    items.push_back(GumpItem(kStackArt, kStackWidth, kStackHeight,
                             [](int x, int y) { return Framed(kStackArt, x, y, kStackWidth, kStackHeight); }));
    for (uint32_t art : {kStackThumbArt, kStackThumbLitArt})
        items.push_back(GumpItem(art, kStackThumbWidth, kStackThumbHeight, [art](int x, int y) {
            return Framed(art, x, y, kStackThumbWidth, kStackThumbHeight);
        }));
    // The three button states share one size and rim, so only the body colour shows which one is
    // drawn.
    for (uint32_t art : {kStackOkArt, kStackOkDownArt, kStackOkHoverArt})
        items.push_back(GumpItem(art, kStackOkWidth, kStackOkHeight,
                                 [art](int x, int y) { return Framed(art, x, y, kStackOkWidth, kStackOkHeight); }));
    return items;
}

std::vector<IndexedItem> ItemSoundItems() {
    std::vector<IndexedItem> items;
    for (uint32_t id : kItemSoundIds) items.push_back({id, SoundBytes(id), 0});
    return items;
}

bool AppendItemMacros(const std::string& dir, std::string* error) {
    const std::string path = Join(dir, "macros.txt");
    std::string text;
    // A missing file leaves the text empty, and the macro then becomes the whole file.
    if (std::ifstream in{path, std::ios::binary}) text.assign(std::istreambuf_iterator<char>(in), {});
    // Without this, a last line lacking its line end would run together with the macro's header.
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += MacroFileText({{kBackpackMacroHeader, {kBackpackMacroAction}}});
    // The whole file is written back, old text included. Nothing checks for an earlier copy of the
    // macro, so a second call adds it again.
    return WriteText(path, text, error);
}

bool WriteItemFiles(const std::string& installDir, const std::string& cdClientDir, std::string* error) {
    auto path = [&](const char* file) { return PathOf(file, installDir, cdClientDir); };
    // Steps run in this order and stop at the first failure; what earlier steps wrote stays. Tile
    // data and macros go to the install folder even when a CD folder is given.
    return WriteItemTiles(Join(installDir, "tiledata.mul"), error) &&
           AppendIndexedFile(path("artidx.mul"), path("art.mul"), ItemArtItems(), error) &&
           AppendIndexedFile(path("gumpidx.mul"), path("gumpart.mul"), ItemGumpItems(), error) &&
           AppendIndexedFile(path("soundidx.mul"), path("sound.mul"), ItemSoundItems(), error) &&
           AppendItemMacros(installDir, error);
}

}  // namespace forge
